#pragma once

#include "generated/zuvo/types/zuvo_runtime/runtime_call/runtime_call.h"

#include <vector>

namespace zuvo::generated::pallets::staking {

/// Builders of the Staking calls the wallet sends; each returns the finished runtime call.
class Txs {
public:
    using RuntimeCall = types::zuvo_runtime::runtime_call::RuntimeCall;
    using MultiAddress = types::sp_runtime::multiaddress::multi_address::MultiAddress;

    /// Every bond pays its rewards to the staked balance (payee `Staked`).
    RuntimeCall bond(engine::BigInt value) const;
    RuntimeCall bondExtra(engine::BigInt maxAdditional) const;
    RuntimeCall unbond(engine::BigInt value) const;
    RuntimeCall nominate(std::vector<MultiAddress> targets) const;
};

} // namespace zuvo::generated::pallets::staking
