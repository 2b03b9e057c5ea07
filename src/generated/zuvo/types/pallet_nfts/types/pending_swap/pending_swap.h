/*
 * Models the stored half of a swap; the offered item is not among the fields, as it is the storage
 * key.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/pallet_nfts/types/price_with_direction/price_with_direction.h"

#include <optional>

namespace zuvo::generated::types::pallet_nfts::types::pending_swap {

/// A swap offer waiting for its counterpart (Nfts.PendingSwapOf).
struct PendingSwap {
    uint32_t desiredCollection;
    std::optional<uint32_t> desiredItem;
    std::optional<price_with_direction::PriceWithDirection> price;
    // The last block in which the swap can be claimed.
    uint32_t deadline;
    ZUVO_STRUCT(PendingSwap)
};
ZUVO_FIELDS(PendingSwap, desiredCollection, desiredItem, price, deadline);
ZUVO_CODEC(PendingSwap);

} // namespace zuvo::generated::types::pallet_nfts::types::pending_swap
