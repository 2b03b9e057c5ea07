/*
 * Expands the codec body for ItemMetadata, including the nested deposit and variable-length data.
 */
#include "generated/zuvo/types/pallet_nfts/types/item_metadata/item_metadata.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::pallet_nfts::types::item_metadata {

ZUVO_DEFINE_CODEC(ItemMetadata);

} // namespace zuvo::generated::types::pallet_nfts::types::item_metadata
