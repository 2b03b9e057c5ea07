#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_staking::validator_prefs {

/// A validator's commission and whether it blocks nominations.
struct ValidatorPrefs {
    engine::Compact commission;
    bool blocked;
    ZUVO_STRUCT(ValidatorPrefs)
};
ZUVO_FIELDS(ValidatorPrefs, commission, blocked);
ZUVO_CODEC(ValidatorPrefs);

} // namespace zuvo::generated::types::pallet_staking::validator_prefs
