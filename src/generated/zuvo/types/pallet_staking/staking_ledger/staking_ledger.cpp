/*
 * Defines the codec that turns a staking ledger to and from its encoded form.
 */
#include "generated/zuvo/types/pallet_staking/staking_ledger/staking_ledger.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::pallet_staking::staking_ledger {

ZUVO_DEFINE_CODEC(StakingLedger);

} // namespace zuvo::generated::types::pallet_staking::staking_ledger
