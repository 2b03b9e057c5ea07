/*
 * Makes a test node act enough like a funded chain for a wallet to send transfers and staking
 * calls to it. Setting up the runtime plants metadata, code and block storage and installs a
 * validator, which then sees each submitted extrinsic. The validator compares the signer's balance
 * with the fee, runs the node's own check and, if settling is on, writes the new balances and
 * nonce back. The balance helpers read and write the same encoded account records, and a signer
 * without a record is refused, so tests fund an account before it sends.
 */
#include "support/dev_node/funded_chain.h"

#include "support/dev_node/staking_chain.h"

#include "chain/nelk/zuvo_signing_context.h"
#include "generated/zuvo/pallets/system/queries.h"
#include "generated/zuvo/types/zuvo_runtime/runtime_call/runtime_call.h"
#include "platform/crypto/crypto.h"
#include "platform/errors/errors.h"
#include "platform/hex/hex.h"
#include "platform/keys/account_key_pair.h"
#include "platform/keys/ss58.h"
#include "support/metadata/metadata_builder.h"
#include "support/node/extrinsic_check.h"

namespace zuvo::testing {
namespace hex = platform::hex;
namespace ss58 = platform::keys::ss58;
using generated::pallets::system::Queries;
namespace runtime_call = generated::types::zuvo_runtime::runtime_call;
namespace balances_call = generated::types::pallet_balances::pallet::call;
namespace multi_address = generated::types::sp_runtime::multiaddress::multi_address;
namespace account_info = generated::types::frame_system::account_info;

namespace {

const char* const kCannotPay = "Inability to pay some fees (e.g. account balance too low)";

// Builds a whole new record from the zero one. Setting a balance through it therefore also resets
// the nonce of an account that has already sent something.
Queries::AccountInfo _accountWithFree(const BigInt& free) {
    Queries::AccountInfo info = Queries::zeroAccountInfo();
    info.providers = 1;
    info.data.free = free;
    return info;
}

std::optional<Queries::AccountInfo> _readAccount(const TestNode::StorageMap& state, const std::string& key) {
    const auto found = state.find(key);
    if (found == state.end()) return std::nullopt;
    return account_info::AccountInfoCodec.decode(hex::decode(found->second));
}

void _writeAccount(TestNode& node, const std::string& key, const Queries::AccountInfo& info) {
    node.setStorage(key, hex::encode(account_info::AccountInfoCodec.encode(info)));
}

std::string _keyOf(const std::array<uint8_t, 32>& accountId) {
    return hex::encode(Queries::kAccount.key(Queries::AccountId32(accountId)));
}

/// The transfer an extrinsic carries: destination account id and value; none for any other call.
struct _Transfer {
    std::array<uint8_t, 32> dest{};
    BigInt value;
};

// Recognises just the transfer_allow_death form sent to a plain account id; other calls and
// address forms give nullopt. Decoding may throw on a call the codec cannot read, so the caller
// catches that.
std::optional<_Transfer> _transferOf(const DecodedExtrinsic& extrinsic) {
    const auto call = runtime_call::RuntimeCallCodec.decode(extrinsic.call);
    const auto* balances = call.getIf<runtime_call::Balances>();
    if (balances == nullptr) return std::nullopt;
    const auto* transfer = balances->value0.getIf<balances_call::TransferAllowDeath>();
    if (transfer == nullptr) return std::nullopt;
    const auto* id = transfer->dest.getIf<multi_address::Id>();
    if (id == nullptr) return std::nullopt;
    _Transfer out;
    std::copy(id->value0.bytes.begin(), id->value0.bytes.end(), out.dest.begin());
    out.value = transfer->value.value;
    return out;
}

/// A staking call's effect on the ledger and the nominations, once its fee is paid.
void _settleStaking(const DecodedExtrinsic& extrinsic, TestNode& node) {
    try {
        settleStakingCall(node, extrinsic.signer, runtime_call::RuntimeCallCodec.decode(extrinsic.call));
    } catch (const platform::errors::Error&) {
        // A call this node cannot read changes nothing beyond its fee.
    }
}

/// Signature, anchoring and nonce first (the node's own check); then the signer must be able to
/// pay the fee. An accepted transfer is carried out at once.
ExtrinsicVerdict _checkAndSettle(const platform::scale::Bytes& bytes, TestNode& node, bool settle) {
    DecodedExtrinsic extrinsic;
    try {
        extrinsic = decodeSignedExtrinsic(bytes);
    } catch (const platform::errors::Error&) {
        // Without a decoded signer there is no balance to look up, so the node's own check gives
        // the verdict.
        return checkSubmittedExtrinsic(bytes, node);
    }
    const std::string signerKey = _keyOf(extrinsic.signer);
    const auto signer = _readAccount(node.bestState(), signerKey);
    const BigInt fee = transferFee(node);
    // A balance equal to the fee is enough: with a fee of 2, an account holding 2 passes and one
    // holding 1 is refused. This runs before the node's own check, so an account that cannot pay
    // gets this refusal whatever its signature or nonce.
    if (!signer || BigInt(signer->data.free.value) < fee) {
        return ExtrinsicVerdict::refuse(kCannotPay, 1010);
    }
    ExtrinsicVerdict verdict = checkSubmittedExtrinsic(bytes, node);
    // With settle off the caller still gets the verdict, but balances and nonce stay as they were.
    if (!verdict.accepted || !settle) return verdict;

    Queries::AccountInfo payer = *signer;
    // Cannot go below zero after the fee test above. With 100 free and a fee of 2, 98 is left: a
    // transfer of 98 goes through and empties the account, while one of 99 costs only the fee.
    BigInt free = BigInt(payer.data.free.value) - fee;
    std::optional<_Transfer> transfer;
    try {
        transfer = _transferOf(extrinsic);
    } catch (const platform::errors::Error&) {
        // A call this node cannot read still pays its fee.
    }
    // A transfer above what is left fails in its block; the fee stays paid.
    if (transfer && transfer->value <= free) {
        free -= transfer->value;
        payer.data.free = free;
        payer.nonce += 1;
        // The payer must be written before the payee is read, because they can be the same
        // account. With 100 free, a fee of 2 and 10 sent to oneself, 88 is stored, read back and
        // raised to 98; reading first would lose the debit.
        _writeAccount(node, signerKey, payer);
        const std::string destKey = _keyOf(transfer->dest);
        // A destination without a record gets a fresh one with a zero balance, to which the value
        // is then added.
        Queries::AccountInfo payee = _readAccount(node.bestState(), destKey).value_or(_accountWithFree(0));
        payee.data.free = BigInt(payee.data.free.value) + transfer->value;
        _writeAccount(node, destKey, payee);
    } else {
        payer.data.free = free;
        payer.nonce += 1;
        // Oversized transfers, staking calls, other calls and unreadable ones all end here, so
        // each uses up a nonce and pays. The record is stored first so that staking effects build
        // on the balance after the fee.
        _writeAccount(node, signerKey, payer);
        _settleStaking(extrinsic, node);
    }
    return verdict;
}

} // namespace

std::string testAccountAddress() {
    return platform::keys::AccountKeyPair::fromPhrase(kTestAccountPhrase).address();
}

std::string testRecipientAddress() {
    return platform::keys::AccountKeyPair::fromPhrase(kTestRecipientPhrase).address();
}

const BigInt& oneZuvo() {
    // One ZUVO is 10^18 of the units that balances are kept in, so a quarter of one is 25 * 10^16.
    static const BigInt unit = BigInt(1'000'000'000) * BigInt(1'000'000'000);
    return unit;
}

std::string accountStorageKey(const std::string& address) {
    return _keyOf(ss58::decode(address).publicKey);
}

void setFreeBalance(TestNode& node, const std::string& address, const BigInt& free) {
    _writeAccount(node, accountStorageKey(address), _accountWithFree(free));
}

std::optional<BigInt> freeBalance(TestNode& node, const std::string& address) {
    const auto info = _readAccount(node.bestState(), accountStorageKey(address));
    // No record gives nullopt, which lets a test tell an account that was never funded from one
    // emptied to 0.
    if (!info) return std::nullopt;
    return BigInt(info->data.free.value);
}

// Charges what the node itself quotes as partialFee, so the amount taken matches the quote. The
// field may be a decimal string or an integer; if it is missing or of another type the fee is 0,
// though the signer still needs a record.
BigInt transferFee(const TestNode& node) {
    const auto* fee = node.queryInfo.find("partialFee");
    if (fee == nullptr) return 0;
    if (fee->isString()) return BigInt(fee->asString());
    if (fee->isInteger()) return fee->asBigInt();
    return 0;
}

ExtrinsicVerdict settleSubmission(const platform::scale::Bytes& extrinsic, TestNode& node, bool settle) {
    return _checkAndSettle(extrinsic, node, settle);
}

const std::vector<uint8_t>& testRuntimeCode() {
    static const std::vector<uint8_t> code{0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00, 0x2a};
    return code;
}

std::string testRuntimeCodeSha256() {
    // Hashes the same bytes that are served as the runtime code, so the two cannot drift apart.
    return hex::encodeBare(platform::crypto::sha256(testRuntimeCode()));
}

void serveWalletRuntime(TestNode& node, bool settle) {
    node.metadataHex = hex::encode(metadata::zuvoRuntimeMetadata());
    node.setStorage(chain::kRuntimeCodeKey, hex::encode(testRuntimeCode()));
    node.setStorage(chain::kAiPredictionsStorageVersionKey, "0x0300");
    writeSystemBlockStorage(node);
    // The validator is handed a const node, but settling has to write to it, so a mutable pointer
    // is captured. The node keeps this callback, so it must stay at the same address for as long
    // as it takes submissions.
    TestNode* target = &node;
    node.setExtrinsicValidator([target, settle](const platform::scale::Bytes& extrinsic, const TestNode&) {
        return settleSubmission(extrinsic, *target, settle);
    });
}

} // namespace zuvo::testing
