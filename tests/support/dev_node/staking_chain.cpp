#include "support/dev_node/staking_chain.h"

#include "generated/zuvo/pallets/session/queries.h"
#include "generated/zuvo/pallets/staking/queries.h"
#include "generated/zuvo/pallets/system/queries.h"
#include "platform/crypto/crypto.h"
#include "platform/hex/hex.h"
#include "platform/keys/ss58.h"
#include "support/dev_node/funded_chain.h"

#include <algorithm>

namespace zuvo::testing {
namespace hex = platform::hex;
namespace ss58 = platform::keys::ss58;
namespace engine = generated::engine;
namespace runtime_call = generated::types::zuvo_runtime::runtime_call;
namespace staking_call = generated::types::pallet_staking::pallet::pallet::call;
namespace multi_address = generated::types::sp_runtime::multiaddress::multi_address;
namespace account_info = generated::types::frame_system::account_info;
using AccountId32 = generated::types::sp_core::crypto::account_id32::AccountId32;
using SessionQueries = generated::pallets::session::Queries;
using StakingQueries = generated::pallets::staking::Queries;
using UnlockChunk = generated::types::pallet_staking::unlock_chunk::UnlockChunk;

namespace {

/// Unbonded funds become free this many eras after the (here always first) era.
constexpr uint32_t kBondingDuration = 28;

AccountId32 _idOf(const std::string& address) {
    return AccountId32(ss58::decode(address).publicKey);
}

std::string _ledgerKey(const AccountId32& id) {
    return hex::encode(StakingQueries::kLedger.key(id));
}

std::string _nominatorsKey(const AccountId32& id) {
    return hex::encode(StakingQueries::kNominators.key(id));
}

template <class T>
std::optional<T> _read(TestNode& node, const std::string& key) {
    const auto found = node.bestState().find(key);
    if (found == node.bestState().end()) return std::nullopt;
    return engine::Codec<T>{}.decode(hex::decode(found->second));
}

template <class T>
void _write(TestNode& node, const std::string& key, const T& value) {
    node.setStorage(key, hex::encode(engine::Codec<T>{}.encode(value)));
}

/// The bonded total is frozen in the account's balance, as the staking lock does.
void _freeze(TestNode& node, const AccountId32& id, const BigInt& total) {
    const std::string key = hex::encode(generated::pallets::system::Queries::kAccount.key(id));
    auto info = _read<account_info::AccountInfo>(node, key);
    if (!info) return;
    info->data.frozen = total;
    _write(node, key, *info);
}

BigInt _free(TestNode& node, const AccountId32& id) {
    const std::string key = hex::encode(generated::pallets::system::Queries::kAccount.key(id));
    const auto info = _read<account_info::AccountInfo>(node, key);
    return info ? BigInt(info->data.free.value) : BigInt(0);
}

void _putLedger(TestNode& node, const AccountId32& id, const StakingLedger& ledger) {
    _write(node, _ledgerKey(id), ledger);
    _freeze(node, id, ledger.total.value);
}

} // namespace

std::string validatorsStorageKey() {
    return hex::encode(SessionQueries::kValidators.key());
}

std::string ledgerStorageKey(const std::string& controller) {
    return _ledgerKey(_idOf(controller));
}

std::string nominatorsStorageKey(const std::string& stash) {
    return _nominatorsKey(_idOf(stash));
}

std::vector<std::string> testValidatorAddresses(size_t count) {
    std::vector<std::string> out;
    for (size_t i = 1; i <= count; ++i) {
        const std::string seed = "zuvo-test-validator:" + std::to_string(i);
        out.push_back(ss58::encode(platform::crypto::blake2b256(platform::crypto::bytesOf(seed))));
    }
    return out;
}

void setValidators(TestNode& node, const std::vector<std::string>& addresses) {
    std::vector<AccountId32> ids;
    for (const auto& address : addresses) ids.push_back(_idOf(address));
    _write(node, validatorsStorageKey(), ids);
}

StakingLedger makeLedger(const std::string& stash, const BigInt& active, const BigInt& unlocking) {
    StakingLedger ledger{};
    ledger.stash = _idOf(stash);
    ledger.active = active;
    ledger.total = BigInt(active + unlocking);
    if (unlocking > 0) ledger.unlocking.push_back(UnlockChunk{unlocking, kBondingDuration});
    return ledger;
}

void setLedger(TestNode& node, const std::string& controller, const StakingLedger& ledger) {
    _write(node, ledgerStorageKey(controller), ledger);
}

std::optional<StakingLedger> ledgerOf(TestNode& node, const std::string& controller) {
    return _read<StakingLedger>(node, ledgerStorageKey(controller));
}

void setNominations(TestNode& node, const std::string& stash, const std::vector<std::string>& targets) {
    Nominations nominations{};
    for (const auto& target : targets) nominations.targets.push_back(_idOf(target));
    _write(node, nominatorsStorageKey(stash), nominations);
}

std::optional<std::vector<std::string>> nominationsOf(TestNode& node, const std::string& stash) {
    const auto nominations = _read<Nominations>(node, nominatorsStorageKey(stash));
    if (!nominations) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& target : nominations->targets) {
        std::array<uint8_t, 32> key{};
        std::copy(target.bytes.begin(), target.bytes.end(), key.begin());
        out.push_back(ss58::encode(key));
    }
    return out;
}

