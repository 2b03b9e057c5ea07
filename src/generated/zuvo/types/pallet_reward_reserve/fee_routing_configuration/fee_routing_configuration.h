#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_reward_reserve::fee_routing_configuration {

/// The split of routed fees in percent (the four need not add up to 100). 4 bytes.
struct FeeRoutingConfiguration {
    uint8_t rewardPotPercent;
    uint8_t ecosystemTreasuryPercent;
    uint8_t burnPercent;
    uint8_t tipToAuthorPercent;
    ZUVO_STRUCT(FeeRoutingConfiguration)
};
ZUVO_FIELDS(FeeRoutingConfiguration, rewardPotPercent, ecosystemTreasuryPercent, burnPercent, tipToAuthorPercent);
ZUVO_CODEC(FeeRoutingConfiguration);

} // namespace zuvo::generated::types::pallet_reward_reserve::fee_routing_configuration
