/*
 * Models the Grandpa events as a tagged choice: NewAuthorities carries data, while Paused and
 * Resumed are told apart by index alone.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/sp_consensus_grandpa/app/public/public.h"
#include "generated/zuvo/types/tuples_1/tuple2.h"

#include <vector>

namespace zuvo::generated::types::pallet_grandpa::pallet::event {

struct NewAuthorities {
    // Pairs an authority's public key with its voting weight; public_ has a trailing underscore
    // because public is a C++ keyword.
    std::vector<tuples_1::Tuple2<sp_consensus_grandpa::app::public_::Public, engine::U64>> authoritySet;
    ZUVO_VARIANT(NewAuthorities, 0)
};
ZUVO_FIELDS(NewAuthorities, authoritySet);

ZUVO_UNIT_VARIANT(Paused, 1);

ZUVO_UNIT_VARIANT(Resumed, 2);

/// The Grandpa pallet's events (pallet index 8).
struct Event : engine::Enum<Event, NewAuthorities, Paused, Resumed> {
    ZUVO_ENUM(Event)
};
ZUVO_CODEC(Event);

} // namespace zuvo::generated::types::pallet_grandpa::pallet::event
