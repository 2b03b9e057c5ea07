/*
 * Describes the staking pallet's events as one union. Each payload struct ties an index to an
 * ordered member list, events without data are unit variants, and Event joins them under one
 * codec. Payout, bonding and slashing events name accounts as 32 raw bytes, while the reward
 * destination, validator preferences and forcing mode are decoded by their own types. Many layouts
 * are equal, so the index decides the meaning.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/pallet_staking/forcing/forcing.h"
#include "generated/zuvo/types/pallet_staking/reward_destination/reward_destination.h"
#include "generated/zuvo/types/pallet_staking/validator_prefs/validator_prefs.h"

#include <optional>

namespace zuvo::generated::types::pallet_staking::pallet::pallet::event {

struct EraPaid {
    uint32_t eraIndex;
    engine::U128 validatorPayout;
    // The part of the era's payout that did not go to validators and their nominators.
    engine::U128 remainder;
    ZUVO_VARIANT(EraPaid, 0)
};
ZUVO_FIELDS(EraPaid, eraIndex, validatorPayout, remainder);

struct Rewarded {
    engine::FixedBytes<32> stash;
    // Where the reward was sent; it has alternatives of its own, so the offset of amount can vary.
    pallet_staking::reward_destination::RewardDestination dest;
    engine::U128 amount;
    ZUVO_VARIANT(Rewarded, 1)
};
ZUVO_FIELDS(Rewarded, stash, dest, amount);

struct Slashed {
    engine::FixedBytes<32> staker;
    engine::U128 amount;
    ZUVO_VARIANT(Slashed, 2)
};
ZUVO_FIELDS(Slashed, staker, amount);

struct SlashReported {
    engine::FixedBytes<32> validator;
    // Parts per billion, so 50,000,000 means 5 percent; it is a share, not an amount.
    uint32_t fraction;
    // The era of the offence, which may lie before the era in which the report arrives.
    uint32_t slashEra;
    ZUVO_VARIANT(SlashReported, 3)
};
ZUVO_FIELDS(SlashReported, validator, fraction, slashEra);

struct OldSlashingReportDiscarded {
    uint32_t sessionIndex;
    ZUVO_VARIANT(OldSlashingReportDiscarded, 4)
};
ZUVO_FIELDS(OldSlashingReportDiscarded, sessionIndex);

ZUVO_UNIT_VARIANT(StakersElected, 5);

// Unbonded and Withdrawn share this layout; indices 6, 7 and 8 mark the steps from bonding to
// release.
struct Bonded {
    engine::FixedBytes<32> stash;
    engine::U128 amount;
    ZUVO_VARIANT(Bonded, 6)
};
ZUVO_FIELDS(Bonded, stash, amount);

struct Unbonded {
    engine::FixedBytes<32> stash;
    // These funds are still locked; Withdrawn reports when they become free.
    engine::U128 amount;
    ZUVO_VARIANT(Unbonded, 7)
};
ZUVO_FIELDS(Unbonded, stash, amount);

struct Withdrawn {
    engine::FixedBytes<32> stash;
    engine::U128 amount;
    ZUVO_VARIANT(Withdrawn, 8)
};
ZUVO_FIELDS(Withdrawn, stash, amount);

struct Kicked {
    engine::FixedBytes<32> nominator;
    // The validator that removed the nominator. Both members are 32 bytes, so a swap would go
    // unnoticed by the decoder.
    engine::FixedBytes<32> stash;
    ZUVO_VARIANT(Kicked, 9)
};
ZUVO_FIELDS(Kicked, nominator, stash);

ZUVO_UNIT_VARIANT(StakingElectionFailed, 10);

struct Chilled {
    engine::FixedBytes<32> stash;
    ZUVO_VARIANT(Chilled, 11)
};
ZUVO_FIELDS(Chilled, stash);

struct PayoutStarted {
    uint32_t eraIndex;
    engine::FixedBytes<32> validatorStash;
    uint32_t page;
    // The next page to claim, empty when none is left. Page 0 is a valid value, so test for
    // presence, not for zero.
    std::optional<uint32_t> next;
    ZUVO_VARIANT(PayoutStarted, 12)
};
ZUVO_FIELDS(PayoutStarted, eraIndex, validatorStash, page, next);

struct ValidatorPrefsSet {
    engine::FixedBytes<32> stash;
    // Holds the complete new preferences, not just what changed.
    pallet_staking::validator_prefs::ValidatorPrefs prefs;
    ZUVO_VARIANT(ValidatorPrefsSet, 13)
};
ZUVO_FIELDS(ValidatorPrefsSet, stash, prefs);

struct SnapshotVotersSizeExceeded {
    // The size that exceeded the bound on the voter snapshot; SnapshotTargetsSizeExceeded is the
    // same for targets.
    uint32_t size;
    ZUVO_VARIANT(SnapshotVotersSizeExceeded, 14)
};
ZUVO_FIELDS(SnapshotVotersSizeExceeded, size);

struct SnapshotTargetsSizeExceeded {
    uint32_t size;
    ZUVO_VARIANT(SnapshotTargetsSizeExceeded, 15)
};
ZUVO_FIELDS(SnapshotTargetsSizeExceeded, size);

struct ForceEra {
    pallet_staking::forcing::Forcing mode;
    ZUVO_VARIANT(ForceEra, 16)
};
ZUVO_FIELDS(ForceEra, mode);

struct ControllerBatchDeprecated {
    // Number of accounts in the batch that failed; 0 means that all were handled.
    uint32_t failures;
    ZUVO_VARIANT(ControllerBatchDeprecated, 17)
};
ZUVO_FIELDS(ControllerBatchDeprecated, failures);

struct CurrencyMigrated {
    engine::FixedBytes<32> stash;
    // The amount that had to leave staking because the stash could not hold it during the
    // migration; 0 when nothing was forced out.
    engine::U128 forceWithdraw;
    ZUVO_VARIANT(CurrencyMigrated, 18)
};
ZUVO_FIELDS(CurrencyMigrated, stash, forceWithdraw);

/// The Staking pallet's events (pallet index 10): era payouts, rewards, slashes, bonding and
/// the stakers' and validators' settings.
struct Event
    : engine::Enum<Event, EraPaid, Rewarded, Slashed, SlashReported, OldSlashingReportDiscarded, StakersElected,
                   Bonded, Unbonded, Withdrawn, Kicked, StakingElectionFailed, Chilled, PayoutStarted,
                   ValidatorPrefsSet, SnapshotVotersSizeExceeded, SnapshotTargetsSizeExceeded, ForceEra,
                   ControllerBatchDeprecated, CurrencyMigrated> {
    // The alternatives above run from index 0 to 18 in order, including the two unit variants at 5
    // and 10.
    ZUVO_ENUM(Event)
};
ZUVO_CODEC(Event);

} // namespace zuvo::generated::types::pallet_staking::pallet::pallet::event
