#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/frame_system/phase/phase.h"
#include "generated/zuvo/types/primitive_types/h256/h256.h"
#include "generated/zuvo/types/zuvo_runtime/runtime_event/runtime_event.h"

#include <vector>

namespace zuvo::generated::types::frame_system::event_record {

/// One entry of a block's event list (System.Events): where in the block the event was raised,
/// the event and its topics.
struct EventRecord {
    frame_system::phase::Phase phase;
    zuvo_runtime::runtime_event::RuntimeEvent event;
    std::vector<primitive_types::h256::H256> topics;
    ZUVO_STRUCT(EventRecord)
};
ZUVO_FIELDS(EventRecord, phase, event, topics);
ZUVO_CODEC(EventRecord);

/// The storage value System.Events: a compact count, then the records. One record that does not
/// decode fails the whole list.
using EventRecords = std::vector<EventRecord>;
ZUVO_CODEC(EventRecords);

} // namespace zuvo::generated::types::frame_system::event_record
