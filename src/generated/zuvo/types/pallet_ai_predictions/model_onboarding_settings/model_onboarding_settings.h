/*
 * Holds the onboarding settings as one plain record, which the pallet's config event embeds whole.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_ai_predictions::model_onboarding_settings {

/// The pallet's switches for model onboarding. 9 bytes.
struct ModelOnboardingSettings {
    bool modelRegistrationEnabled;
    bool predictionSubmissionEnabled;
    bool marketCreationEnabled;
    bool publicModelRegistrationEnabled;
    bool requireModelApproval;
    uint32_t maxActivePredictionsPerModel;
    ZUVO_STRUCT(ModelOnboardingSettings)
};
// Order is the wire layout: five one-byte bools fill offsets 0 to 4 and the little-endian uint32_t
// starts at 5, so 5 + 4 = 9 bytes.
ZUVO_FIELDS(ModelOnboardingSettings, modelRegistrationEnabled, predictionSubmissionEnabled, marketCreationEnabled,
            publicModelRegistrationEnabled, requireModelApproval, maxActivePredictionsPerModel);
ZUVO_CODEC(ModelOnboardingSettings);

} // namespace zuvo::generated::types::pallet_ai_predictions::model_onboarding_settings
