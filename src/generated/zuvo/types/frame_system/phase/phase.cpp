/*
 * Supplies the definition behind the Phase codec declared in its header.
 */
#include "generated/zuvo/types/frame_system/phase/phase.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::frame_system::phase {

ZUVO_DEFINE_ENUM_CODEC(Phase);

} // namespace zuvo::generated::types::frame_system::phase
