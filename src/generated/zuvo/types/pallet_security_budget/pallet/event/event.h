/*
 * Describes the security budget pallet's events, which follow money from issuance and fees through
 * staging, routing or deferral to paid reward pages and released liabilities. Each payload struct
 * ties its variant index to an ordered member list, and Event joins the structs into one union
 * with one codec. Accounts use AccountId32 here, and reasons, limits and sources are small enums
 * from neighbouring headers. Stages of one flow often share a layout, so the index has to be read
 * first.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/sp_core/crypto/account_id32/account_id32.h"
#include "generated/zuvo/types/pallet_security_budget/pallet/allocation_failure_reason/allocation_failure_reason.h"
#include "generated/zuvo/types/pallet_security_budget/pallet/era_skip_reason/era_skip_reason.h"
#include "generated/zuvo/types/pallet_security_budget/pallet/issuance_limit/issuance_limit.h"
#include "generated/zuvo/types/pallet_security_budget/pallet/tip_fallback_reason/tip_fallback_reason.h"
#include "generated/zuvo/types/pallet_security_budget/pallet/treasury_source/treasury_source.h"

namespace zuvo::generated::types::pallet_security_budget::pallet::event {

using sp_core::crypto::account_id32::AccountId32;
using allocation_failure_reason::AllocationFailureReason;
using era_skip_reason::EraSkipReason;
using issuance_limit::IssuanceLimit;
using tip_fallback_reason::TipFallbackReason;
using treasury_source::TreasurySource;

struct MigrationCompleted {
    uint32_t at;
    AccountId32 stakingPot;
    engine::U128 minimumValidatorBond;
    uint32_t activeValidatorCount;
    // Liability from the earlier reward system, kept apart from totalRewardBudget so that the two
    // aren't mistaken for one pool.
    engine::U128 legacyRewardLiability;
    engine::U128 totalRewardBudget;
    ZUVO_VARIANT(MigrationCompleted, 0)
};
ZUVO_FIELDS(MigrationCompleted, at, stakingPot, minimumValidatorBond, activeValidatorCount, legacyRewardLiability,
            totalRewardBudget);

struct Activated {
    uint32_t at;
    // Ends the legacy side, while firstEligibleEra starts the new one; both are sent, so neither
    // needs to be derived from the other.
    uint32_t legacyCutoffEra;
    uint32_t firstEligibleEra;
    AccountId32 stakingPot;
    AccountId32 treasury;
    ZUVO_VARIANT(Activated, 1)
};
ZUVO_FIELDS(Activated, at, legacyCutoffEra, firstEligibleEra, stakingPot, treasury);

struct EraSkipped {
    uint32_t era;
    // Says why the era was skipped; no amount is included.
    EraSkipReason reason;
    ZUVO_VARIANT(EraSkipped, 2)
};
ZUVO_FIELDS(EraSkipped, era, reason);

struct IssuanceTargetCalculated {
    uint32_t era;
    engine::U128 stakingTarget;
    engine::U128 grossTarget;
    // What was actually issued, beside the target before it; when the two differ, limit tells
    // which bound applied.
    engine::U128 grossIssued;
    IssuanceLimit limit;
    ZUVO_VARIANT(IssuanceTargetCalculated, 3)
};
ZUVO_FIELDS(IssuanceTargetCalculated, era, stakingTarget, grossTarget, grossIssued, limit);

// The first seven amounts repeat those of EraBudget in the same order. The event then ends with
// remainingAllowance, where the stored record goes on with eligible stake, points and duration, so
// the two can't share a decoder.
struct EraBudgetReserved {
    uint32_t era;
    engine::U128 grossIssuance;
    engine::U128 stakingIssuance;
    engine::U128 treasuryIssuance;
    engine::U128 feeStaking;
    engine::U128 failedAuthorTips;
    engine::U128 retainedCarry;
    engine::U128 total;
    engine::U128 remainingAllowance;
    ZUVO_VARIANT(EraBudgetReserved, 4)
};
ZUVO_FIELDS(EraBudgetReserved, era, grossIssuance, stakingIssuance, treasuryIssuance, feeStaking, failedAuthorTips,
            retainedCarry, total, remainingAllowance);

// Staged is not yet routed: NormalFeeRouted has the same three amounts, and index 5 against 6
// marks the step.
struct NormalFeeStaged {
    engine::U128 amount;
    engine::U128 staking;
    engine::U128 treasury;
    ZUVO_VARIANT(NormalFeeStaged, 5)
};
ZUVO_FIELDS(NormalFeeStaged, amount, staking, treasury);

struct NormalFeeRouted {
    engine::U128 amount;
    engine::U128 staking;
    engine::U128 treasury;
    ZUVO_VARIANT(NormalFeeRouted, 6)
};
ZUVO_FIELDS(NormalFeeRouted, amount, staking, treasury);

// Has no leading amount, unlike the staged and routed events: 32 bytes of payload instead of 48.
struct NormalFeeDeferred {
    engine::U128 staking;
    engine::U128 treasury;
    ZUVO_VARIANT(NormalFeeDeferred, 7)
};
ZUVO_FIELDS(NormalFeeDeferred, staking, treasury);

struct TipStaged {
    engine::U128 amount;
    // Empty when no author is known. The amount comes first here, whereas AuthorTipDeferred of the
    // reward reserve pallet puts the author first.
    std::optional<AccountId32> author;
    ZUVO_VARIANT(TipStaged, 8)
};
ZUVO_FIELDS(TipStaged, amount, author);

struct TipRouted {
    engine::U128 amount;
    // Not optional, as a routed tip has a receiver; authorShare and treasury show how the tip was
    // divided.
    AccountId32 author;
    engine::U128 authorShare;
    engine::U128 treasury;
    ZUVO_VARIANT(TipRouted, 9)
};
ZUVO_FIELDS(TipRouted, amount, author, authorShare, treasury);

struct TipFallback {
    engine::U128 amount;
    engine::U128 staking;
    engine::U128 treasury;
    // Explains why the author got nothing, so that staking and treasury appear as the tip's
    // destinations instead.
    TipFallbackReason reason;
    ZUVO_VARIANT(TipFallback, 10)
};
ZUVO_FIELDS(TipFallback, amount, staking, treasury, reason);

// Same layout as TipStaged; index 11 instead of 8 says that the tip is waiting.
struct TipDeferred {
    engine::U128 amount;
    std::optional<AccountId32> author;
    ZUVO_VARIANT(TipDeferred, 11)
};
ZUVO_FIELDS(TipDeferred, amount, author);

struct TreasuryInflow {
    TreasurySource source;
    engine::U128 amount;
    // Figure for the given source, not for the treasury as a whole, so don't show it as the
    // treasury's balance.
    engine::U128 sourceTotal;
    ZUVO_VARIANT(TreasuryInflow, 12)
};
ZUVO_FIELDS(TreasuryInflow, source, amount, sourceTotal);

struct ValidatorRewardPaid {
    uint32_t era;
    AccountId32 validator;
    // Comes after validator here; in NominatorRewardPaid the nominator stands between the two.
    uint32_t page;
    engine::U128 amount;
    engine::U128 commission;
    ZUVO_VARIANT(ValidatorRewardPaid, 13)
};
ZUVO_FIELDS(ValidatorRewardPaid, era, validator, page, amount, commission);

struct NominatorRewardPaid {
    uint32_t era;
    AccountId32 validator;
    AccountId32 nominator;
    uint32_t page;
    engine::U128 amount;
    ZUVO_VARIANT(NominatorRewardPaid, 14)
};
ZUVO_FIELDS(NominatorRewardPaid, era, validator, nominator, page, amount);

// Describes the page as a whole, while the validator and nominator events give single payments;
// adding this amount to theirs could count money twice.
struct RewardPagePaid {
    uint32_t era;
    AccountId32 validator;
    uint32_t page;
    engine::U128 amount;
    ZUVO_VARIANT(RewardPagePaid, 15)
};
ZUVO_FIELDS(RewardPagePaid, era, validator, page, amount);

struct LiabilityReleased {
    uint32_t era;
    engine::U128 amount;
    // True separates an expiry from other releases, which a display should not word alike.
    bool expired;
    ZUVO_VARIANT(LiabilityReleased, 16)
};
ZUVO_FIELDS(LiabilityReleased, era, amount, expired);

struct AllocationPaused {
    uint32_t era;
    AllocationFailureReason reason;
    ZUVO_VARIANT(AllocationPaused, 17)
};
ZUVO_FIELDS(AllocationPaused, era, reason);

/// The SecurityBudget pallet's events (runtime event index 20).
struct Event : engine::Enum<Event, MigrationCompleted, Activated, EraSkipped, IssuanceTargetCalculated,
                            EraBudgetReserved, NormalFeeStaged, NormalFeeRouted, NormalFeeDeferred, TipStaged,
                            TipRouted, TipFallback, TipDeferred, TreasuryInflow, ValidatorRewardPaid,
                            NominatorRewardPaid, RewardPagePaid, LiabilityReleased, AllocationPaused> {
    // The list above runs from index 0 to 17 in order, matching the ZUVO_VARIANT numbers.
    ZUVO_ENUM(Event)
};
ZUVO_CODEC(Event);

} // namespace zuvo::generated::types::pallet_security_budget::pallet::event
