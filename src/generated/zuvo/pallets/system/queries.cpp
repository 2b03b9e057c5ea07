/*
 * Reads System storage with a fallback for each entry, so callers get a plain value; an absent
 * entry and a stored default look the same to them.
 */
#include "generated/zuvo/pallets/system/queries.h"

namespace zuvo::generated::pallets::system {
using ::zuvo::generated::zuvo::readStorageOr;

Queries::AccountInfo Queries::zeroAccountInfo() {
    AccountInfo info{};
    // The shift runs on a BigInt because 2^127 does not fit a 64-bit integer; it sets the top bit
    // of the 128-bit value.
    info.data.flags = engine::U128(engine::BigInt(1) << 127);
    return info;
}

QCoro::Task<Queries::AccountInfo> Queries::account(const AccountId32& accountId, std::optional<BlockHash> at) const {
    return readStorageOr<AccountInfo>(_state, kAccount.key(accountId), at, zeroAccountInfo());
}

QCoro::Task<Queries::H256> Queries::blockHash(uint32_t blockNumber, std::optional<BlockHash> at) const {
    return readStorageOr<H256>(_state, kBlockHash.key(blockNumber), at, H256());
}

QCoro::Task<uint32_t> Queries::number(std::optional<BlockHash> at) const {
    return readStorageOr<uint32_t>(_state, kNumber.key(), at, 0u);
}

QCoro::Task<Queries::EventRecords> Queries::events(std::optional<BlockHash> at) const {
    return readStorageOr<EventRecords>(_state, kEvents.key(), at, {});
}

} // namespace zuvo::generated::pallets::system
