#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_ai_predictions::prediction_outcome {

/// The outcome of a validated or evaluated prediction.
ZUVO_C_LIKE_ENUM(PredictionOutcome, successful, failed, inconclusive);
ZUVO_CODEC(PredictionOutcome);

} // namespace zuvo::generated::types::pallet_ai_predictions::prediction_outcome
