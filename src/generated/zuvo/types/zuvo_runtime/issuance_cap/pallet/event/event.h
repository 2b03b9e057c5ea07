/*
 * Describes issuance as two events in one enum: a payment to one beneficiary, or a gross amount
 * with staking and treasury shares. Both report the allowance that remains.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/sp_core/crypto/account_id32/account_id32.h"

namespace zuvo::generated::types::zuvo_runtime::issuance_cap::pallet::event {

using sp_core::crypto::account_id32::AccountId32;

struct Issued {
    AccountId32 beneficiary;
    engine::U128 amount;
    engine::U128 remainingAllowance;
    ZUVO_VARIANT(Issued, 0)
};
ZUVO_FIELDS(Issued, beneficiary, amount, remainingAllowance);

// Fixed size: 1 index byte, 64 for two accounts, 64 for four amounts and 2 for the carries make
// 131.
struct GrossIssued {
    AccountId32 stakingBeneficiary;
    engine::U128 stakingAmount;
    AccountId32 treasuryBeneficiary;
    engine::U128 treasuryAmount;
    // Sent as its own field; nothing here checks it against the two shares.
    engine::U128 grossAmount;
    engine::U128 remainingAllowance;
    uint8_t carryBefore;
    uint8_t carryAfter;
    ZUVO_VARIANT(GrossIssued, 1)
};
ZUVO_FIELDS(GrossIssued, stakingBeneficiary, stakingAmount, treasuryBeneficiary, treasuryAmount, grossAmount,
            remainingAllowance, carryBefore, carryAfter);

/// The IssuanceCap pallet's events (runtime event index 19).
struct Event : engine::Enum<Event, Issued, GrossIssued> {
    ZUVO_ENUM(Event)
};
ZUVO_CODEC(Event);

} // namespace zuvo::generated::types::zuvo_runtime::issuance_cap::pallet::event
