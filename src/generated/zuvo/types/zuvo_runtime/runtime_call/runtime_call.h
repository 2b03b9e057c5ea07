#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/pallet_balances/pallet/call/call.h"
#include "generated/zuvo/types/pallet_nfts/pallet/call/call.h"
#include "generated/zuvo/types/pallet_security_budget/pallet/call/call.h"
#include "generated/zuvo/types/pallet_staking/pallet/pallet/call/call.h"

namespace zuvo::generated::types::zuvo_runtime::runtime_call {

// The variant index is the pallet index. Pallets whose calls are not modelled here have their
// variant, index and JSON key only.
ZUVO_UNIT_VARIANT(System, 0);
ZUVO_UNIT_VARIANT(Timestamp, 1);

struct Balances {
    pallet_balances::pallet::call::Call value0;
    ZUVO_VARIANT(Balances, 2)
};
ZUVO_FIELDS(Balances, value0);

ZUVO_UNIT_VARIANT(Sudo, 4);

struct Staking {
    pallet_staking::pallet::pallet::call::Call value0;
    ZUVO_VARIANT(Staking, 10)
};
ZUVO_FIELDS(Staking, value0);

ZUVO_UNIT_VARIANT(Session, 5);
ZUVO_UNIT_VARIANT(Babe, 7);
ZUVO_UNIT_VARIANT(Grandpa, 8);
ZUVO_UNIT_VARIANT(Vesting, 11);
ZUVO_UNIT_VARIANT(AiPredictions, 12);
ZUVO_UNIT_VARIANT(RewardReserve, 13);
ZUVO_UNIT_VARIANT(Multisig, 14);
ZUVO_UNIT_VARIANT(Proxy, 15);
ZUVO_UNIT_VARIANT(Assets, 16);

struct Nfts {
    pallet_nfts::pallet::call::Call value0;
    ZUVO_VARIANT(Nfts, 17)
};
ZUVO_FIELDS(Nfts, value0);

ZUVO_UNIT_VARIANT(ZuvoWorlds, 18);

struct SecurityBudget {
    pallet_security_budget::pallet::call::Call value0;
    ZUVO_VARIANT(SecurityBudget, 20)
};
ZUVO_FIELDS(SecurityBudget, value0);

ZUVO_UNIT_VARIANT(FounderCustody, 22);
ZUVO_UNIT_VARIANT(Amm, 24);
ZUVO_UNIT_VARIANT(EquivocationPenalties, 26);
ZUVO_UNIT_VARIANT(ZuvoNelkAssetAllocator, 27);

/// A call of the runtime: the pallet index, then the pallet's call. `encode()` gives the bytes
/// that are signed and submitted.
struct RuntimeCall
    : engine::Enum<RuntimeCall, System, Timestamp, Balances, Sudo, Staking, Session, Babe, Grandpa, Vesting,
                   AiPredictions, RewardReserve, Multisig, Proxy, Assets, Nfts, ZuvoWorlds, SecurityBudget,
                   FounderCustody, Amm, EquivocationPenalties, ZuvoNelkAssetAllocator> {
    ZUVO_ENUM(RuntimeCall)
};
ZUVO_CODEC(RuntimeCall);

} // namespace zuvo::generated::types::zuvo_runtime::runtime_call
