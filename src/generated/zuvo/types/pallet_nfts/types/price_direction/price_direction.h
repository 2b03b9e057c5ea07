#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_nfts::types::price_direction {

/// Which side of an Nfts swap pays the price.
ZUVO_C_LIKE_ENUM(PriceDirection, send, receive);
ZUVO_CODEC(PriceDirection);

} // namespace zuvo::generated::types::pallet_nfts::types::price_direction
