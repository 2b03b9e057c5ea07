/*
 * Packs plain arguments into Nfts calls. Each builder fills a call struct by position and wraps it
 * in the Nfts variant, which converts to RuntimeCall on return. No chain state is read, so whether
 * the item exists, who owns it and what it costs are not looked up here.
 */
#include "generated/zuvo/pallets/nfts/txs.h"

namespace zuvo::generated::pallets::nfts {

namespace call = types::pallet_nfts::pallet::call;
namespace runtime_call = types::zuvo_runtime::runtime_call;

Txs::RuntimeCall Txs::setPrice(uint32_t collection, uint32_t item, std::optional<engine::BigInt> price,
                               std::optional<MultiAddress> whitelistedBuyer) const {
    // Only a present price is converted to U128. A price of 0 stays a real price and none stays
    // none, so the two remain distinct in the call.
    std::optional<engine::U128> amount;
    if (price) amount = engine::U128(std::move(*price));
    return runtime_call::Nfts{call::SetPrice{collection, item, std::move(amount), std::move(whitelistedBuyer)}};
}

Txs::RuntimeCall Txs::buyItem(uint32_t collection, uint32_t item, engine::BigInt bidPrice) const {
    return runtime_call::Nfts{call::BuyItem{collection, item, std::move(bidPrice)}};
}

Txs::RuntimeCall Txs::createSwap(uint32_t offeredCollection, uint32_t offeredItem, uint32_t desiredCollection,
                                 std::optional<uint32_t> maybeDesiredItem,
                                 std::optional<PriceWithDirection> maybePrice, uint32_t duration) const {
    return runtime_call::Nfts{call::CreateSwap{offeredCollection, offeredItem, desiredCollection, maybeDesiredItem,
                                               std::move(maybePrice), duration}};
}

Txs::RuntimeCall Txs::claimSwap(uint32_t sendCollection, uint32_t sendItem, uint32_t receiveCollection,
                                uint32_t receiveItem, std::optional<PriceWithDirection> witnessPrice) const {
    return runtime_call::Nfts{
        call::ClaimSwap{sendCollection, sendItem, receiveCollection, receiveItem, std::move(witnessPrice)}};
}

} // namespace zuvo::generated::pallets::nfts
