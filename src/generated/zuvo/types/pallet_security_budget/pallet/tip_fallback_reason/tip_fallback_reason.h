#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_security_budget::pallet::tip_fallback_reason {

/// Why a tip could not go to the block author.
ZUVO_C_LIKE_ENUM(TipFallbackReason, missingAuthor, unreceivableAuthor);
ZUVO_CODEC(TipFallbackReason);

} // namespace zuvo::generated::types::pallet_security_budget::pallet::tip_fallback_reason
