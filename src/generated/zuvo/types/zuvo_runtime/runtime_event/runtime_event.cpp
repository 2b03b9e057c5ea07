/*
 * Defines the codec that the header declares for RuntimeEvent, using the macros of define.h.
 */
#include "generated/zuvo/types/zuvo_runtime/runtime_event/runtime_event.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::zuvo_runtime::runtime_event {

ZUVO_DEFINE_ENUM_CODEC(RuntimeEvent);

} // namespace zuvo::generated::types::zuvo_runtime::runtime_event
