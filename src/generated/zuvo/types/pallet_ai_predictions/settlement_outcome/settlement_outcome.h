#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_ai_predictions::settlement_outcome {

/// A proposed or final settlement of a prediction token.
ZUVO_C_LIKE_ENUM(SettlementOutcome, correct, incorrect, inconclusive, cancelled, fraudulent);
ZUVO_CODEC(SettlementOutcome);

} // namespace zuvo::generated::types::pallet_ai_predictions::settlement_outcome
