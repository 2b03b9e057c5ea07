/*
 * Names the refusal reasons as an enum without payloads. The values carry no explicit index, so
 * their order matters: counting from zero, alreadyActivated is 0 and activationStateInvalid is 10.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_reward_reserve::activation_rejection {

/// Why activating the reward system was refused.
ZUVO_C_LIKE_ENUM(ActivationRejection, alreadyActivated, rewardPotMissing, rewardPotBelowExistentialDeposit,
                 rewardPotBelowActivationReserve, treasuryPotMissing, treasuryPotBelowExistentialDeposit,
                 feeCollectionPotMissing, feeCollectionPotBelowExistentialDeposit, invalidFeeConfiguration,
                 pendingRoutingInconsistent, activationStateInvalid);
ZUVO_CODEC(ActivationRejection);

} // namespace zuvo::generated::types::pallet_reward_reserve::activation_rejection
