/*
 * Defines the enum codec for the Amm pallet's events, including the nested pool actions.
 */
#include "generated/zuvo/types/zuvo_runtime/nelk_amm/pallet/event/event.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::zuvo_runtime::nelk_amm::pallet::event {

ZUVO_DEFINE_ENUM_CODEC(Event);

} // namespace zuvo::generated::types::zuvo_runtime::nelk_amm::pallet::event
