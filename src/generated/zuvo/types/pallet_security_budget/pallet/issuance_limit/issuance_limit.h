#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_security_budget::pallet::issuance_limit {

/// Which limit bounded an era's issuance target (`none` is an ordinary value).
ZUVO_C_LIKE_ENUM(IssuanceLimit, none, annualCeiling, lifetimeAllowance, annualCeilingAndLifetimeAllowance, lifetimeRewardBudget,
                 multiple);
ZUVO_CODEC(IssuanceLimit);

} // namespace zuvo::generated::types::pallet_security_budget::pallet::issuance_limit
