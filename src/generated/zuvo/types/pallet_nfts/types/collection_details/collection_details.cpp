/*
 * Expands the codec body for CollectionDetails, using the field list given in its header.
 */
#include "generated/zuvo/types/pallet_nfts/types/collection_details/collection_details.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::pallet_nfts::types::collection_details {

ZUVO_DEFINE_CODEC(CollectionDetails);

} // namespace zuvo::generated::types::pallet_nfts::types::collection_details
