/*
 * Models an item's stored state, whose length grows with the number of approvals.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/pallet_nfts/types/item_deposit/item_deposit.h"
#include "generated/zuvo/types/sp_core/crypto/account_id32/account_id32.h"
#include "generated/zuvo/types/tuples/tuple2.h"

#include <optional>
#include <vector>

namespace zuvo::generated::types::pallet_nfts::types::item_details {

/// An NFT item: owner, approvals and deposit (Nfts.Item).
struct ItemDetails {
    engine::FixedBytes<32> owner;
    // A map stored as pairs of delegate and optional deadline block. One approval with a deadline
    // makes the item 32 + 1 + 37 + 48 = 118 bytes.
    std::vector<tuples::Tuple2<sp_core::crypto::account_id32::AccountId32, std::optional<uint32_t>>> approvals;
    item_deposit::ItemDeposit deposit;
    ZUVO_STRUCT(ItemDetails)
};
ZUVO_FIELDS(ItemDetails, owner, approvals, deposit);
ZUVO_CODEC(ItemDetails);

} // namespace zuvo::generated::types::pallet_nfts::types::item_details
