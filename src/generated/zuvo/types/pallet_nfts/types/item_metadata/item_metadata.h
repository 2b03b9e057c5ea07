/*
 * Models the metadata stored for an item, with a deposit that records who paid.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/pallet_nfts/types/item_metadata_deposit/item_metadata_deposit.h"

namespace zuvo::generated::types::pallet_nfts::types::item_metadata {

/// An item's metadata reference (Nfts.ItemMetadataOf).
struct ItemMetadata {
    // Comes first and varies in length, so data has no fixed offset.
    item_metadata_deposit::ItemMetadataDeposit deposit;
    engine::Bytes data;
    ZUVO_STRUCT(ItemMetadata)
};
ZUVO_FIELDS(ItemMetadata, deposit, data);
ZUVO_CODEC(ItemMetadata);

} // namespace zuvo::generated::types::pallet_nfts::types::item_metadata
