/*
 * Defines the codec of OffenceObservationV1; being a struct with no variant index, it uses
 * ZUVO_DEFINE_CODEC, not the enum macro.
 */
#include "generated/zuvo/types/zuvo_validator_security/observation/offence_observation_v1/offence_observation_v1.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::zuvo_validator_security::observation::offence_observation_v1 {

ZUVO_DEFINE_CODEC(OffenceObservationV1);

} // namespace zuvo::generated::types::zuvo_validator_security::observation::offence_observation_v1
