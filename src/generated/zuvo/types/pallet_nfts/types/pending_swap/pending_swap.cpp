/*
 * Expands the codec body for PendingSwap, including its two optional fields.
 */
#include "generated/zuvo/types/pallet_nfts/types/pending_swap/pending_swap.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::pallet_nfts::types::pending_swap {

ZUVO_DEFINE_CODEC(PendingSwap);

} // namespace zuvo::generated::types::pallet_nfts::types::pending_swap
