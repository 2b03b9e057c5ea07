/*
 * Expands the codec body for ItemDetails, including its nested approvals and deposit.
 */
#include "generated/zuvo/types/pallet_nfts/types/item_details/item_details.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::pallet_nfts::types::item_details {

ZUVO_DEFINE_CODEC(ItemDetails);

} // namespace zuvo::generated::types::pallet_nfts::types::item_details
