/*
 * Maps Staking storage to typed keys and offers getters for the ledger, the nominations and the
 * active era. The first two are keyed by account, while the active era has a single fixed key. The
 * three era maps are only described here, with the era as first key and the validator as second.
 * One state reader, moved in by the constructor, serves all the getters.
 */
#pragma once

#include "generated/zuvo/types/pallet_staking/active_era_info/active_era_info.h"
#include "generated/zuvo/types/pallet_staking/nominations/nominations.h"
#include "generated/zuvo/types/pallet_staking/staking_ledger/staking_ledger.h"
#include "generated/zuvo/types/pallet_staking/validator_prefs/validator_prefs.h"
#include "generated/zuvo/types/sp_core/crypto/account_id32/account_id32.h"
#include "generated/zuvo/types/sp_staking/exposure/exposure.h"
#include "generated/zuvo/types/sp_staking/paged_exposure_metadata/paged_exposure_metadata.h"
#include "generated/zuvo/zuvo/storage.h"

#include <QCoroTask>

#include <optional>

namespace zuvo::generated::pallets::staking {

/// The Staking storage the wallet reads. The era maps have no getter: the reward-page reader
/// lists their keys below a map prefix and decodes the values itself.
class Queries {
public:
    using AccountId32 = types::sp_core::crypto::account_id32::AccountId32;
    using StakingLedger = types::pallet_staking::staking_ledger::StakingLedger;
    using Nominations = types::pallet_staking::nominations::Nominations;
    using ActiveEraInfo = types::pallet_staking::active_era_info::ActiveEraInfo;
    using PagedExposureMetadata = types::sp_staking::paged_exposure_metadata::PagedExposureMetadata;
    using Exposure = types::sp_staking::exposure::Exposure;
    using ValidatorPrefs = types::pallet_staking::validator_prefs::ValidatorPrefs;
    using BlockHash = ::zuvo::generated::zuvo::BlockHash;
    using Hasher = ::zuvo::generated::zuvo::StorageHasher;
    template <class K, class V>
    using Map = ::zuvo::generated::zuvo::StorageMap<K, V>;
    template <class K1, class K2, class V>
    using DoubleMap = ::zuvo::generated::zuvo::StorageDoubleMap<K1, K2, V>;

    // The hasher is part of the key and differs from that of kNominators; with the wrong one the
    // lookup misses the entry. In Substrate's layout the id takes 16 + 32 bytes here and 8 + 32
    // there.
    static constexpr Map<AccountId32, StakingLedger> kLedger{"Staking", "Ledger", Hasher::blake2_128Concat};
    static constexpr Map<AccountId32, Nominations> kNominators{"Staking", "Nominators", Hasher::twox64Concat};
    static constexpr ::zuvo::generated::zuvo::StorageValue<ActiveEraInfo> kActiveEra{"Staking", "ActiveEra"};
    // With the era first, all validators of one era share a prefix: 32 bytes of name hashes plus 8
    // + 4 for the era, 44 in all. The validator adds 8 + 32, so the last 32 bytes of the 84-byte
    // key are the account id itself.
    static constexpr DoubleMap<uint32_t, AccountId32, PagedExposureMetadata> kErasStakersOverview{
        "Staking", "ErasStakersOverview", Hasher::twox64Concat, Hasher::twox64Concat};
    // Differs from the overview map's keys only in the entry name, so the same era and validator
    // address matching entries in all three maps.
    static constexpr DoubleMap<uint32_t, AccountId32, Exposure> kErasStakersClipped{
        "Staking", "ErasStakersClipped", Hasher::twox64Concat, Hasher::twox64Concat};
    static constexpr DoubleMap<uint32_t, AccountId32, ValidatorPrefs> kErasValidatorPrefs{
        "Staking", "ErasValidatorPrefs", Hasher::twox64Concat, Hasher::twox64Concat};

    explicit Queries(::zuvo::generated::zuvo::StateRpc state) : _state(std::move(state)) {}

    // none means that the account has no ledger entry, which is not the same as a ledger holding
    // zero.
    QCoro::Task<std::optional<StakingLedger>> ledger(const AccountId32& id, std::optional<BlockHash> at = std::nullopt) const;
    QCoro::Task<std::optional<Nominations>> nominators(const AccountId32& id,
                                                       std::optional<BlockHash> at = std::nullopt) const;
    QCoro::Task<std::optional<ActiveEraInfo>> activeEra(std::optional<BlockHash> at = std::nullopt) const;

private:
    ::zuvo::generated::zuvo::StateRpc _state;
};

} // namespace zuvo::generated::pallets::staking
