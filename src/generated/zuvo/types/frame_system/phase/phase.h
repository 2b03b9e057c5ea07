#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::frame_system::phase {

/// Raised while applying the extrinsic of this index in the block.
struct ApplyExtrinsic {
    uint32_t value0;
    ZUVO_VARIANT(ApplyExtrinsic, 0)
};
ZUVO_FIELDS(ApplyExtrinsic, value0);

ZUVO_UNIT_VARIANT(Finalization, 1);
ZUVO_UNIT_VARIANT(Initialization, 2);

/// The point of the block at which an event was raised.
struct Phase : engine::Enum<Phase, ApplyExtrinsic, Finalization, Initialization> {
    ZUVO_ENUM(Phase)
};
ZUVO_CODEC(Phase);

} // namespace zuvo::generated::types::frame_system::phase
