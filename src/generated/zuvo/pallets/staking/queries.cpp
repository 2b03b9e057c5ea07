/*
 * Looks up staking records by account, and the active era under a fixed key, leaving absent
 * entries as none instead of a default.
 */
#include "generated/zuvo/pallets/staking/queries.h"

namespace zuvo::generated::pallets::staking {
using ::zuvo::generated::zuvo::readStorage;

// The key is built from id before the task is returned, so no coroutine frame of this function
// holds the reference.
QCoro::Task<std::optional<Queries::StakingLedger>> Queries::ledger(const AccountId32& id,
                                                                   std::optional<BlockHash> at) const {
    return readStorage<StakingLedger>(_state, kLedger.key(id), at);
}

QCoro::Task<std::optional<Queries::Nominations>> Queries::nominators(const AccountId32& id,
                                                                     std::optional<BlockHash> at) const {
    return readStorage<Nominations>(_state, kNominators.key(id), at);
}

QCoro::Task<std::optional<Queries::ActiveEraInfo>> Queries::activeEra(std::optional<BlockHash> at) const {
    return readStorage<ActiveEraInfo>(_state, kActiveEra.key(), at);
}

} // namespace zuvo::generated::pallets::staking
