/*
 * Models a nominator's stored choice as a struct with its own codec.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/sp_core/crypto/account_id32/account_id32.h"

#include <vector>

namespace zuvo::generated::types::pallet_staking::nominations {

/// A nominator's targets (Staking.Nominators).
struct Nominations {
    // Encoded with a length prefix, so the offsets of the later members depend on the number of
    // targets.
    std::vector<sp_core::crypto::account_id32::AccountId32> targets;
    // An era index, not a block number.
    uint32_t submittedIn;
    bool suppressed;
    ZUVO_STRUCT(Nominations)
};
ZUVO_FIELDS(Nominations, targets, submittedIn, suppressed);
ZUVO_CODEC(Nominations);

} // namespace zuvo::generated::types::pallet_staking::nominations
