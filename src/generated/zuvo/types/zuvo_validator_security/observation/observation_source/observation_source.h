#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::zuvo_validator_security::observation::observation_source {

/// How an offence observation reached the chain.
ZUVO_C_LIKE_ENUM(ObservationSource, localUnsignedValidation, rehearsalImport);
ZUVO_CODEC(ObservationSource);

} // namespace zuvo::generated::types::zuvo_validator_security::observation::observation_source
