#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::zuvo_validator_security::observation::observation_kind {

/// The consensus mechanism an offence was observed in.
ZUVO_C_LIKE_ENUM(ObservationKind, babe, grandpa);
ZUVO_CODEC(ObservationKind);

} // namespace zuvo::generated::types::zuvo_validator_security::observation::observation_kind
