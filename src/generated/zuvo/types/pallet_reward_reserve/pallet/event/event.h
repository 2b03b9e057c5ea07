/*
 * Describes what the reward reserve pallet reports, from activation and era budgets to claims, fee
 * routing, tips and low balances. A payload struct binds its variant index in ZUVO_VARIANT and its
 * member order in ZUVO_FIELDS, and Event joins the structs into one union with one codec. Reasons,
 * funding source and fee split come from the neighbouring headers and are embedded by value.
 * Decoding picks the alternative by index and then reads its members in order, so several structs
 * with equal layouts differ on the wire by index alone.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/sp_core/crypto/account_id32/account_id32.h"
#include "generated/zuvo/types/pallet_reward_reserve/activation_rejection/activation_rejection.h"
#include "generated/zuvo/types/pallet_reward_reserve/fee_routing_configuration/fee_routing_configuration.h"
#include "generated/zuvo/types/pallet_reward_reserve/fee_routing_failure/fee_routing_failure.h"
#include "generated/zuvo/types/pallet_reward_reserve/funding_source/funding_source.h"
#include "generated/zuvo/types/pallet_reward_reserve/liability_cancellation_reason/liability_cancellation_reason.h"

namespace zuvo::generated::types::pallet_reward_reserve::pallet::event {

using sp_core::crypto::account_id32::AccountId32;
using pallet_reward_reserve::activation_rejection::ActivationRejection;
using pallet_reward_reserve::fee_routing_configuration::FeeRoutingConfiguration;
using pallet_reward_reserve::fee_routing_failure::FeeRoutingFailure;
using pallet_reward_reserve::funding_source::FundingSource;
using pallet_reward_reserve::liability_cancellation_reason::LiabilityCancellationReason;

struct RewardSystemActivated {
    uint32_t block;
    uint32_t activationEra;
    // Reported apart from activationEra, so don't assume that rewards start in the era of
    // activation.
    uint32_t firstEligibleEra;
    engine::U128 rewardPotBalance;
    ZUVO_VARIANT(RewardSystemActivated, 0)
};
ZUVO_FIELDS(RewardSystemActivated, block, activationEra, firstEligibleEra, rewardPotBalance);

struct RewardActivationRejected {
    ActivationRejection reason;
    ZUVO_VARIANT(RewardActivationRejected, 1)
};
ZUVO_FIELDS(RewardActivationRejected, reason);

struct FeeRoutingActivated {
    uint32_t block;
    // A full copy of the split as activated, which takes four bytes after the block number.
    FeeRoutingConfiguration configuration;
    ZUVO_VARIANT(FeeRoutingActivated, 2)
};
ZUVO_FIELDS(FeeRoutingActivated, block, configuration);

struct RewardPotFundingRecorded {
    // Comes before the amounts in the encoding; a reader that skips it would take its byte for the
    // start of amount.
    FundingSource source;
    engine::U128 amount;
    engine::U128 total;
    ZUVO_VARIANT(RewardPotFundingRecorded, 3)
};
ZUVO_FIELDS(RewardPotFundingRecorded, source, amount, total);

struct EraRewardBudgetFinalized {
    uint32_t era;
    // Milliseconds, held in 64 bits because 32 bits run out after about 49.7 days. A six-hour era
    // is 21,600,000.
    engine::U64 durationMillis;
    engine::U128 target;
    // Carried separately from target, so the two can differ; show this one as the era's budget.
    engine::U128 budget;
    engine::U128 annualBudgetUsed;
    ZUVO_VARIANT(EraRewardBudgetFinalized, 4)
};
ZUVO_FIELDS(EraRewardBudgetFinalized, era, durationMillis, target, budget, annualBudgetUsed);

struct EraRewardLiabilityReserved {
    uint32_t era;
    engine::U128 amount;
    // The commitment figure that goes with this reservation; it can't be worked out from amount
    // alone, which covers the named era.
    engine::U128 committedLiabilities;
    ZUVO_VARIANT(EraRewardLiabilityReserved, 5)
};
ZUVO_FIELDS(EraRewardLiabilityReserved, era, amount, committedLiabilities);

// The budget had been calculated before the era was skipped, so calculatedBudget is no payout.
// EraRewardSkippedAllocationPaused has the same layout and differs by index, 6 against 8.
struct EraRewardSkippedNoPoints {
    uint32_t era;
    engine::U128 calculatedBudget;
    ZUVO_VARIANT(EraRewardSkippedNoPoints, 6)
};
ZUVO_FIELDS(EraRewardSkippedNoPoints, era, calculatedBudget);

// Unlike the other two skip events this one has no calculated budget, so a view shared by the
// three must cope without an amount.
struct EraRewardSkippedPartialPointSource {
    uint32_t era;
    ZUVO_VARIANT(EraRewardSkippedPartialPointSource, 7)
};
ZUVO_FIELDS(EraRewardSkippedPartialPointSource, era);

struct EraRewardSkippedAllocationPaused {
    uint32_t era;
    engine::U128 calculatedBudget;
    ZUVO_VARIANT(EraRewardSkippedAllocationPaused, 8)
};
ZUVO_FIELDS(EraRewardSkippedAllocationPaused, era, calculatedBudget);

struct EraRewardLiabilityCancelled {
    uint32_t era;
    engine::U128 amount;
    // LiabilityCancellationReason has a single value, yet the member still takes its place in the
    // encoding and can't be dropped.
    LiabilityCancellationReason reason;
    ZUVO_VARIANT(EraRewardLiabilityCancelled, 9)
};
ZUVO_FIELDS(EraRewardLiabilityCancelled, era, amount, reason);

// Here page comes before validator. ValidatorRewardPaid of the security budget pallet has
// validator before page, so the two layouts can't be swapped even though they hold the same five
// members.
struct ValidatorRewardClaimed {
    uint32_t era;
    uint32_t page;
    engine::FixedBytes<32> validator;
    engine::U128 amount;
    // Carried beside amount; nothing here says whether amount already includes it, so don't add
    // the two on that assumption.
    engine::U128 commission;
    ZUVO_VARIANT(ValidatorRewardClaimed, 10)
};
ZUVO_FIELDS(ValidatorRewardClaimed, era, page, validator, amount, commission);

struct NominatorRewardClaimed {
    uint32_t era;
    uint32_t page;
    engine::FixedBytes<32> validator;
    // Sits between validator and amount. Both accounts are 32 raw bytes, so swapping them would
    // still decode, but with the roles reversed.
    engine::FixedBytes<32> nominator;
    engine::U128 amount;
    ZUVO_VARIANT(NominatorRewardClaimed, 11)
};
ZUVO_FIELDS(NominatorRewardClaimed, era, page, validator, nominator, amount);

struct EraRewardPagePaid {
    uint32_t era;
    uint32_t page;
    engine::FixedBytes<32> validator;
    // Kept apart from validator, so the two accounts need not match.
    engine::FixedBytes<32> caller;
    engine::U128 amount;
    // What is left of the liability after this page, as opposed to amount, which belongs to the
    // page itself.
    engine::U128 remainingLiability;
    ZUVO_VARIANT(EraRewardPagePaid, 12)
};
ZUVO_FIELDS(EraRewardPagePaid, era, page, validator, caller, amount, remainingLiability);

// Has the same two members as RewardPotFeeContribution and EcosystemTreasuryFeeContribution; index
// 13 against 15 and 16 is what separates them.
struct FeeContributionReceived {
    engine::U128 amount;
    engine::U128 total;
    ZUVO_VARIANT(FeeContributionReceived, 13)
};
ZUVO_FIELDS(FeeContributionReceived, amount, total);

struct TransactionFeeRouted {
    engine::U128 normalFee;
    engine::U128 rewardPotContribution;
    engine::U128 ecosystemTreasuryContribution;
    engine::U128 burned;
    engine::U128 tip;
    // May be empty, so test it before use. Encoded, an empty value takes one byte and a present
    // one 33: the marker and the 32 account bytes.
    std::optional<AccountId32> author;
    ZUVO_VARIANT(TransactionFeeRouted, 14)
};
ZUVO_FIELDS(TransactionFeeRouted, normalFee, rewardPotContribution, ecosystemTreasuryContribution, burned, tip, author);

struct RewardPotFeeContribution {
    engine::U128 amount;
    engine::U128 total;
    ZUVO_VARIANT(RewardPotFeeContribution, 15)
};
ZUVO_FIELDS(RewardPotFeeContribution, amount, total);

struct EcosystemTreasuryFeeContribution {
    engine::U128 amount;
    engine::U128 total;
    ZUVO_VARIANT(EcosystemTreasuryFeeContribution, 16)
};
ZUVO_FIELDS(EcosystemTreasuryFeeContribution, amount, total);

// Holds both splits whole, so a reader finds what changed by comparing the four percentages
// pairwise.
struct FeeRoutingConfigurationChanged {
    FeeRoutingConfiguration old;
    // The trailing underscore is needed because new is a C++ keyword; ZUVO_FIELDS must use the
    // same spelling.
    FeeRoutingConfiguration new_;
    ZUVO_VARIANT(FeeRoutingConfigurationChanged, 17)
};
ZUVO_FIELDS(FeeRoutingConfigurationChanged, old, new_);

// Reports amounts still pending, so they must not be shown as paid. FeeRoutingCompleted has three
// amounts in the same places, and only index 18 against 19 separates waiting from done.
struct FeeRoutingDeferred {
    engine::U128 normalFee;
    engine::U128 pendingReward;
    engine::U128 pendingTreasury;
    ZUVO_VARIANT(FeeRoutingDeferred, 18)
};
ZUVO_FIELDS(FeeRoutingDeferred, normalFee, pendingReward, pendingTreasury);

struct FeeRoutingCompleted {
    engine::U128 normalFee;
    engine::U128 rewardPotContribution;
    engine::U128 ecosystemTreasuryContribution;
    ZUVO_VARIANT(FeeRoutingCompleted, 19)
};
ZUVO_FIELDS(FeeRoutingCompleted, normalFee, rewardPotContribution, ecosystemTreasuryContribution);

struct FeeRoutingFailed {
    engine::U128 normalFee;
    engine::U128 tip;
    // Follows both amounts, which tell how much fee and tip the failed routing concerned.
    FeeRoutingFailure reason;
    ZUVO_VARIANT(FeeRoutingFailed, 20)
};
ZUVO_FIELDS(FeeRoutingFailed, normalFee, tip, reason);

struct AuthorTipDeferred {
    // Optional here, while AuthorTipCompleted holds a plain account: a tip can wait without a
    // known author, but a completed one names its receiver.
    std::optional<AccountId32> author;
    engine::U128 amount;
    ZUVO_VARIANT(AuthorTipDeferred, 21)
};
ZUVO_FIELDS(AuthorTipDeferred, author, amount);

struct AuthorTipCompleted {
    engine::FixedBytes<32> author;
    engine::U128 amount;
    ZUVO_VARIANT(AuthorTipCompleted, 22)
};
ZUVO_FIELDS(AuthorTipCompleted, author, amount);

struct EcosystemTreasurySpent {
    engine::FixedBytes<32> beneficiary;
    engine::U128 amount;
    ZUVO_VARIANT(EcosystemTreasurySpent, 23)
};
ZUVO_FIELDS(EcosystemTreasurySpent, beneficiary, amount);

// Both figures are needed to judge the reserve: 100 available against 90 committed leaves 10,
// although 100 alone may look ample.
struct RewardReserveLow {
    engine::U128 available;
    engine::U128 committedLiabilities;
    ZUVO_VARIANT(RewardReserveLow, 24)
};
ZUVO_FIELDS(RewardReserveLow, available, committedLiabilities);

struct RewardPotBelowMinimum {
    engine::U128 balance;
    // The shortfall is required minus balance: a balance of 3 with 10 required lacks 7.
    engine::U128 required;
    ZUVO_VARIANT(RewardPotBelowMinimum, 25)
};
ZUVO_FIELDS(RewardPotBelowMinimum, balance, required);

// Mirrors RewardPotBelowMinimum for the other pot; index 26 instead of 25 says which pot is short.
struct TreasuryPotBelowMinimum {
    engine::U128 balance;
    engine::U128 required;
    ZUVO_VARIANT(TreasuryPotBelowMinimum, 26)
};
ZUVO_FIELDS(TreasuryPotBelowMinimum, balance, required);

// Shares its layout with RewardAllocationResumed, so mixing up indices 27 and 28 would turn a
// pause into a resumption without any decoding error.
struct RewardAllocationPaused {
    uint32_t era;
    engine::U128 available;
    ZUVO_VARIANT(RewardAllocationPaused, 27)
};
ZUVO_FIELDS(RewardAllocationPaused, era, available);

struct RewardAllocationResumed {
    uint32_t era;
    engine::U128 available;
    ZUVO_VARIANT(RewardAllocationResumed, 28)
};
ZUVO_FIELDS(RewardAllocationResumed, era, available);

struct ClaimExpired {
    uint32_t era;
    // The liability given back when the claim expired, not a reward paid to anyone.
    engine::U128 releasedLiability;
    ZUVO_VARIANT(ClaimExpired, 29)
};
ZUVO_FIELDS(ClaimExpired, era, releasedLiability);

struct EraRoundingRemainderReleased {
    uint32_t era;
    engine::U128 amount;
    ZUVO_VARIANT(EraRoundingRemainderReleased, 30)
};
ZUVO_FIELDS(EraRoundingRemainderReleased, era, amount);

struct LegacyClaimOnlyEntered {
    // The era number is the whole payload; no block or amount comes with it.
    uint32_t cutoffEra;
    ZUVO_VARIANT(LegacyClaimOnlyEntered, 31)
};
ZUVO_FIELDS(LegacyClaimOnlyEntered, cutoffEra);

/// The RewardReserve pallet's events (runtime event index 13).
struct Event : engine::Enum<Event, RewardSystemActivated, RewardActivationRejected, FeeRoutingActivated,
                            RewardPotFundingRecorded, EraRewardBudgetFinalized, EraRewardLiabilityReserved,
                            EraRewardSkippedNoPoints, EraRewardSkippedPartialPointSource,
                            EraRewardSkippedAllocationPaused, EraRewardLiabilityCancelled, ValidatorRewardClaimed,
                            NominatorRewardClaimed, EraRewardPagePaid, FeeContributionReceived, TransactionFeeRouted,
                            RewardPotFeeContribution, EcosystemTreasuryFeeContribution, FeeRoutingConfigurationChanged,
                            FeeRoutingDeferred, FeeRoutingCompleted, FeeRoutingFailed, AuthorTipDeferred,
                            AuthorTipCompleted, EcosystemTreasurySpent, RewardReserveLow, RewardPotBelowMinimum,
                            TreasuryPotBelowMinimum, RewardAllocationPaused, RewardAllocationResumed, ClaimExpired,
                            EraRoundingRemainderReleased, LegacyClaimOnlyEntered> {
    // The alternatives above follow index order from 0 to 31 without gaps. A new event needs its
    // struct, its ZUVO_FIELDS line and an entry in that list.
    ZUVO_ENUM(Event)
};
ZUVO_CODEC(Event);

} // namespace zuvo::generated::types::pallet_reward_reserve::pallet::event
