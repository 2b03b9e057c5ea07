/*
 * Provides the codec of the four-percentage fee split in one translation unit, next to the
 * header's declaration.
 */
#include "generated/zuvo/types/pallet_reward_reserve/fee_routing_configuration/fee_routing_configuration.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::pallet_reward_reserve::fee_routing_configuration {

ZUVO_DEFINE_CODEC(FeeRoutingConfiguration);

} // namespace zuvo::generated::types::pallet_reward_reserve::fee_routing_configuration
