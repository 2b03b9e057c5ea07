/*
 * Turns staking amounts and targets into Staking runtime calls, moving the values in and leaving
 * balances and limits to the chain.
 */
#include "generated/zuvo/pallets/staking/txs.h"

namespace zuvo::generated::pallets::staking {

namespace call = types::pallet_staking::pallet::pallet::call;
namespace reward_destination = types::pallet_staking::reward_destination;
namespace runtime_call = types::zuvo_runtime::runtime_call;

// The payee is filled in here and is not a parameter; bondExtra carries none, so it cannot change
// the payee.
Txs::RuntimeCall Txs::bond(engine::BigInt value) const {
    return runtime_call::Staking{call::Bond{std::move(value), reward_destination::kStaked}};
}

Txs::RuntimeCall Txs::bondExtra(engine::BigInt maxAdditional) const {
    return runtime_call::Staking{call::BondExtra{std::move(maxAdditional)}};
}

Txs::RuntimeCall Txs::unbond(engine::BigInt value) const {
    return runtime_call::Staking{call::Unbond{std::move(value)}};
}

Txs::RuntimeCall Txs::nominate(std::vector<MultiAddress> targets) const {
    return runtime_call::Staking{call::Nominate{std::move(targets)}};
}

} // namespace zuvo::generated::pallets::staking
