/*
 * Describes the session pallet's events, from new sessions to disabled validators, as one union
 * whose alternatives are told apart by index.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_session::pallet::event {

struct NewSession {
    uint32_t sessionIndex;
    ZUVO_VARIANT(NewSession, 0)
};
ZUVO_FIELDS(NewSession, sessionIndex);

// Has no members, so the index 1 is its entire encoding.
ZUVO_UNIT_VARIANT(NewQueued, 1);

struct ValidatorDisabled {
    engine::FixedBytes<32> validator;
    ZUVO_VARIANT(ValidatorDisabled, 2)
};
ZUVO_FIELDS(ValidatorDisabled, validator);

// Same layout as ValidatorDisabled; only index 3 against 2 reverses the meaning.
struct ValidatorReenabled {
    engine::FixedBytes<32> validator;
    ZUVO_VARIANT(ValidatorReenabled, 3)
};
ZUVO_FIELDS(ValidatorReenabled, validator);

/// The Session pallet's events (pallet index 5).
struct Event : engine::Enum<Event, NewSession, NewQueued, ValidatorDisabled, ValidatorReenabled> {
    ZUVO_ENUM(Event)
};
ZUVO_CODEC(Event);

} // namespace zuvo::generated::types::pallet_session::pallet::event
