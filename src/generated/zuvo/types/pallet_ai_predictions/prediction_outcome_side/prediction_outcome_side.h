#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_ai_predictions::prediction_outcome_side {

/// The side a market stake is on.
ZUVO_C_LIKE_ENUM(PredictionOutcomeSide, yes, no);
ZUVO_CODEC(PredictionOutcomeSide);

} // namespace zuvo::generated::types::pallet_ai_predictions::prediction_outcome_side
