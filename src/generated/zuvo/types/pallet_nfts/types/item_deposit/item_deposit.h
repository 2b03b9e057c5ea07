#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_nfts::types::item_deposit {

/// The deposit held for an item. 48 bytes.
struct ItemDeposit {
    engine::FixedBytes<32> account;
    engine::U128 amount;
    ZUVO_STRUCT(ItemDeposit)
};
ZUVO_FIELDS(ItemDeposit, account, amount);
ZUVO_CODEC(ItemDeposit);

} // namespace zuvo::generated::types::pallet_nfts::types::item_deposit
