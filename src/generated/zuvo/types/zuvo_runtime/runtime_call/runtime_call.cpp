/*
 * Defines the codec that the header declares for RuntimeCall, using the macros of define.h.
 */
#include "generated/zuvo/types/zuvo_runtime/runtime_call/runtime_call.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::zuvo_runtime::runtime_call {

ZUVO_DEFINE_ENUM_CODEC(RuntimeCall);

} // namespace zuvo::generated::types::zuvo_runtime::runtime_call
