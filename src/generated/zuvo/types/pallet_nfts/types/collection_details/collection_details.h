/*
 * Models the stored summary of a collection: its owner, the deposit and four running counts.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_nfts::types::collection_details {

/// An NFT collection (Nfts.Collection). 64 bytes.
struct CollectionDetails {
    engine::FixedBytes<32> owner;
    // The total held from the owner for the collection's data; it follows the 32 owner bytes and
    // precedes 4 * 4 bytes of counts.
    engine::U128 ownerDeposit;
    uint32_t items;
    uint32_t itemMetadatas;
    uint32_t itemConfigs;
    uint32_t attributes;
    ZUVO_STRUCT(CollectionDetails)
};
ZUVO_FIELDS(CollectionDetails, owner, ownerDeposit, items, itemMetadatas, itemConfigs, attributes);
ZUVO_CODEC(CollectionDetails);

} // namespace zuvo::generated::types::pallet_nfts::types::collection_details
