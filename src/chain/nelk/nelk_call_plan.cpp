/*
 * Builds the data for five operations a user can review: each plan pairs a runtime call, made
 * through the generated API, with a JSON summary of the same arguments. Nothing is sent or signed
 * here. Addresses are decoded first where there are any, then the summary is formed, then the
 * call. Both are derived from the same parameters, so a change to one has to be mirrored in the
 * other, or the user would read something else than what the encoded call does.
 */
#include "chain/nelk/nelk_call_plan.h"

#include "chain/phrase_key_pair.h"
#include "platform/hex/hex.h"
#include "platform/keys/ss58.h"

namespace zuvo::chain {

namespace json = platform::json;
namespace ss58 = platform::keys::ss58;
namespace nfts_types = generated::types::pallet_nfts::types;
namespace ma = generated::types::sp_runtime::multiaddress::multi_address;

namespace {

const char* const kSecurityBudget = "SecurityBudget";
const char* const kNfts = "Nfts";

/// Decimal text of base units, or null.
json::Value _amount(const std::optional<NelkCallFactory::BigInt>& amount) {
    // Null keeps the key in the summary, so "no amount" stays visible; text keeps every digit of
    // amounts too large for a 64-bit integer.
    if (!amount) return nullptr;
    return amount->str();
}

/// "Send" when the offerer sends the price, else "Receive"; null without a price.
json::Value _direction(const std::optional<NelkCallFactory::BigInt>& price, bool priceSentByOfferer) {
    // Must map the flag exactly as _priceWithDirection does, since that one feeds the call and
    // this one what the user reads.
    if (!price) return nullptr;
    return priceSentByOfferer ? "Send" : "Receive";
}

// Price and direction form one optional: a price of 5 with the flag true gives {5, send}, while no
// price gives none and the flag is ignored.
std::optional<nfts_types::price_with_direction::PriceWithDirection> _priceWithDirection(
    const std::optional<NelkCallFactory::BigInt>& price, bool priceSentByOfferer) {
    if (!price) return std::nullopt;
    using Direction = nfts_types::price_direction::PriceDirection;
    return nfts_types::price_with_direction::PriceWithDirection{
        generated::engine::U128(*price), priceSentByOfferer ? Direction::send : Direction::receive};
}

json::Value _optionalNumber(std::optional<uint32_t> value) {
    if (!value) return nullptr;
    return *value;
}

} // namespace

std::string NelkCallPlan::callHex() const {
    return platform::hex::encode(call.encode());
}

// The pointer must not be null: each builder dereferences it without a check.
NelkCallFactory::NelkCallFactory(std::shared_ptr<generated::zuvo::Zuvo> api) : _api(std::move(api)) {}

// Era and page are both uint32_t, so swapping them compiles silently; the call takes the validator
// between them, unlike this signature.
NelkCallPlan NelkCallFactory::claimRewardPage(uint32_t era, uint32_t page, std::string_view validator) const {
    // Only the public key enters the call. The same key written with two prefixes gives equal
    // calls but different summaries.
    const ss58::Decoded account = ss58::decode(validator);
    return NelkCallPlan{
        kSecurityBudget,
        "claim_reward_page",
        "Claim one eligible NELK SecurityBudget reward page",
        json::Map{{"era", era}, {"validator", validator}, {"page", page}},
        _api->tx.securityBudget.claimRewardPage(
            era, generated::engine::Bytes(account.publicKey.begin(), account.publicKey.end()), page),
    };
}

NelkCallPlan NelkCallFactory::setPrice(uint32_t collection, uint32_t item, std::optional<BigInt> price,
                                       std::optional<std::string_view> whitelistedBuyer) const {
    std::optional<std::string> buyer;
    if (whitelistedBuyer) {
        // A buyer of spaces only ends as no buyer and never reaches the decoder. Otherwise the
        // trimmed text is both decoded and shown.
        const std::string_view trimmed = trimmedAscii(*whitelistedBuyer);
        if (!trimmed.empty()) buyer = std::string(trimmed);
    }
    std::optional<ma::MultiAddress> buyerAddress;
    if (buyer) buyerAddress = ma::MultiAddress(ma::Id{ss58::decode(*buyer).publicKey});
    // Has to be built before the return below, which moves the price and the buyer's address into
    // the call.
    json::Map summary{{"collection", collection},
                      {"item", item},
                      {"price", _amount(price)},
                      {"whitelistedBuyer", buyer ? json::Value(*buyer) : json::Value()}};
    return NelkCallPlan{
        kNfts,
        "set_price",
        price ? "List the NFT for sale" : "Remove the NFT sale listing",
        std::move(summary),
        _api->tx.nfts.setPrice(collection, item, std::move(price), std::move(buyerAddress)),
    };
}

NelkCallPlan NelkCallFactory::buyItem(BigInt bidPrice, uint32_t collection, uint32_t item) const {
    // Takes the bid's text while it is still intact; the call then consumes the number.
    json::Map summary{{"collection", collection}, {"item", item}, {"bidPrice", bidPrice.str()}};
    return NelkCallPlan{
        kNfts, "buy_item", "Buy the listed NFT", std::move(summary),
        _api->tx.nfts.buyItem(collection, item, std::move(bidPrice)),
    };
}

NelkCallPlan NelkCallFactory::createSwap(uint32_t offeredCollection, uint32_t offeredItem,
                                         uint32_t desiredCollection, std::optional<uint32_t> desiredItem,
                                         std::optional<BigInt> price, bool priceSentByOfferer,
                                         uint32_t duration) const {
    // An absent desired item or price keeps its key with a null value, and the call receives an
    // empty optional for it.
    json::Map summary{{"offeredCollection", offeredCollection},
                      {"offeredItem", offeredItem},
                      {"desiredCollection", desiredCollection},
                      {"desiredItem", _optionalNumber(desiredItem)},
                      {"price", _amount(price)},
                      {"priceDirection", _direction(price, priceSentByOfferer)},
                      {"duration", duration}};
    return NelkCallPlan{
        kNfts,
        "create_swap",
        "Create an NFT swap offer",
        std::move(summary),
        _api->tx.nfts.createSwap(offeredCollection, offeredItem, desiredCollection, desiredItem,
                                 _priceWithDirection(price, priceSentByOfferer), duration),
    };
}

// The flag keeps the offerer's point of view and is not inverted for the claimer: true still gives
// "Send" in the summary and Direction::send in the call.
NelkCallPlan NelkCallFactory::claimSwap(uint32_t sendCollection, uint32_t sendItem, uint32_t receiveCollection,
                                        uint32_t receiveItem, std::optional<BigInt> witnessPrice,
                                        bool priceSentByOfferer) const {
    json::Map summary{{"sendCollection", sendCollection},
                      {"sendItem", sendItem},
                      {"receiveCollection", receiveCollection},
                      {"receiveItem", receiveItem},
                      {"witnessPrice", _amount(witnessPrice)},
                      {"priceDirection", _direction(witnessPrice, priceSentByOfferer)}};
    return NelkCallPlan{
        kNfts,
        "claim_swap",
        "Claim the reviewed NFT swap offer",
        std::move(summary),
        _api->tx.nfts.claimSwap(sendCollection, sendItem, receiveCollection, receiveItem,
                                _priceWithDirection(witnessPrice, priceSentByOfferer)),
    };
}

} // namespace zuvo::chain
