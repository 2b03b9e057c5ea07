/*
 * Expands the codec body for ItemDeposit, which ItemDetails embeds as its last field.
 */
#include "generated/zuvo/types/pallet_nfts/types/item_deposit/item_deposit.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::pallet_nfts::types::item_deposit {

ZUVO_DEFINE_CODEC(ItemDeposit);

} // namespace zuvo::generated::types::pallet_nfts::types::item_deposit
