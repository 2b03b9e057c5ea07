/*
 * Instantiates the enum codec that the header declares for Event, apart from its variants.
 */
#include "generated/zuvo/types/frame_system/pallet/event/event.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::frame_system::pallet::event {

ZUVO_DEFINE_ENUM_CODEC(Event);

} // namespace zuvo::generated::types::frame_system::pallet::event
