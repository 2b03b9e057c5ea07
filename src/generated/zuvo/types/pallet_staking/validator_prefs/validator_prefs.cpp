/*
 * Defines the struct codec for validator preferences, a compact commission followed by a one-byte
 * flag.
 */
#include "generated/zuvo/types/pallet_staking/validator_prefs/validator_prefs.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::pallet_staking::validator_prefs {

ZUVO_DEFINE_CODEC(ValidatorPrefs);

} // namespace zuvo::generated::types::pallet_staking::validator_prefs
