#pragma once

#include "generated/zuvo/types/zuvo_runtime/runtime_call/runtime_call.h"

namespace zuvo::generated::pallets::security_budget {

/// Builders of the SecurityBudget calls the wallet sends; each returns the finished runtime call.
class Txs {
public:
    using RuntimeCall = types::zuvo_runtime::runtime_call::RuntimeCall;

    /// `validator` is the 32-byte account id; another length is refused when the call is encoded.
    RuntimeCall claimRewardPage(uint32_t era, engine::Bytes validator, uint32_t page) const;
};

} // namespace zuvo::generated::pallets::security_budget
