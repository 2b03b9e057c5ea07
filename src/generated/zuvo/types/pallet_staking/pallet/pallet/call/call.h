/*
 * Describes the staking pallet's calls as one union. Calls that carry arguments here are structs
 * with ordered members; the others are unit variants that hold only an index and a name. Call
 * lists them all under one codec, so a chosen alternative encodes as its index followed by
 * whatever members it has.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/pallet_staking/reward_destination/reward_destination.h"
#include "generated/zuvo/types/sp_runtime/multiaddress/multi_address/multi_address.h"

#include <vector>

namespace zuvo::generated::types::pallet_staking::pallet::pallet::call {

struct Bond {
    // Compact encoding grows with the value: 63 fits in one byte, 64 needs two. A fixed 16-byte
    // amount here would not match the chain.
    engine::Compact value;
    reward_destination::RewardDestination payee;
    ZUVO_VARIANT(Bond, 0)
};
ZUVO_FIELDS(Bond, value, payee);

struct BondExtra {
    // An upper limit: the pallet bonds less when the stash has less free balance.
    engine::Compact maxAdditional;
    ZUVO_VARIANT(BondExtra, 1)
};
ZUVO_FIELDS(BondExtra, maxAdditional);

struct Unbond {
    // Starts the unbonding period; the funds stay locked until they are withdrawn.
    engine::Compact value;
    ZUVO_VARIANT(Unbond, 2)
};
ZUVO_FIELDS(Unbond, value);

struct Nominate {
    // Elements are MultiAddress values, which carry an address kind, not bare 32-byte accounts.
    std::vector<sp_runtime::multiaddress::multi_address::MultiAddress> targets;
    ZUVO_VARIANT(Nominate, 5)
};
ZUVO_FIELDS(Nominate, targets);

// Calls without arguments.
ZUVO_UNIT_VARIANT(Chill, 6);
ZUVO_UNIT_VARIANT(SetController, 8);
ZUVO_UNIT_VARIANT(ForceNoEras, 12);
ZUVO_UNIT_VARIANT(ForceNewEra, 13);
ZUVO_UNIT_VARIANT(ForceNewEraAlways, 16);

// Calls the wallet never builds: index and name only, their arguments are not modelled.
ZUVO_UNIT_VARIANT(WithdrawUnbonded, 3);
// Encoding such a variant would produce the index without the arguments the chain expects, so give
// it members before building the call.
ZUVO_UNIT_VARIANT(Validate, 4);
ZUVO_UNIT_VARIANT(SetPayee, 7);
ZUVO_UNIT_VARIANT(SetValidatorCount, 9);
ZUVO_UNIT_VARIANT(IncreaseValidatorCount, 10);
ZUVO_UNIT_VARIANT(ScaleValidatorCount, 11);
ZUVO_UNIT_VARIANT(SetInvulnerables, 14);
ZUVO_UNIT_VARIANT(ForceUnstake, 15);
ZUVO_UNIT_VARIANT(CancelDeferredSlash, 17);
ZUVO_UNIT_VARIANT(PayoutStakers, 18);
ZUVO_UNIT_VARIANT(Rebond, 19);
ZUVO_UNIT_VARIANT(ReapStash, 20);
ZUVO_UNIT_VARIANT(Kick, 21);
ZUVO_UNIT_VARIANT(SetStakingConfigs, 22);
ZUVO_UNIT_VARIANT(ChillOther, 23);
ZUVO_UNIT_VARIANT(ForceApplyMinCommission, 24);
ZUVO_UNIT_VARIANT(SetMinCommission, 25);
ZUVO_UNIT_VARIANT(PayoutStakersByPage, 26);
ZUVO_UNIT_VARIANT(UpdatePayee, 27);
ZUVO_UNIT_VARIANT(DeprecateControllerBatch, 28);
ZUVO_UNIT_VARIANT(RestoreLedger, 29);
ZUVO_UNIT_VARIANT(MigrateCurrency, 30);
// The index jumps from 30 to 33, although this is entry 31 of the list counted from zero; list
// position must not be taken for the index.
ZUVO_UNIT_VARIANT(ManualSlash, 33);

/// The Staking pallet's calls, in index order.
struct Call
    : engine::Enum<Call, Bond, BondExtra, Unbond, WithdrawUnbonded, Validate, Nominate, Chill, SetPayee, SetController,
                   SetValidatorCount, IncreaseValidatorCount, ScaleValidatorCount, ForceNoEras, ForceNewEra,
                   SetInvulnerables, ForceUnstake, ForceNewEraAlways, CancelDeferredSlash, PayoutStakers, Rebond,
                   ReapStash, Kick, SetStakingConfigs, ChillOther, ForceApplyMinCommission, SetMinCommission,
                   PayoutStakersByPage, UpdatePayee, DeprecateControllerBatch, RestoreLedger, MigrateCurrency,
                   ManualSlash> {
    ZUVO_CALL_ENUM(Call)
};
ZUVO_CODEC(Call);

} // namespace zuvo::generated::types::pallet_staking::pallet::pallet::call
