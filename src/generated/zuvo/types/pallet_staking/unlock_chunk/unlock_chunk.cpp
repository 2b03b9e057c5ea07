/*
 * Defines the codec for the unlock entries that a staking ledger holds in a vector.
 */
#include "generated/zuvo/types/pallet_staking/unlock_chunk/unlock_chunk.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::pallet_staking::unlock_chunk {

ZUVO_DEFINE_CODEC(UnlockChunk);

} // namespace zuvo::generated::types::pallet_staking::unlock_chunk
