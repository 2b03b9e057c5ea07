#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/zuvo_validator_security/observation/observation_kind/observation_kind.h"
#include "generated/zuvo/types/zuvo_validator_security/observation/observation_source/observation_source.h"
#include "generated/zuvo/types/tuples/tuple2.h"

namespace zuvo::generated::types::zuvo_validator_security::observation::offence_observation_v1 {

using observation_kind::ObservationKind;
using observation_source::ObservationSource;

/// One observed validator offence. 77 bytes, 8 more with a BABE slot, 16 more with a GRANDPA
/// coordinate; no rule between the fields is checked.
struct OffenceObservationV1 {
    uint8_t version;
    ObservationKind kind;
    engine::FixedBytes<32> offender;
    uint32_t sessionIndex;
    std::optional<engine::U64> babeSlot;
    /// JSON [first, second], or [null, null] when absent.
    engine::JsonAs<std::optional<tuples::Tuple2<engine::U64, engine::U64>>, engine::PairOrNullsJson> grandpaCoordinate;
    engine::FixedBytes<32> proofHash;
    uint32_t observedAt;
    ObservationSource source;
    ZUVO_STRUCT(OffenceObservationV1)
};
ZUVO_FIELDS(OffenceObservationV1, version, kind, offender, sessionIndex, babeSlot, grandpaCoordinate, proofHash,
            observedAt,
            source);
ZUVO_CODEC(OffenceObservationV1);

} // namespace zuvo::generated::types::zuvo_validator_security::observation::offence_observation_v1
