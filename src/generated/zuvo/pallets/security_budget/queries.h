#pragma once

#include "generated/zuvo/types/pallet_security_budget/pallet/era_budget/era_budget.h"
#include "generated/zuvo/types/sp_core/crypto/account_id32/account_id32.h"
#include "generated/zuvo/types/tuples/tuple2.h"
#include "generated/zuvo/zuvo/storage.h"

#include <QCoroTask>

#include <optional>

namespace zuvo::generated::pallets::security_budget {

/// The SecurityBudget storage the wallet reads. EligibleValidatorPoints and ClaimedPages have no
/// getter: the reward-page reader lists their keys below an era's map prefix.
class Queries {
public:
    using AccountId32 = types::sp_core::crypto::account_id32::AccountId32;
    using EraBudget = types::pallet_security_budget::pallet::era_budget::EraBudget;
    /// The second key of ClaimedPages: the validator and the page.
    using ValidatorPage = types::tuples::Tuple2<AccountId32, uint32_t>;
    using BlockHash = ::zuvo::generated::zuvo::BlockHash;
    using Hasher = ::zuvo::generated::zuvo::StorageHasher;
    template <class V>
    using Value = ::zuvo::generated::zuvo::StorageValue<V>;
    template <class K, class V>
    using Map = ::zuvo::generated::zuvo::StorageMap<K, V>;
    template <class K1, class K2, class V>
    using DoubleMap = ::zuvo::generated::zuvo::StorageDoubleMap<K1, K2, V>;

    static constexpr Value<bool> kActive{"SecurityBudget", "Active"};
    static constexpr Value<uint32_t> kFirstEligibleEra{"SecurityBudget", "FirstEligibleEra"};
    static constexpr Map<uint32_t, EraBudget> kEraBudgets{"SecurityBudget", "EraBudgets", Hasher::twox64Concat};
    static constexpr DoubleMap<uint32_t, AccountId32, uint32_t> kEligibleValidatorPoints{
        "SecurityBudget", "EligibleValidatorPoints", Hasher::twox64Concat, Hasher::twox64Concat};
    static constexpr Map<uint32_t, engine::U128> kEraLiability{"SecurityBudget", "EraLiability", Hasher::twox64Concat};
    static constexpr DoubleMap<uint32_t, ValidatorPage, engine::Empty> kClaimedPages{
        "SecurityBudget", "ClaimedPages", Hasher::twox64Concat, Hasher::twox64Concat};
    static constexpr Map<uint32_t, engine::Empty> kExpiredEras{"SecurityBudget", "ExpiredEras", Hasher::twox64Concat};
    static constexpr Value<bool> kAllocationPaused{"SecurityBudget", "AllocationPaused"};

    explicit Queries(::zuvo::generated::zuvo::StateRpc state) : _state(std::move(state)) {}

    /// false when absent.
    QCoro::Task<bool> active(std::optional<BlockHash> at = std::nullopt) const;
    QCoro::Task<std::optional<uint32_t>> firstEligibleEra(std::optional<BlockHash> at = std::nullopt) const;
    QCoro::Task<std::optional<EraBudget>> eraBudgets(uint32_t era, std::optional<BlockHash> at = std::nullopt) const;
    /// 0 when absent.
    QCoro::Task<engine::BigInt> eraLiability(uint32_t era, std::optional<BlockHash> at = std::nullopt) const;
    /// The empty value when the era has an entry (it expired), none when it has not.
    QCoro::Task<std::optional<engine::Empty>> expiredEras(uint32_t era, std::optional<BlockHash> at = std::nullopt) const;
    /// false when absent.
    QCoro::Task<bool> allocationPaused(std::optional<BlockHash> at = std::nullopt) const;

private:
    ::zuvo::generated::zuvo::StateRpc _state;
};

} // namespace zuvo::generated::pallets::security_budget
