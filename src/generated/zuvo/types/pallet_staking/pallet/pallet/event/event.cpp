/*
 * Provides the codec of the staking event union, in the enum form that suits its alternatives.
 */
#include "generated/zuvo/types/pallet_staking/pallet/pallet/event/event.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::pallet_staking::pallet::pallet::event {

ZUVO_DEFINE_ENUM_CODEC(Event);

} // namespace zuvo::generated::types::pallet_staking::pallet::pallet::event
