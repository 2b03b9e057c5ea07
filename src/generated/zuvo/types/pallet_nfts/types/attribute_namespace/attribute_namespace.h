/*
 * Models who controls an attribute as one of four variants, of which only Account carries data.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_nfts::types::attribute_namespace {

ZUVO_UNIT_VARIANT(Pallet, 0);

ZUVO_UNIT_VARIANT(CollectionOwner, 1);

ZUVO_UNIT_VARIANT(ItemOwner, 2);

struct Account {
    // The account whose namespace this is. It makes the value 1 + 32 = 33 bytes, against 1 for the
    // others.
    engine::FixedBytes<32> value0;
    ZUVO_VARIANT(Account, 3)
};
ZUVO_FIELDS(Account, value0);

/// The namespace an Nfts attribute belongs to.
struct AttributeNamespace : engine::Enum<AttributeNamespace, Pallet, CollectionOwner, ItemOwner, Account> {
    ZUVO_ENUM(AttributeNamespace)
};
ZUVO_CODEC(AttributeNamespace);

} // namespace zuvo::generated::types::pallet_nfts::types::attribute_namespace
