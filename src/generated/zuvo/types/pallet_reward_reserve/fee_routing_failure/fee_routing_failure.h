/*
 * Names the causes of a failed fee routing as an enum without payloads; inserting a value in the
 * middle shifts the position of those after it.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_reward_reserve::fee_routing_failure {

/// Why routing a transaction fee failed.
ZUVO_C_LIKE_ENUM(FeeRoutingFailure, invalidConfiguration, destinationsNotReady, collectionPotResolution, rewardPotResolution,
                 ecosystemTreasuryResolution, missingBlockAuthor, authorTipResolution, pendingRoutingInconsistent);
ZUVO_CODEC(FeeRoutingFailure);

} // namespace zuvo::generated::types::pallet_reward_reserve::fee_routing_failure
