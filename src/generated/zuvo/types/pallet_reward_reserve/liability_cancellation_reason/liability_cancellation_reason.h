#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_reward_reserve::liability_cancellation_reason {

/// Why an era's reward liability was cancelled.
ZUVO_C_LIKE_ENUM(LiabilityCancellationReason, noRewardPoints);
ZUVO_CODEC(LiabilityCancellationReason);

} // namespace zuvo::generated::types::pallet_reward_reserve::liability_cancellation_reason
