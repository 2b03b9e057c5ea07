/*
 * Reads SecurityBudget storage and settles what an absent entry means. The two flags and the
 * liability go through readStorageOr with false or 0, while the first era, the budgets and the
 * expiry marks go through readStorage and stay optional, so callers can tell absent from zero.
 */
#include "generated/zuvo/pallets/security_budget/queries.h"

namespace zuvo::generated::pallets::security_budget {
using ::zuvo::generated::zuvo::readStorage;
using ::zuvo::generated::zuvo::readStorageOr;

namespace {
// Taking the task by value keeps it in the coroutine frame until the read is done; a reference
// would dangle, since eraLiability passes a temporary and returns without waiting.
QCoro::Task<engine::BigInt> _asBigInt(QCoro::Task<engine::U128> read) {
    const engine::U128 value = co_await std::move(read);
    co_return value.value;
}
} // namespace

QCoro::Task<bool> Queries::active(std::optional<BlockHash> at) const {
    return readStorageOr<bool>(_state, kActive.key(), at, false);
}

QCoro::Task<std::optional<uint32_t>> Queries::firstEligibleEra(std::optional<BlockHash> at) const {
    return readStorage<uint32_t>(_state, kFirstEligibleEra.key(), at);
}

QCoro::Task<std::optional<Queries::EraBudget>> Queries::eraBudgets(uint32_t era, std::optional<BlockHash> at) const {
    return readStorage<EraBudget>(_state, kEraBudgets.key(era), at);
}

QCoro::Task<engine::BigInt> Queries::eraLiability(uint32_t era, std::optional<BlockHash> at) const {
    return _asBigInt(readStorageOr<engine::U128>(_state, kEraLiability.key(era), at, engine::U128(0)));
}

QCoro::Task<std::optional<engine::Empty>> Queries::expiredEras(uint32_t era, std::optional<BlockHash> at) const {
    return readStorage<engine::Empty>(_state, kExpiredEras.key(era), at);
}

QCoro::Task<bool> Queries::allocationPaused(std::optional<BlockHash> at) const {
    return readStorageOr<bool>(_state, kAllocationPaused.key(), at, false);
}

} // namespace zuvo::generated::pallets::security_budget
