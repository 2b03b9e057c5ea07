/*
 * Expands the codec body for AccountData, pairing with the codec declaration in its header.
 */
#include "generated/zuvo/types/pallet_balances/types/account_data/account_data.h"

#include "generated/zuvo/engine/define.h"

namespace zuvo::generated::types::pallet_balances::types::account_data {

ZUVO_DEFINE_CODEC(AccountData);

} // namespace zuvo::generated::types::pallet_balances::types::account_data
