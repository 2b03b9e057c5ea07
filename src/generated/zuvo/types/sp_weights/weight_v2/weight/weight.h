#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::sp_weights::weight_v2::weight {

/// The weight of a dispatch: two compact integers.
struct Weight {
    engine::Compact refTime;
    engine::Compact proofSize;
    ZUVO_STRUCT(Weight)
};
ZUVO_FIELDS(Weight, refTime, proofSize);
ZUVO_CODEC(Weight);

} // namespace zuvo::generated::types::sp_weights::weight_v2::weight
