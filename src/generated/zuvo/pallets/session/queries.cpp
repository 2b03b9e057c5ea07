/*
 * Reads the whole validator list as one value under a fixed key, handing back the reader's task
 * unwrapped.
 */
#include "generated/zuvo/pallets/session/queries.h"

namespace zuvo::generated::pallets::session {

QCoro::Task<std::vector<Queries::AccountId32>> Queries::validators(std::optional<BlockHash> at) const {
    return ::zuvo::generated::zuvo::readStorageOr<std::vector<AccountId32>>(_state, kValidators.key(), at, {});
}

} // namespace zuvo::generated::pallets::session
