#pragma once

#include "generated/zuvo/types/zuvo_runtime/runtime_call/runtime_call.h"

namespace zuvo::generated::pallets::balances {

/// Builders of the Balances calls the wallet sends; each returns the finished runtime call.
class Txs {
public:
    using RuntimeCall = types::zuvo_runtime::runtime_call::RuntimeCall;
    using MultiAddress = types::sp_runtime::multiaddress::multi_address::MultiAddress;

    RuntimeCall transferAllowDeath(MultiAddress dest, engine::BigInt value) const;
};

} // namespace zuvo::generated::pallets::balances
