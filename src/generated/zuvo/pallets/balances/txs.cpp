/*
 * Wraps the destination and amount of a transfer, both moved in, in a Balances runtime call;
 * nothing is sent here.
 */
#include "generated/zuvo/pallets/balances/txs.h"

namespace zuvo::generated::pallets::balances {

namespace call = types::pallet_balances::pallet::call;
namespace runtime_call = types::zuvo_runtime::runtime_call;

Txs::RuntimeCall Txs::transferAllowDeath(MultiAddress dest, engine::BigInt value) const {
    return runtime_call::Balances{call::TransferAllowDeath{std::move(dest), std::move(value)}};
}

} // namespace zuvo::generated::pallets::balances
