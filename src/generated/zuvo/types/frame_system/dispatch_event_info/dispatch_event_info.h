#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/frame_support/dispatch/dispatch_class/dispatch_class.h"
#include "generated/zuvo/types/frame_support/dispatch/pays/pays.h"
#include "generated/zuvo/types/sp_weights/weight_v2/weight/weight.h"

namespace zuvo::generated::types::frame_system::dispatch_event_info {

/// The weight of a dispatch, its class and whether it paid a fee.
struct DispatchEventInfo {
    sp_weights::weight_v2::weight::Weight weight;
    frame_support::dispatch::dispatch_class::DispatchClass class_;
    frame_support::dispatch::pays::Pays paysFee;
    ZUVO_STRUCT(DispatchEventInfo)
};
ZUVO_FIELDS(DispatchEventInfo, weight, class_, paysFee);
ZUVO_CODEC(DispatchEventInfo);

} // namespace zuvo::generated::types::frame_system::dispatch_event_info
