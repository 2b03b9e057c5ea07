/*
 * Expands the codec body for CollectionMetadata, whose size varies with the length of data.
 */
#include "generated/zuvo/types/pallet_nfts/types/collection_metadata/collection_metadata.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::pallet_nfts::types::collection_metadata {

ZUVO_DEFINE_CODEC(CollectionMetadata);

} // namespace zuvo::generated::types::pallet_nfts::types::collection_metadata
