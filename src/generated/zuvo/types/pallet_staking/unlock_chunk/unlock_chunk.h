#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_staking::unlock_chunk {

/// An amount being unbonded and the era it becomes free.
struct UnlockChunk {
    engine::Compact value;
    engine::Compact era;
    ZUVO_STRUCT(UnlockChunk)
};
ZUVO_FIELDS(UnlockChunk, value, era);
ZUVO_CODEC(UnlockChunk);

} // namespace zuvo::generated::types::pallet_staking::unlock_chunk
