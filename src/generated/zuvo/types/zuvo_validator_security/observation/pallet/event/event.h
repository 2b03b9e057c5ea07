/*
 * Models the two events of the validator observation pallet: one carries a complete offence record
 * with its two keys, the other the numbers of a pruning run. Event joins them under their variant
 * indices.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/zuvo_validator_security/observation/offence_observation_v1/offence_observation_v1.h"

namespace zuvo::generated::types::zuvo_validator_security::observation::pallet::event {

using observation::offence_observation_v1::OffenceObservationV1;

struct ObservationStored {
    engine::FixedBytes<32> identityKey;
    engine::FixedBytes<32> observationKey;
    // Makes the event vary in length: 142 bytes (1 + 32 + 32 + 77) with no optional part, 166 with
    // both the slot and the coordinate.
    OffenceObservationV1 record;
    ZUVO_VARIANT(ObservationStored, 0)
};
ZUVO_FIELDS(ObservationStored, identityKey, observationKey, record);

struct ExpiredObservationsPruned {
    uint32_t count;
    uint32_t newHead;
    uint32_t remaining;
    ZUVO_VARIANT(ExpiredObservationsPruned, 1)
};
ZUVO_FIELDS(ExpiredObservationsPruned, count, newHead, remaining);

/// The ValidatorSecurity pallet's events (runtime event index 21).
struct Event : engine::Enum<Event, ObservationStored, ExpiredObservationsPruned> {
    ZUVO_ENUM(Event)
};
ZUVO_CODEC(Event);

} // namespace zuvo::generated::types::zuvo_validator_security::observation::pallet::event