bool settleStakingCall(TestNode& node, const std::array<uint8_t, 32>& signer, const runtime_call::RuntimeCall& call) {
    const auto* staking = call.getIf<runtime_call::Staking>();
    if (staking == nullptr) return false;
    const AccountId32 id(signer);
    std::optional<StakingLedger> ledger = _read<StakingLedger>(node, _ledgerKey(id));
    const BigInt unbonded = std::max(BigInt(0), _free(node, id) - (ledger ? BigInt(ledger->total.value) : BigInt(0)));

    if (const auto* bond = staking->value0.getIf<staking_call::Bond>()) {
        // A second bond fails in its block (already bonded).
        if (ledger) return true;
        const BigInt value = std::min(BigInt(bond->value.value), unbonded);
        if (value <= 0) return true;
        StakingLedger fresh{};
        fresh.stash = id;
        fresh.total = value;
        fresh.active = value;
        _putLedger(node, id, fresh);
        return true;
    }
    if (const auto* extra = staking->value0.getIf<staking_call::BondExtra>()) {
        if (!ledger) return true;
        const BigInt value = std::min(BigInt(extra->maxAdditional.value), unbonded);
        ledger->total = BigInt(BigInt(ledger->total.value) + value);
        ledger->active = BigInt(BigInt(ledger->active.value) + value);
        _putLedger(node, id, *ledger);
        return true;
    }
    if (const auto* unbond = staking->value0.getIf<staking_call::Unbond>()) {
        if (!ledger) return true;
        const BigInt value = std::min(BigInt(unbond->value.value), BigInt(ledger->active.value));
        if (value <= 0) return true;
        ledger->active = BigInt(BigInt(ledger->active.value) - value);
        ledger->unlocking.push_back(UnlockChunk{value, kBondingDuration});
        _putLedger(node, id, *ledger);
        return true;
    }
    if (const auto* nominate = staking->value0.getIf<staking_call::Nominate>()) {
        // Only a bonded controller nominates, and only Id targets are understood here.
        if (!ledger || nominate->targets.empty()) return true;
        Nominations nominations{};
        for (const auto& target : nominate->targets) {
            const auto* targetId = target.getIf<multi_address::Id>();
            if (targetId == nullptr) return true;
            nominations.targets.push_back(targetId->value0);
        }
        _write(node, _nominatorsKey(AccountId32(ledger->stash)), nominations);
        return true;
    }
    return false;
}

} // namespace zuvo::testing
