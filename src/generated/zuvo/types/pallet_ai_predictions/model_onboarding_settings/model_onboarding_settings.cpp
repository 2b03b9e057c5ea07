/*
 * Defines the struct codec for ModelOnboardingSettings; a plain struct has no leading index byte,
 * unlike the event enums.
 */
#include "generated/zuvo/types/pallet_ai_predictions/model_onboarding_settings/model_onboarding_settings.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::pallet_ai_predictions::model_onboarding_settings {

ZUVO_DEFINE_CODEC(ModelOnboardingSettings);

} // namespace zuvo::generated::types::pallet_ai_predictions::model_onboarding_settings
