#pragma once

#include "generated/zuvo/types/frame_system/account_info/account_info.h"
#include "generated/zuvo/types/frame_system/event_record/event_record.h"
#include "generated/zuvo/types/primitive_types/h256/h256.h"
#include "generated/zuvo/types/sp_core/crypto/account_id32/account_id32.h"
#include "generated/zuvo/zuvo/storage.h"

#include <QCoroTask>

#include <optional>

namespace zuvo::generated::pallets::system {

/// The System storage the wallet reads.
class Queries {
public:
    using AccountId32 = types::sp_core::crypto::account_id32::AccountId32;
    using AccountInfo = types::frame_system::account_info::AccountInfo;
    using H256 = types::primitive_types::h256::H256;
    using EventRecords = types::frame_system::event_record::EventRecords;
    using BlockHash = ::zuvo::generated::zuvo::BlockHash;
    using Hasher = ::zuvo::generated::zuvo::StorageHasher;

    static constexpr ::zuvo::generated::zuvo::StorageMap<AccountId32, AccountInfo> kAccount{"System", "Account",
                                                                                            Hasher::blake2_128Concat};
    static constexpr ::zuvo::generated::zuvo::StorageMap<uint32_t, H256> kBlockHash{"System", "BlockHash",
                                                                                    Hasher::twox64Concat};
    static constexpr ::zuvo::generated::zuvo::StorageValue<uint32_t> kNumber{"System", "Number"};
    static constexpr ::zuvo::generated::zuvo::StorageValue<EventRecords> kEvents{"System", "Events"};

    explicit Queries(::zuvo::generated::zuvo::StateRpc state) : _state(std::move(state)) {}

    /// An account the node does not know reads as the zero account with flags 2^127.
    QCoro::Task<AccountInfo> account(const AccountId32& accountId, std::optional<BlockHash> at = std::nullopt) const;
    /// A block the node does not keep reads as 32 zero bytes.
    QCoro::Task<H256> blockHash(uint32_t blockNumber, std::optional<BlockHash> at = std::nullopt) const;
    /// 0 when absent.
    QCoro::Task<uint32_t> number(std::optional<BlockHash> at = std::nullopt) const;
    /// The block's event records; an empty list when absent. One record that does not decode
    /// fails the read.
    QCoro::Task<EventRecords> events(std::optional<BlockHash> at = std::nullopt) const;

    /// The value an account without an entry has.
    static AccountInfo zeroAccountInfo();

private:
    ::zuvo::generated::zuvo::StateRpc _state;
};

} // namespace zuvo::generated::pallets::system
