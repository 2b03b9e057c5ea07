#pragma once

#include "generated/zuvo/types/zuvo_runtime/runtime_call/runtime_call.h"
#include "generated/zuvo/zuvo/zuvo.h"
#include "platform/json/json.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zuvo::chain {

/// One reviewed operation: the call the user sees in full before anything is signed.
struct NelkCallPlan {
    using RuntimeCall = generated::types::zuvo_runtime::runtime_call::RuntimeCall;

    /// "SecurityBudget" or "Nfts".
    std::string pallet;
    /// Snake case, as the runtime names it ("claim_reward_page").
    std::string callName;
    /// The line the review dialog shows first.
    std::string title;
    /// The arguments as the user reads them, in the call's order: integers as numbers, amounts
    /// as decimal text of base units, addresses as SS58 text, absent values as null. It is also
    /// the intent's argument map, so its keys and forms are part of the journal's format.
    platform::json::Map argumentsSummary;
    RuntimeCall call;

    /// "0x" and the lower-case hex of the encoded call.
    std::string callHex() const;
};

/// A plan priced for its signer: what the review dialog shows.
struct NelkPreparedReview {
    NelkCallPlan plan;
    /// SS58 address of the signing account.
    std::string signerAddress;
    /// The node's partial fee, in base units.
    platform::json::BigInt fee;
    /// "0x" and the lower-case hex of the encoded call.
    std::string callHex;
};

/// Builds the plans of the five reviewed operations. Numbers are already range-checked by the
/// caller and amounts are base units; the only failure is an address the SS58 decoder refuses,
/// whose FormatError propagates.
class NelkCallFactory {
public:
    using BigInt = platform::json::BigInt;

    explicit NelkCallFactory(std::shared_ptr<generated::zuvo::Zuvo> api);

    /// The validator in any SS58 prefix; the summary keeps its text unchanged.
    NelkCallPlan claimRewardPage(uint32_t era, uint32_t page, std::string_view validator) const;
    /// No price removes the listing. A buyer that is absent or blank after trimming is none.
    NelkCallPlan setPrice(uint32_t collection, uint32_t item, std::optional<BigInt> price,
                          std::optional<std::string_view> whitelistedBuyer) const;
    NelkCallPlan buyItem(BigInt bidPrice, uint32_t collection, uint32_t item) const;
    /// Without a price the direction is left out whatever `priceSentByOfferer` says.
    NelkCallPlan createSwap(uint32_t offeredCollection, uint32_t offeredItem, uint32_t desiredCollection,
                            std::optional<uint32_t> desiredItem, std::optional<BigInt> price, bool priceSentByOfferer,
                            uint32_t duration) const;
    NelkCallPlan claimSwap(uint32_t sendCollection, uint32_t sendItem, uint32_t receiveCollection,
                           uint32_t receiveItem, std::optional<BigInt> witnessPrice, bool priceSentByOfferer) const;

private:
    std::shared_ptr<generated::zuvo::Zuvo> _api;
};

} // namespace zuvo::chain
