/*
 * Defines the codec of a single EventRecord, the element type of the EventRecords list.
 */
#include "generated/zuvo/types/frame_system/event_record/event_record.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::frame_system::event_record {

ZUVO_DEFINE_CODEC(EventRecord);

} // namespace zuvo::generated::types::frame_system::event_record
