/*
 * Expands the enum form of the codec for PalletAttributes, which is a choice of variants.
 */
#include "generated/zuvo/types/pallet_nfts/types/pallet_attributes/pallet_attributes.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::pallet_nfts::types::pallet_attributes {

ZUVO_DEFINE_ENUM_CODEC(PalletAttributes);

} // namespace zuvo::generated::types::pallet_nfts::types::pallet_attributes
