#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_proxy::deposit_kind {

/// What a poked proxy deposit was held for.
ZUVO_C_LIKE_ENUM(DepositKind, proxies, announcements);
ZUVO_CODEC(DepositKind);

} // namespace zuvo::generated::types::pallet_proxy::deposit_kind
