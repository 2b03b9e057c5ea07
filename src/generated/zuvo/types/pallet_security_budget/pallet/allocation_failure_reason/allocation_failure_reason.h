/*
 * Names the two stages at which reward allocation can fail, as an enum without payloads that the
 * pallet's AllocationPaused event embeds.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_security_budget::pallet::allocation_failure_reason {

/// Why reward allocation paused.
ZUVO_C_LIKE_ENUM(AllocationFailureReason, eraTransition, expiry);
ZUVO_CODEC(AllocationFailureReason);

} // namespace zuvo::generated::types::pallet_security_budget::pallet::allocation_failure_reason
