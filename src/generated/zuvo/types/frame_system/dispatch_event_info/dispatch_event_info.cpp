/*
 * Defines the DispatchEventInfo codec in one source file, to go with the header's ZUVO_CODEC line.
 */
#include "generated/zuvo/types/frame_system/dispatch_event_info/dispatch_event_info.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::frame_system::dispatch_event_info {

ZUVO_DEFINE_CODEC(DispatchEventInfo);

} // namespace zuvo::generated::types::frame_system::dispatch_event_info
