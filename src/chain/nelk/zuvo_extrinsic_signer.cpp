#include "chain/nelk/zuvo_extrinsic_signer.h"

#include "chain/fee_query.h"
#include "chain/hash_bytes.h"
#include "chain/phrase_key_pair.h"
#include "platform/crypto/crypto.h"
#include "platform/errors/errors.h"
#include "platform/hex/hex.h"
#include "platform/keys/account_key_pair.h"
#include "platform/tx/transaction_payload.h"

#include <algorithm>
#include <string_view>

namespace zuvo::chain {

namespace json = platform::json;
namespace hex = platform::hex;
namespace keys = platform::keys;
using platform::errors::StateError;
using platform::rpc::RpcReply;

namespace {

constexpr int64_t kMaxRpcInt = 2'147'483'647;
constexpr uint64_t kEraPeriod = 64;

const char* const kHeadFailed =
    "The finalized head could not be rechecked immediately before signing. Nothing was signed.";
const char* const kVersionFailed = "Runtime version could not be rechecked immediately before signing. Nothing was signed.";
const char* const kMetadataFailed = "Metadata could not be rechecked immediately before signing. Nothing was signed.";
const char* const kCodeFailed = "Runtime code could not be rechecked immediately before signing. Nothing was signed.";
const char* const kStorageVersionFailed =
    "AI Predictions storage version could not be rechecked immediately before signing. Nothing was signed.";
const char* const kIdentityChanged = "Runtime identity changed after the compatibility check. Nothing was signed.";
const char* const kWrongAccount = "Stored signing material does not match the selected account. Nothing was signed.";

/// A JSON number or text, read in its text form: hex after "0x", decimal otherwise; absent
/// reads as the empty text. A number is never narrowed: anything above 2^31 - 1 is refused.
int64_t _rpcInt(const json::Value* value) {
    const BigInt parsed = rpcInteger(value);
    if (parsed > kMaxRpcInt) throw StateError("RPC integer exceeds the supported range.");
    return static_cast<int64_t>(parsed);
}

/// The unsigned little-endian value of a stored version of 1 to 4 bytes; none when the read
/// failed, the value is absent or it has another length.
std::optional<int64_t> _storageVersion(const RpcReply& reply) {
    if (reply.hasError() || !reply.result.isString()) return std::nullopt;
    const std::vector<uint8_t> bytes = hashBytes(reply.result.asString());
    if (bytes.empty() || bytes.size() > 4) return std::nullopt;
    int64_t value = 0;
    for (size_t i = bytes.size(); i-- > 0;) value = (value << 8) | bytes[i];
    return value;
}

/// Request parameters, made outside the awaiting expression.
json::List _params(const std::string& first) {
    return json::List{json::Value(first)};
}
json::List _params(const std::string& key, const std::string& at) {
    return json::List{json::Value(key), json::Value(at)};
}

/// The hex text of a reply that must be text; otherwise the step's refusal.
const std::string& _requiredText(const RpcReply& reply, const char* refusal) {
    if (reply.hasError() || !reply.result.isString()) throw StateError(refusal);
    return reply.result.asString();
}

} // namespace

ZuvoExtrinsicSigner::ZuvoExtrinsicSigner(std::shared_ptr<platform::rpc::RpcProvider> provider,
                                         std::shared_ptr<generated::zuvo::Zuvo> api,
                                         const platform::settings::Settings& settings)
    : _provider(std::move(provider)), _api(std::move(api)), _settings(settings) {}

QCoro::Task<SignedZuvoExtrinsic> ZuvoExtrinsicSigner::sign(RuntimeCall call, ZuvoSigningContext context,
                                                           std::string signerAddress, std::string mnemonic) const {
    // The phrase is wiped on every way out, also when a check refuses before the key is made.
    struct WipeOnExit {
        std::string& text;
        ~WipeOnExit() { wipeText(text); }
    } wipeMnemonic{mnemonic};
    const auto provider = _provider;
    const auto api = _api;
    const std::string approvedCode = _settings.approvedRuntimeCodeSha256;

    // 1. A fresh finalized head.
    const RpcReply headReply = co_await provider->request("chain_getFinalizedHead", json::List());
    const std::string head = _requiredText(headReply, kHeadFailed);

    // 2. The runtime at that head, one read after another.
    const RpcReply versionReply = co_await provider->request("state_getRuntimeVersion", _params(head));
    const RpcReply metadataReply = co_await provider->request("state_getMetadata", _params(head));
    const RpcReply codeReply = co_await provider->request("state_getStorage", _params(kRuntimeCodeKey, head));
    const RpcReply storageVersionReply =
        co_await provider->request("state_getStorage", _params(kAiPredictionsStorageVersionKey, head));

    // 3. Runtime version.
    if (versionReply.hasError() || !versionReply.result.isMap()) throw StateError(kVersionFailed);
    const int64_t specVersion = _rpcInt(versionReply.result.find("specVersion"));
    const int64_t transactionVersion = _rpcInt(versionReply.result.find("transactionVersion"));

    // 4. Metadata: the digest of every byte the node returned.
    const std::string metadataDigest = sha256Hex(hashBytes(_requiredText(metadataReply, kMetadataFailed)));

    // 5. Runtime code.
    const std::string codeDigest = sha256Hex(hashBytes(_requiredText(codeReply, kCodeFailed)));

    // 6. AiPredictions storage version.
    const std::optional<int64_t> storageVersion = _storageVersion(storageVersionReply);
    if (!storageVersion) throw StateError(kStorageVersionFailed);

    // 7. The anchor at the head, the genesis hash at the best block.
    const std::vector<uint8_t> headBytes = hashBytes(head);
    if (headBytes.size() != 32) throw StateError(kHeadFailed);
    generated::zuvo::BlockHash at{};
    std::copy(headBytes.begin(), headBytes.end(), at.begin());
    const uint32_t number = co_await api->query.system.number(at);
    const auto genesisHash = co_await api->query.system.blockHash(0);
    const std::string genesis = hex::encode(genesisHash.bytes);

    // 8. Still the runtime the probe proved.
    const bool same = hex::sameHash(genesis, context.genesisHash) && specVersion == context.specVersion &&
                      transactionVersion == context.transactionVersion &&
                      hex::sameHash(metadataDigest, context.metadataSha256) && hex::sameHash(codeDigest, approvedCode) &&
                      *storageVersion == kAiPredictionsStorageVersion;
    if (!same) throw StateError(kIdentityChanged);

    // 9. The key of the expected account.
    const keys::AccountKeyPair keyPair = keyPairOfPhrase(mnemonic);
    const std::string address = keyPair.address();
    if (address != trimmedAscii(signerAddress)) throw StateError(kWrongAccount);

    // 10. The nonce, only now that everything checked out.
    const uint64_t next = co_await api->rpc.system.accountNextIndex(address);
    const BigInt nonce(next);

    // 11. Signed at the finalized head.
    platform::tx::TransactionFields fields;
    fields.call = call.encode();
    fields.specVersion = static_cast<uint32_t>(specVersion);
    fields.transactionVersion = static_cast<uint32_t>(transactionVersion);
    fields.genesisHash = genesis;
    fields.blockHash = hex::encode(headBytes);
    fields.blockNumber = number;
    fields.eraPeriod = kEraPeriod;
    fields.nonce = nonce;
    fields.tip = 0;
    const platform::tx::TransactionPayload payload(std::move(fields), api->registry.getSignedExtensionTypes(),
                                                   api->registry.getSignedExtensionExtra());

    // 12.
    SignedZuvoExtrinsic signed_;
    signed_.bytes = payload.sign(keyPair);
    signed_.nonce = nonce;
    signed_.mortalityReferenceBlock = number;
    signed_.mortalityPeriod = static_cast<int64_t>(kEraPeriod);
    co_return signed_;
}

QCoro::Task<std::optional<BigInt>> ZuvoExtrinsicSigner::estimateFee(SignedZuvoExtrinsic extrinsic) const {
    const auto provider = _provider;
    // Never the signed bytes: bytes of another layout are not priced at all.
    const auto priced = withPlaceholderSignature(extrinsic.bytes);
    // This copy of the signed bytes is not needed any more.
    platform::crypto::wipe(extrinsic.bytes);
    if (!priced) co_return std::nullopt;
    const RpcReply reply = co_await provider->request("payment_queryInfo", _params(hex::encode(*priced)));
    if (reply.hasError()) co_return std::nullopt;
    co_return partialFeeOf(reply.result);
}

} // namespace zuvo::chain
