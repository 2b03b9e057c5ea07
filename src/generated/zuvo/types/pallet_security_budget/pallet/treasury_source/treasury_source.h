#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_security_budget::pallet::treasury_source {

/// What flowed into the treasury.
ZUVO_C_LIKE_ENUM(TreasurySource, newIssuance, normalFee, receivableTip, failedAuthorTip);
ZUVO_CODEC(TreasurySource);

} // namespace zuvo::generated::types::pallet_security_budget::pallet::treasury_source
