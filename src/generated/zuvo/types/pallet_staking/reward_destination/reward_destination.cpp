/*
 * Defines the enum codec that the header declares for the staking payee's five alternatives.
 */
#include "generated/zuvo/types/pallet_staking/reward_destination/reward_destination.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::pallet_staking::reward_destination {

ZUVO_DEFINE_ENUM_CODEC(RewardDestination);

} // namespace zuvo::generated::types::pallet_staking::reward_destination
