/*
 * Groups one stash's bonded amounts with its list of pending unlocks.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/pallet_staking/unlock_chunk/unlock_chunk.h"

#include <vector>

namespace zuvo::generated::types::pallet_staking::staking_ledger {

/// A stash's bonded amounts (Staking.Ledger).
struct StakingLedger {
    engine::FixedBytes<32> stash;
    engine::Compact total;
    engine::Compact active;
    std::vector<unlock_chunk::UnlockChunk> unlocking;
    std::vector<uint32_t> legacyClaimedRewards;
    ZUVO_STRUCT(StakingLedger)
};
// SCALE carries no field names, so this order alone tells the fields apart and must match the
// chain's.
ZUVO_FIELDS(StakingLedger, stash, total, active, unlocking, legacyClaimedRewards);
ZUVO_CODEC(StakingLedger);

} // namespace zuvo::generated::types::pallet_staking::staking_ledger
