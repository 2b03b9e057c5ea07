/*
 * Models the stored budget record of one era as a flat struct of fixed-width numbers, encoded in
 * the order given to ZUVO_FIELDS.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_security_budget::pallet::era_budget {

/// The budget of an era (SecurityBudget.EraBudgets). 140 bytes.
struct EraBudget {
    // The eight U128 members take 128 bytes, eligiblePoints 4 and durationMillis 8, which gives
    // the 140 bytes stated above.
    engine::U128 grossIssuance;
    engine::U128 stakingIssuance;
    engine::U128 treasuryIssuance;
    engine::U128 feeStaking;
    engine::U128 failedAuthorTips;
    engine::U128 retainedCarry;
    engine::U128 total;
    engine::U128 eligibleStake;
    uint32_t eligiblePoints;
    engine::U64 durationMillis;
    ZUVO_STRUCT(EraBudget)
};
ZUVO_FIELDS(EraBudget, grossIssuance, stakingIssuance, treasuryIssuance, feeStaking, failedAuthorTips, retainedCarry, total, eligibleStake, eligiblePoints, durationMillis);
ZUVO_CODEC(EraBudget);

} // namespace zuvo::generated::types::pallet_security_budget::pallet::era_budget
