/*
 * Models a metadata deposit whose payer may be left out.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/sp_core/crypto/account_id32/account_id32.h"

#include <optional>

namespace zuvo::generated::types::pallet_nfts::types::item_metadata_deposit {

/// The deposit held for an item's metadata.
struct ItemMetadataDeposit {
    // Empty means that the deposit counts towards the collection owner's. The struct takes 17
    // bytes then, and 49 with an account.
    std::optional<sp_core::crypto::account_id32::AccountId32> account;
    engine::U128 amount;
    ZUVO_STRUCT(ItemMetadataDeposit)
};
ZUVO_FIELDS(ItemMetadataDeposit, account, amount);
ZUVO_CODEC(ItemMetadataDeposit);

} // namespace zuvo::generated::types::pallet_nfts::types::item_metadata_deposit
