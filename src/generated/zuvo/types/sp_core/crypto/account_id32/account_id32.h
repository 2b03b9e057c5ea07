#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::sp_core::crypto::account_id32 {

/// A chain account id: exactly 32 bytes (shown to the user as SS58 text elsewhere).
using AccountId32 = engine::FixedBytes<32>;
ZUVO_CODEC(AccountId32);

} // namespace zuvo::generated::types::sp_core::crypto::account_id32
