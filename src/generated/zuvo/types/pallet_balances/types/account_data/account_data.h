#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_balances::types::account_data {

/// An account's balances in base units and its flags. 64 bytes.
struct AccountData {
    engine::U128 free;
    engine::U128 reserved;
    engine::U128 frozen;
    engine::U128 flags;
    ZUVO_STRUCT(AccountData)
};
ZUVO_FIELDS(AccountData, free, reserved, frozen, flags);
ZUVO_CODEC(AccountData);

} // namespace zuvo::generated::types::pallet_balances::types::account_data
