/*
 * Models the metadata stored for a collection, together with the deposit that pays for it.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_nfts::types::collection_metadata {

/// A collection's metadata reference (Nfts.CollectionMetadataOf).
struct CollectionMetadata {
    engine::U128 deposit;
    // Length-prefixed, so an empty value still takes one byte.
    engine::Bytes data;
    ZUVO_STRUCT(CollectionMetadata)
};
ZUVO_FIELDS(CollectionMetadata, deposit, data);
ZUVO_CODEC(CollectionMetadata);

} // namespace zuvo::generated::types::pallet_nfts::types::collection_metadata
