/*
 * Describes the two events about stored session roots, joined into one union under a single codec.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_session::historical::pallet::event {

struct RootStored {
    uint32_t index;
    ZUVO_VARIANT(RootStored, 0)
};
ZUVO_FIELDS(RootStored, index);

struct RootsPruned {
    // An upper bound, not a count, so one event can cover many sessions.
    uint32_t upTo;
    ZUVO_VARIANT(RootsPruned, 1)
};
ZUVO_FIELDS(RootsPruned, upTo);

/// The Historical session pallet's events (pallet index 6).
struct Event : engine::Enum<Event, RootStored, RootsPruned> {
    ZUVO_ENUM(Event)
};
ZUVO_CODEC(Event);

} // namespace zuvo::generated::types::pallet_session::historical::pallet::event
