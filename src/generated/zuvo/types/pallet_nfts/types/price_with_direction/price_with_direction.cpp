/*
 * Expands the codec body for PriceWithDirection, which calls, events and stored swaps share.
 */
#include "generated/zuvo/types/pallet_nfts/types/price_with_direction/price_with_direction.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::pallet_nfts::types::price_with_direction {

ZUVO_DEFINE_CODEC(PriceWithDirection);

} // namespace zuvo::generated::types::pallet_nfts::types::price_with_direction
