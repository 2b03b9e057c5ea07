#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_security_budget::pallet::era_skip_reason {

/// Why an era's rewards were skipped.
ZUVO_C_LIKE_ENUM(EraSkipReason, noRewardPoints, noEligibleValidators, noFundedBudget, lifetimeRewardBudgetExhausted);
ZUVO_CODEC(EraSkipReason);

} // namespace zuvo::generated::types::pallet_security_budget::pallet::era_skip_reason
