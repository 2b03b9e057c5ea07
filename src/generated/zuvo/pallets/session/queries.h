#pragma once

#include "generated/zuvo/types/sp_core/crypto/account_id32/account_id32.h"
#include "generated/zuvo/zuvo/storage.h"

#include <QCoroTask>

#include <optional>
#include <vector>

namespace zuvo::generated::pallets::session {

/// The Session storage the wallet reads.
class Queries {
public:
    using AccountId32 = types::sp_core::crypto::account_id32::AccountId32;
    using BlockHash = ::zuvo::generated::zuvo::BlockHash;

    static constexpr ::zuvo::generated::zuvo::StorageValue<std::vector<AccountId32>> kValidators{"Session", "Validators"};

    explicit Queries(::zuvo::generated::zuvo::StateRpc state) : _state(std::move(state)) {}

    /// The session's validators in stored order; an empty list when absent.
    QCoro::Task<std::vector<AccountId32>> validators(std::optional<BlockHash> at = std::nullopt) const;

private:
    ::zuvo::generated::zuvo::StateRpc _state;
};

} // namespace zuvo::generated::pallets::session
