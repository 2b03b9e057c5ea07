/*
 * Expands the codec body for ItemMetadataDeposit, whose size depends on whether account is set.
 */
#include "generated/zuvo/types/pallet_nfts/types/item_metadata_deposit/item_metadata_deposit.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::pallet_nfts::types::item_metadata_deposit {

ZUVO_DEFINE_CODEC(ItemMetadataDeposit);

} // namespace zuvo::generated::types::pallet_nfts::types::item_metadata_deposit
