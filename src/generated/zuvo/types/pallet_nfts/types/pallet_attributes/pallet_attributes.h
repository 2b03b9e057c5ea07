/*
 * Models the keys of attributes that the pallet manages, one with data and one without.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_nfts::types::pallet_attributes {

struct UsedToClaim {
    // The collection in which the item was used to claim a mint.
    uint32_t value0;
    ZUVO_VARIANT(UsedToClaim, 0)
};
ZUVO_FIELDS(UsedToClaim, value0);

ZUVO_UNIT_VARIANT(TransferDisabled, 1);

/// An attribute the Nfts pallet sets itself.
struct PalletAttributes : engine::Enum<PalletAttributes, UsedToClaim, TransferDisabled> {
    ZUVO_ENUM(PalletAttributes)
};
ZUVO_CODEC(PalletAttributes);

} // namespace zuvo::generated::types::pallet_nfts::types::pallet_attributes
