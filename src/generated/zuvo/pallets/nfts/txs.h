/*
 * Declares stateless builders that turn wallet values into Nfts runtime calls for pricing, buying
 * and swapping items.
 */
#pragma once

#include "generated/zuvo/types/zuvo_runtime/runtime_call/runtime_call.h"

#include <optional>

namespace zuvo::generated::pallets::nfts {

/// Builders of the Nfts calls the wallet sends; each returns the finished runtime call.
class Txs {
public:
    using RuntimeCall = types::zuvo_runtime::runtime_call::RuntimeCall;
    using MultiAddress = types::sp_runtime::multiaddress::multi_address::MultiAddress;
    using PriceWithDirection = types::pallet_nfts::types::price_with_direction::PriceWithDirection;

    // The two options are independent: in pallet_nfts a price of none takes the item off sale, and
    // a buyer of none lets anyone buy.
    RuntimeCall setPrice(uint32_t collection, uint32_t item, std::optional<engine::BigInt> price,
                         std::optional<MultiAddress> whitelistedBuyer) const;
    RuntimeCall buyItem(uint32_t collection, uint32_t item, engine::BigInt bidPrice) const;
    // With maybeDesiredItem as none, any item of desiredCollection will do; duration is a number
    // of blocks, not an end block.
    RuntimeCall createSwap(uint32_t offeredCollection, uint32_t offeredItem, uint32_t desiredCollection,
                           std::optional<uint32_t> maybeDesiredItem, std::optional<PriceWithDirection> maybePrice,
                           uint32_t duration) const;
    // The sent item comes first, then the received one; all four numbers share a type, so swapped
    // pairs still compile.
    RuntimeCall claimSwap(uint32_t sendCollection, uint32_t sendItem, uint32_t receiveCollection, uint32_t receiveItem,
                          std::optional<PriceWithDirection> witnessPrice) const;
};

} // namespace zuvo::generated::pallets::nfts
