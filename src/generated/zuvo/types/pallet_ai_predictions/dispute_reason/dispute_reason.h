/*
 * Lists the dispute reasons by position, which is the byte on the wire: wrongOutcome is 0,
 * technicalError 6 and other 7.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_ai_predictions::dispute_reason {

/// Why a prediction outcome is disputed.
ZUVO_C_LIKE_ENUM(DisputeReason, wrongOutcome, invalidSource, sourceUnavailable, ambiguousPrediction, marketManipulation,
                 duplicateOrFraudulentPrediction, technicalError, other);
ZUVO_CODEC(DisputeReason);

} // namespace zuvo::generated::types::pallet_ai_predictions::dispute_reason
