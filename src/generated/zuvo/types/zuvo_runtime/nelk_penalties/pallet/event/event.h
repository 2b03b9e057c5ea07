/*
 * Models one pallet's events as three plain structs and joins them into a single tagged enum. Each
 * struct fixes its own variant index and lists its members for the codec, so an encoded event is
 * one index byte followed by the fields in that order.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::zuvo_runtime::nelk_penalties::pallet::event {

struct PolicyPrepared {
    uint32_t maximumFractionPpb;
    uint32_t activationSession;
    uint32_t at;
    ZUVO_VARIANT(PolicyPrepared, 0)
};
ZUVO_FIELDS(PolicyPrepared, maximumFractionPpb, activationSession, at);

struct PenaltySubmitted {
    engine::FixedBytes<32> offender;
    uint8_t kind;
    uint32_t offenceEra;
    uint32_t enactmentEra;
    uint32_t requestedPpb;
    uint32_t priorMaximumPpb;
    uint32_t newQueueEntries;
    ZUVO_VARIANT(PenaltySubmitted, 1)
};
// Encoded size is 54 bytes: 1 for the index, 32 for the offender, 1 for the kind and five times 4.
ZUVO_FIELDS(PenaltySubmitted, offender, kind, offenceEra, enactmentEra, requestedPpb, priorMaximumPpb, newQueueEntries);

struct SlashTransferred {
    engine::FixedBytes<32> destination;
    engine::U128 amount;
    ZUVO_VARIANT(SlashTransferred, 2)
};
ZUVO_FIELDS(SlashTransferred, destination, amount);

/// The EquivocationPenalties pallet's events (runtime event index 26).
struct Event : engine::Enum<Event, PolicyPrepared, PenaltySubmitted, SlashTransferred> {
    ZUVO_ENUM(Event)
};
ZUVO_CODEC(Event);

} // namespace zuvo::generated::types::zuvo_runtime::nelk_penalties::pallet::event
