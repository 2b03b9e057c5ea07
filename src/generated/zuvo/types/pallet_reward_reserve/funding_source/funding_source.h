#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_reward_reserve::funding_source {

/// Where money paid into the reward pot came from.
ZUVO_C_LIKE_ENUM(FundingSource, reserveTransfer, transactionFee);
ZUVO_CODEC(FundingSource);

} // namespace zuvo::generated::types::pallet_reward_reserve::funding_source
