/*
 * Builds two callbacks that read chain storage again after an operation and report confirmed or
 * inconclusive. Each factory captures its inputs in a lambda, which starts a coroutine that reads
 * at a finalized head, compares the entries with the intended effect and ends in `_verification`.
 * The clock is the one input held by raw pointer, so it must outlive the callbacks and their
 * running tasks.
 */
#include "chain/nelk/nelk_post_state_checks.h"

#include "chain/phase6b/utc_time.h"
#include "platform/keys/ss58.h"

namespace zuvo::chain {

namespace json = platform::json;
using phase6b::PostStateVerification;
using phase6b::PostStateVerificationStatus;
using phase6b::TransactionLifecycleRecord;

namespace {

// Callers get here after their last read, so the stamped time is when the evidence was in, not
// when the check began. False maps to inconclusive because a missing effect does not prove
// failure: a later block may already have changed the entry again.
PostStateVerification _verification(bool confirmed, const platform::async::Clock& clock, const json::Map& details) {
    return PostStateVerification(confirmed ? PostStateVerificationStatus::confirmed
                                           : PostStateVerificationStatus::inconclusive,
                                 phase6b::toUtcTime(clock.utcNow()), details);
}

QCoro::Task<PostStateVerification> _verifyReward(std::shared_ptr<platform::rpc::RpcProvider> provider,
                                                 std::shared_ptr<generated::zuvo::Zuvo> api,
                                                 platform::async::Clock* clock, SecurityBudgetClaimSnapshot gate) {
    // The reader is a local of the coroutine, so it stays alive while its inspection is suspended.
    const SecurityBudgetReader reader(provider, api);
    auto reading = reader.inspect(gate.era, gate.page, gate.validator);
    const SecurityBudgetClaimSnapshot fresh = co_await std::move(reading);
    const json::Map details{{"finalizedHead", fresh.finalizedHead},
                            {"claimed", fresh.claimed},
                            {"eraLiability", fresh.eraLiability.str()}};
    co_return _verification(fresh.claimed, *clock, details);
}

/// The summary's number under `key`; the plans the factory makes always carry it.
uint32_t _number(const NelkCallPlan& plan, std::string_view key) {
    return static_cast<uint32_t>(plan.argumentsSummary.at(key).asInt());
}

/// The owner as SS58 text with prefix 42.
std::string _ss58(const generated::engine::FixedBytes<32>& owner) {
    std::array<uint8_t, 32> key{};
    std::copy_n(owner.bytes.begin(), std::min<size_t>(owner.bytes.size(), 32), key.begin());
    return platform::keys::ss58::encode(key);
}

QCoro::Task<PostStateVerification> _verifyNft(std::shared_ptr<platform::rpc::RpcProvider> provider,
                                              std::shared_ptr<generated::zuvo::Zuvo> api,
                                              platform::async::Clock* clock, NelkCallPlan plan,
                                              std::string selectedAddress) {
    auto heading = _finalizedHead(provider);
    const std::string head = co_await std::move(heading);
    // All reads below use this one block, so entries that are judged together cannot come from
    // different states.
    const generated::zuvo::BlockHash at = _headBytes(head);
    json::Map details{{"finalizedHead", head}};
    bool confirmed = false;
    const auto& nfts = api->query.nfts;

    if (plan.callName == "set_price") {
        auto reading = nfts.itemPriceOf(_number(plan, "collection"), _number(plan, "item"), at);
        const auto entry = co_await std::move(reading);
        const json::Value& asked = plan.argumentsSummary.at("price");
        const json::Value price = entry ? json::Value(entry->value0.value.str()) : json::Value();
        // A null asked price means no price should remain, so only an absent entry confirms it.
        // Otherwise the entry must exist and match as text: asked "250" with 250 stored confirms,
        // while 300 stored or no entry stays inconclusive.
        confirmed = asked.isNull() ? !entry : (entry && price == asked);
        details.set("price", price);
    } else if (plan.callName == "buy_item") {
        auto reading = nfts.item(_number(plan, "collection"), _number(plan, "item"), at);
        const auto item = co_await std::move(reading);
        const json::Value owner = item ? json::Value(_ss58(item->owner)) : json::Value();
        // `item` is tested first so that `asString` runs only on a real owner. `selectedAddress`
        // must be written with prefix 42 as `_ss58` does; the same account under another prefix
        // would stay inconclusive.
        confirmed = item && owner.asString() == selectedAddress;
        details.set("owner", owner);
    } else if (plan.callName == "create_swap") {
        auto reading = nfts.pendingSwapOf(_number(plan, "offeredCollection"), _number(plan, "offeredItem"), at);
        const auto swap = co_await std::move(reading);
        confirmed = swap.has_value();
        details.set("pendingSwap", swap ? generated::engine::toJson(*swap) : json::Value());
    } else if (plan.callName == "claim_swap") {
        const uint32_t collection = _number(plan, "receiveCollection");
        const uint32_t item = _number(plan, "receiveItem");
        auto readingItem = nfts.item(collection, item, at);
        const auto received = co_await std::move(readingItem);
        auto readingSwap = nfts.pendingSwapOf(collection, item, at);
        const auto swap = co_await std::move(readingSwap);
        const json::Value owner = received ? json::Value(_ss58(received->owner)) : json::Value();
        // Both halves are needed: ownership shows that the item arrived, and the absent entry
        // shows that no swap is pending on it any more. Ownership with the entry still present
        // stays inconclusive.
        confirmed = received && owner.asString() == selectedAddress && !swap;
        details.set("receivedOwner", owner);
        details.set("pendingSwapCleared", !swap.has_value());
    }
    co_return _verification(confirmed, *clock, details);
}

} // namespace

NelkPostStateVerifier rewardPostStateVerifier(std::shared_ptr<platform::rpc::RpcProvider> provider,
                                              std::shared_ptr<generated::zuvo::Zuvo> api,
                                              const platform::settings::Settings& settings,
                                              SecurityBudgetClaimSnapshot gate) {
    platform::async::Clock* clock = settings.clock;
    // The lambda only forwards to a coroutine that takes its arguments by value. Were the lambda
    // itself the coroutine, its captures would live in the callback object and could vanish while
    // a read is suspended.
    return [provider, api, clock, gate](TransactionLifecycleRecord) {
        return _verifyReward(provider, api, clock, gate);
    };
}

NelkPostStateVerifier nftPostStateVerifier(std::shared_ptr<platform::rpc::RpcProvider> provider,
                                           std::shared_ptr<generated::zuvo::Zuvo> api,
                                           const platform::settings::Settings& settings, NelkCallPlan plan,
                                           std::string selectedAddress) {
    platform::async::Clock* clock = settings.clock;
    return [provider, api, clock, plan, selectedAddress](TransactionLifecycleRecord) {
        return _verifyNft(provider, api, clock, plan, selectedAddress);
    };
}

} // namespace zuvo::chain
