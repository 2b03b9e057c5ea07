#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/pallet_nfts/types/price_direction/price_direction.h"

namespace zuvo::generated::types::pallet_nfts::types::price_with_direction {

/// An Nfts price: an amount and the direction it is paid in. 17 bytes.
struct PriceWithDirection {
    engine::U128 amount;
    price_direction::PriceDirection direction;
    ZUVO_STRUCT(PriceWithDirection)
};
ZUVO_FIELDS(PriceWithDirection, amount, direction);
ZUVO_CODEC(PriceWithDirection);

} // namespace zuvo::generated::types::pallet_nfts::types::price_with_direction
