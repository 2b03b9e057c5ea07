/*
 * Describes the allocator's start-up, permissions, creations and legacy admissions as one enum of
 * eight events. Several share a payload layout, so the index byte is needed to tell them apart.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::zuvo_runtime::nelk_allocator::pallet::event {

struct Initialized {
    // An empty optional is one zero byte, while a present 0 takes five bytes, so "no next id" and
    // "next id 0" stay distinct.
    std::optional<uint32_t> nextAsset;
    std::optional<uint32_t> nextCollection;
    engine::FixedBytes<32> evidence;
    ZUVO_VARIANT(Initialized, 0)
};
ZUVO_FIELDS(Initialized, nextAsset, nextCollection, evidence);

struct AssetPermitted {
    engine::FixedBytes<32> creator;
    engine::U128 minimum;
    ZUVO_VARIANT(AssetPermitted, 1)
};
ZUVO_FIELDS(AssetPermitted, creator, minimum);

struct CollectionPermitted {
    engine::FixedBytes<32> creator;
    ZUVO_VARIANT(CollectionPermitted, 2)
};
ZUVO_FIELDS(CollectionPermitted, creator);

struct AssetCreated {
    uint32_t id;
    engine::FixedBytes<32> creator;
    ZUVO_VARIANT(AssetCreated, 3)
};
ZUVO_FIELDS(AssetCreated, id, creator);

// Laid out exactly like `AssetCreated`; index 4 instead of 3 makes the id a collection's.
struct CollectionCreated {
    uint32_t id;
    engine::FixedBytes<32> creator;
    ZUVO_VARIANT(CollectionCreated, 4)
};
ZUVO_FIELDS(CollectionCreated, id, creator);

// An item is named by its collection and item numbers together, 8 bytes after the index.
struct ItemCreated {
    uint32_t collection;
    uint32_t item;
    engine::FixedBytes<32> issuer;
    ZUVO_VARIANT(ItemCreated, 5)
};
ZUVO_FIELDS(ItemCreated, collection, item, issuer);

struct LegacyAssetAdmitted {
    uint32_t id;
    ZUVO_VARIANT(LegacyAssetAdmitted, 6)
};
ZUVO_FIELDS(LegacyAssetAdmitted, id);

struct LegacyCollectionAdmitted {
    uint32_t id;
    // Makes this event 38 bytes long when empty and 42 when present.
    std::optional<uint32_t> nextItem;
    engine::FixedBytes<32> evidence;
    ZUVO_VARIANT(LegacyCollectionAdmitted, 7)
};
ZUVO_FIELDS(LegacyCollectionAdmitted, id, nextItem, evidence);

/// The ZuvoNelkAssetAllocator pallet's events (runtime event index 27).
struct Event : engine::Enum<Event, Initialized, AssetPermitted, CollectionPermitted, AssetCreated, CollectionCreated,
                            ItemCreated, LegacyAssetAdmitted, LegacyCollectionAdmitted> {
    ZUVO_ENUM(Event)
};
ZUVO_CODEC(Event);

} // namespace zuvo::generated::types::zuvo_runtime::nelk_allocator::pallet::event
