#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_staking::forcing {

/// Whether and how a new staking era is forced.
ZUVO_C_LIKE_ENUM(Forcing, notForcing, forceNew, forceNone, forceAlways);
ZUVO_CODEC(Forcing);

} // namespace zuvo::generated::types::pallet_staking::forcing
