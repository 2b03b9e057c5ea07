#include "support/dev_node/watched_blocks.h"

#include "generated/zuvo/pallets/nfts/queries.h"
#include "generated/zuvo/pallets/security_budget/queries.h"
#include "generated/zuvo/types/zuvo_runtime/runtime_call/runtime_call.h"
#include "platform/errors/errors.h"
#include "platform/hex/hex.h"
#include "support/chain_state/chain_state.h"
#include "support/events/event_list.h"
#include "support/node/extrinsic_check.h"

#include <optional>
#include <utility>

namespace zuvo::testing {
namespace {

namespace hex = platform::hex;
namespace runtime_call = generated::types::zuvo_runtime::runtime_call;
namespace budget_call = generated::types::pallet_security_budget::pallet::call;
namespace nfts_call = generated::types::pallet_nfts::pallet::call;
namespace multi_address = generated::types::sp_runtime::multiaddress::multi_address;
using SecurityBudget = generated::pallets::security_budget::Queries;
using Nfts = generated::pallets::nfts::Queries;

/// The item's details in `state`; none when it does not exist there.
std::optional<Nfts::ItemDetails> _item(const TestNode::StorageMap& state, uint32_t collection, uint32_t item) {
    const auto found = state.find(hex::encode(Nfts::kItem.key(collection, item)));
    if (found == state.end()) return std::nullopt;
    return generated::engine::Codec<Nfts::ItemDetails>{}.decode(hex::decode(found->second));
}

/// The call's effect on one state, taken in the block numbered `block`; calls this node does not
/// model change nothing.
void _carryOut(const DecodedExtrinsic& extrinsic, TestNode::StorageMap& state, uint32_t block) {
    const auto call = runtime_call::RuntimeCallCodec.decode(extrinsic.call);
    StatePlanter planter(state);
    if (const auto* budget = call.getIf<runtime_call::SecurityBudget>()) {
        if (const auto* claim = budget->value0.getIf<budget_call::ClaimRewardPage>()) {
            planter.put(SecurityBudget::kClaimedPages, claim->era,
                        SecurityBudget::ValidatorPage{claim->validator, claim->page}, generated::engine::Empty{});
        }
        return;
    }
    const auto* nfts = call.getIf<runtime_call::Nfts>();
    if (nfts == nullptr) return;
    if (const auto* buy = nfts->value0.getIf<nfts_call::BuyItem>()) {
        auto details = _item(state, buy->collection, buy->item);
        if (!details) return;
        details->owner = Nfts::AccountId32(extrinsic.signer);
        planter.put(Nfts::kItem, buy->collection, buy->item, *details);
        state.erase(hex::encode(Nfts::kItemPriceOf.key(buy->collection, buy->item)));
    } else if (const auto* price = nfts->value0.getIf<nfts_call::SetPrice>()) {
        const std::string key = hex::encode(Nfts::kItemPriceOf.key(price->collection, price->item));
        if (!price->price) {
            state.erase(key);
            return;
        }
        std::optional<Nfts::AccountId32> buyer;
        if (price->whitelistedBuyer) {
            if (const auto* id = price->whitelistedBuyer->getIf<multi_address::Id>()) buyer = id->value0;
        }
        planter.put(Nfts::kItemPriceOf, price->collection, price->item, Nfts::ItemPrice{*price->price, buyer});
    } else if (const auto* offer = nfts->value0.getIf<nfts_call::CreateSwap>()) {
        // The offerer's own item waits for its counterpart until the deadline.
        const auto offered = _item(state, offer->offeredCollection, offer->offeredItem);
        if (!offered || offered->owner.bytes != Nfts::AccountId32(extrinsic.signer).bytes) return;
        planter.put(Nfts::kPendingSwapOf, offer->offeredCollection, offer->offeredItem,
                    Nfts::PendingSwap{offer->desiredCollection, offer->maybeDesiredItem, offer->maybePrice,
                                      block + offer->duration});
    } else if (const auto* claim = nfts->value0.getIf<nfts_call::ClaimSwap>()) {
        // The claimer's item goes to the offerer, the offered item to the claimer, and the offer
        // is gone.
        const std::string swapKey = hex::encode(Nfts::kPendingSwapOf.key(claim->receiveCollection, claim->receiveItem));
        auto sent = _item(state, claim->sendCollection, claim->sendItem);
        auto received = _item(state, claim->receiveCollection, claim->receiveItem);
        if (!state.contains(swapKey) || !sent || !received ||
            sent->owner.bytes != Nfts::AccountId32(extrinsic.signer).bytes) {
            return;
        }
        std::swap(sent->owner, received->owner);
        planter.put(Nfts::kItem, claim->sendCollection, claim->sendItem, *sent);
        planter.put(Nfts::kItem, claim->receiveCollection, claim->receiveItem, *received);
        state.erase(swapKey);
    }
}

} // namespace

std::shared_ptr<WatchedBlocks> makeBlocksForWatches(TestNode& node) {
    auto blocks = std::make_shared<WatchedBlocks>();
    node.setWatchHook([blocks](const WatchedSubmission& submission, TestNode& n) {
        ++blocks->submissions;
        const auto pause = blocks->pause;
        std::vector<WatchNotice> notices;
        notices.push_back(WatchNotice::of("ready").delayed(pause));
        switch (blocks->ending) {
        case WatchedBlocks::Ending::dropped:
            notices.push_back(WatchNotice::of("dropped").delayed(pause));
            return notices;
        case WatchedBlocks::Ending::silent:
            return notices;
        case WatchedBlocks::Ending::errorNotice:
            notices.push_back(WatchNotice::failure(-32000, "Watch ended by the node").delayed(pause));
            return notices;
        case WatchedBlocks::Ending::finalized:
            break;
        }
        const bool success = blocks->dispatch == WatchedBlocks::Dispatch::success;
        if (success && blocks->carryOut) {
            try {
                const DecodedExtrinsic extrinsic = decodeSignedExtrinsic(submission.extrinsic);
                const uint32_t block = n.bestHead().number + 1;
                _carryOut(extrinsic, n.bestState(), block);
                _carryOut(extrinsic, n.finalizedState(), block);
            } catch (const platform::errors::Error&) {
                // Bytes this node cannot read still go into their block, without an effect.
            }
        }
        const auto event = success ? events::extrinsicSuccess()
                                   : events::extrinsicFailed(events::moduleError(17, {1, 0, 0, 0}));
        const std::string included =
            n.addBlockWith(submission.extrinsic, events::eventListHex({events::applyExtrinsic(0, event)}));
        // The block above it is finalized and one more is the best block, so that reads at the
        // finalized head keep seeing the finalized state (the node serves a head that is both
        // from its best state).
        n.setFinalizedHead(n.addBlock());
        n.setBestHead(n.addBlock());
        writeSystemBlockStorage(n);
        blocks->inclusionBlocks.push_back(included);
        notices.push_back(WatchNotice::of("inBlock", platform::json::Value(included)).delayed(pause));
        notices.push_back(WatchNotice::of("finalized", platform::json::Value(included)).delayed(pause));
        return notices;
    });
    return blocks;
}

} // namespace zuvo::testing
