#pragma once

#include "chain/phase6b/transaction_lifecycle.h"

#include <vector>

namespace zuvo::chain::phase6b {

/// Reads the outcome of an extrinsic's dispatch from its events (System ExtrinsicSuccess and
/// ExtrinsicFailed, Sudo Sudid, in the JSON vocabulary of the runtime's events). It never fails:
/// shapes it does not know give unknown, the unrecognised dispatch error or fall-back names.
class DispatchEventDecoder {
public:
    /// `events` are one extrinsic's events in block order.
    static TransactionDispatchResult decode(const std::vector<LifecycleRelevantEvent>& events);

    /// A dispatch error's JSON ({"Module": {"index", "error"}}, {"BadOrigin": null}, a text ...).
    static RuntimeDispatchError decodeDispatchError(const platform::json::Value* value);
    /// A Sudo result's JSON ({"Ok": ...} or {"Err": dispatch error}).
    static SudoDispatchResult decodeSudoResult(const platform::json::Value* value);
    /// A module error named by the AiPredictions table when the pallet index is 12, else by its
    /// index and first byte.
    static DecodedModuleError nameModuleError(std::optional<int64_t> palletIndex, std::vector<int64_t> bytes);
};

} // namespace zuvo::chain::phase6b
