/*
 * Models the staking payee as five alternatives, told apart by their index.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_staking::reward_destination {

ZUVO_UNIT_VARIANT(Staked, 0);
ZUVO_UNIT_VARIANT(Stash, 1);
ZUVO_UNIT_VARIANT(Controller, 2);

// The one alternative with a payload: index 3, then 32 account bytes, 33 bytes in total.
struct Account {
    engine::FixedBytes<32> value0;
    ZUVO_VARIANT(Account, 3)
};
ZUVO_FIELDS(Account, value0);

ZUVO_UNIT_VARIANT(None, 4);

/// The staking payee; the wallet bonds with `Staked` only.
struct RewardDestination : engine::Enum<RewardDestination, Staked, Stash, Controller, Account, None> {
    ZUVO_ENUM(RewardDestination)
};
ZUVO_CODEC(RewardDestination);

} // namespace zuvo::generated::types::pallet_staking::reward_destination
