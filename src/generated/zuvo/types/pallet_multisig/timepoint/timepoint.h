#pragma once

#include "generated/zuvo/engine/engine.h"

#include <cstdint>

namespace zuvo::generated::types::pallet_multisig::timepoint {

/// One extrinsic of one block: the block number and the extrinsic's index in it.
struct Timepoint {
    uint32_t height;
    uint32_t index;
    ZUVO_STRUCT(Timepoint)
};
ZUVO_FIELDS(Timepoint, height, index);
ZUVO_CODEC(Timepoint);

} // namespace zuvo::generated::types::pallet_multisig::timepoint
