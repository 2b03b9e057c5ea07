/*
 * Models the Balances pallet's calls so that a transfer can be encoded in full and the others can
 * be identified. A call is its index byte followed by its arguments. The indices skip 1 and 7, so
 * the number beside each name counts, not its place in Call.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/sp_runtime/multiaddress/multi_address/multi_address.h"

namespace zuvo::generated::types::pallet_balances::pallet::call {

struct TransferAllowDeath {
    sp_runtime::multiaddress::multi_address::MultiAddress dest;
    // Compact takes fewer bytes for small values: 100 becomes 100 * 4 + 1 = 401, the two bytes 91
    // 01 in hex. A fixed 16-byte amount here would not match the call's encoding.
    engine::Compact value;
    ZUVO_VARIANT(TransferAllowDeath, 0)
};
ZUVO_FIELDS(TransferAllowDeath, dest, value);

// Calls the wallet never builds: index and name only, their arguments are not modelled.
ZUVO_UNIT_VARIANT(ForceTransfer, 2);
ZUVO_UNIT_VARIANT(TransferKeepAlive, 3);
ZUVO_UNIT_VARIANT(TransferAll, 4);
ZUVO_UNIT_VARIANT(ForceUnreserve, 5);
ZUVO_UNIT_VARIANT(UpgradeAccounts, 6);
// Index 8 although it is the seventh entry in Call; numbering by position would give 6, which is
// UpgradeAccounts.
ZUVO_UNIT_VARIANT(ForceSetBalance, 8);
ZUVO_UNIT_VARIANT(ForceAdjustTotalIssuance, 9);
ZUVO_UNIT_VARIANT(Burn, 10);

/// The Balances pallet's calls.
struct Call : engine::Enum<Call, TransferAllowDeath, ForceTransfer, TransferKeepAlive, TransferAll, ForceUnreserve,
                           UpgradeAccounts, ForceSetBalance, ForceAdjustTotalIssuance, Burn> {
    ZUVO_CALL_ENUM(Call)
};
ZUVO_CODEC(Call);

} // namespace zuvo::generated::types::pallet_balances::pallet::call
