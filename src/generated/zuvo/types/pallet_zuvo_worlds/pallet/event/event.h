/*
 * Describes changes to registered worlds, and the pallet's pause state, as one enum of five
 * events. Three carry a payload; the two pause events are a bare index byte.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_zuvo_worlds::pallet::event {

struct WorldRegistered {
    // A compact length precedes these bytes, so where the following fields start depends on the
    // id's length.
    engine::Bytes worldId;
    engine::FixedBytes<32> owner;
    engine::FixedBytes<32> commitment;
    ZUVO_VARIANT(WorldRegistered, 0)
};
ZUVO_FIELDS(WorldRegistered, worldId, owner, commitment);

// Has the same fields as `WorldRegistered`, so index 1 is what tells the two apart.
struct CommitmentUpdated {
    engine::Bytes worldId;
    engine::FixedBytes<32> owner;
    engine::FixedBytes<32> commitment;
    ZUVO_VARIANT(CommitmentUpdated, 1)
};
ZUVO_FIELDS(CommitmentUpdated, worldId, owner, commitment);

struct WorldRemoved {
    engine::Bytes worldId;
    engine::FixedBytes<32> owner;
    bool byAdmin;
    ZUVO_VARIANT(WorldRemoved, 2)
};
ZUVO_FIELDS(WorldRemoved, worldId, owner, byAdmin);

ZUVO_UNIT_VARIANT(Paused, 3);

ZUVO_UNIT_VARIANT(Unpaused, 4);

/// The ZuvoWorlds pallet's events (runtime event index 18).
struct Event : engine::Enum<Event, WorldRegistered, CommitmentUpdated, WorldRemoved, Paused, Unpaused> {
    ZUVO_ENUM(Event)
};
ZUVO_CODEC(Event);

} // namespace zuvo::generated::types::pallet_zuvo_worlds::pallet::event
