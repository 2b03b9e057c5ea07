#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::frame_support::traits::tokens::misc::balance_status {

/// Where repatriated funds land: the free or the reserved balance.
ZUVO_C_LIKE_ENUM(BalanceStatus, free, reserved);
ZUVO_CODEC(BalanceStatus);

} // namespace zuvo::generated::types::frame_support::traits::tokens::misc::balance_status
