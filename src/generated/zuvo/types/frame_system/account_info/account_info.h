/*
 * Declares the account record and its codec; the four counters take 4 × 4 = 16 of its 80 bytes and
 * data the other 64.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/pallet_balances/types/account_data/account_data.h"

namespace zuvo::generated::types::frame_system::account_info {

/// An account's counters and balances (System.Account). 80 bytes.
struct AccountInfo {
    uint32_t nonce;
    uint32_t consumers;
    uint32_t providers;
    uint32_t sufficients;
    pallet_balances::types::account_data::AccountData data;
    ZUVO_STRUCT(AccountInfo)
};
// SCALE writes no field names, so this order must be the chain's.
ZUVO_FIELDS(AccountInfo, nonce, consumers, providers, sufficients, data);
ZUVO_CODEC(AccountInfo);

} // namespace zuvo::generated::types::frame_system::account_info
