#pragma once

#include "support/node/test_node.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace zuvo::testing {

/// How the node's blocks take watched submissions ("author_submitAndWatchExtrinsic") once the
/// node accepted them. A test changes the fields between submissions.
struct WatchedBlocks {
    enum class Dispatch { success, failed };
    enum class Ending {
        /// ready, inBlock, finalized: the extrinsic in a block with its events, that block
        /// finalized by the block on top of it.
        finalized,
        /// ready, then dropped; no block.
        dropped,
        /// ready, then nothing more.
        silent,
        /// ready, then a notice carrying an error in place of a status.
        errorNotice,
    };

    Dispatch dispatch = Dispatch::success;
    /// Whether a successful call's effect reaches the state: a reward page claimed, an item's new
    /// owner after buy_item, an item's price after set_price, the offerer's pending swap after
    /// create_swap, the two items' exchanged owners after claim_swap (the swap gone).
    bool carryOut = true;
    Ending ending = Ending::finalized;
    /// Silence before each notice, on the node's clock.
    std::chrono::milliseconds pause{0};

    /// The hashes of the blocks that took a submission, and the submissions seen.
    std::vector<std::string> inclusionBlocks;
    int submissions = 0;
};

/// Makes `node` carry accepted watched submissions into blocks as `WatchedBlocks` says. The
/// call's effect is written into the best and the finalized state before the notices go out;
/// the inclusion block holds System.Events (System.ExtrinsicSuccess, or System.ExtrinsicFailed
/// with a module error); the block above it becomes the finalized head and one more the best.
std::shared_ptr<WatchedBlocks> makeBlocksForWatches(TestNode& node);

} // namespace zuvo::testing
