/*
 * Proves that the node runs the expected runtime and packs the proven identity into a signing
 * context. The compatibility guard runs first because its finalized head pins the storage reads
 * that follow. Those replies are then judged in a fixed order, and the first fact that fails ends
 * the check with its own error.
 */
#include "chain/nelk/nelk_runtime_context_probe.h"

#include "chain/hash_bytes.h"
#include "chain/zuvo_nelk_compatibility.h"
#include "platform/async/await_all.h"
#include "platform/errors/errors.h"

#include <vector>

namespace zuvo::chain {

using platform::errors::StateError;
using platform::rpc::RpcReply;

namespace {

/// The bytes of a hex-text result; an error reply or a result that is not text (an absent
/// storage value) is "The <what> is unavailable.".
std::vector<uint8_t> _requiredHex(const RpcReply& reply, const std::string& what) {
    if (reply.hasError() || !reply.result.isString()) throw StateError("The " + what + " is unavailable.");
    return hashBytes(reply.result.asString());
}

} // namespace

NelkRuntimeContextProbe::NelkRuntimeContextProbe(std::shared_ptr<platform::rpc::RpcProvider> provider,
                                                 const platform::settings::Settings& settings)
    : _provider(std::move(provider)), _settings(settings) {}

QCoro::Task<ZuvoSigningContext> NelkRuntimeContextProbe::verify() const {
    // Copied into the coroutine before it first suspends, so nothing after that point depends on
    // the probe object still existing.
    const auto provider = _provider;
    const platform::settings::Settings settings = _settings;

    // 1. The compatibility check; its head is where the three facts are read.
    const ZuvoNelkCompatibilitySnapshot snapshot = co_await ZuvoNelkRuntimeGuard(provider, settings).verify();
    const std::string& head = snapshot.finalizedHead;

    // 2. Three reads side by side.
    std::vector<QCoro::Task<RpcReply>> requests;
    requests.push_back(provider->request("system_health", {}));
    requests.push_back(provider->request("state_getStorage", {kRuntimeCodeKey, head}));
    requests.push_back(provider->request("state_getStorage", {kAiPredictionsStorageVersionKey, head}));
    // The indices below follow the order in which the requests were pushed, so a new read belongs
    // at the end. `system_health` takes no block: it describes the node now, not at `head`.
    const std::vector<RpcReply> replies = co_await platform::async::awaitAll(std::move(requests));

    // 3. Health.
    const RpcReply& health = replies[0];
    if (health.hasError() || !health.result.isMap()) throw StateError("ZUVO endpoint health is unavailable.");
    const auto* syncing = health.result.find("isSyncing");
    if (syncing != nullptr && syncing->isBool() && syncing->asBool()) throw StateError("ZUVO endpoint is still syncing.");

    // 4. The runtime code.
    const std::string codeDigest = sha256Hex(_requiredHex(replies[1], "runtime code"));
    // A plain text comparison, so the setting must be spelled exactly as `sha256Hex` writes a
    // digest, letter case included.
    if (codeDigest != settings.approvedRuntimeCodeSha256) {
        throw StateError("The deployed runtime code is not the approved NELK code.");
    }

    // 5. The AiPredictions storage version: exactly the little-endian u16 3.
    const std::vector<uint8_t> storageVersion = _requiredHex(replies[2], "AI storage version");
    // The length counts too: 03 00 passes, while 03 01 (259) and a lone 03 are refused.
    if (storageVersion != std::vector<uint8_t>{0x03, 0x00}) {
        throw StateError("The AI storage-version preservation gate failed.");
    }

    // `ZuvoExtrinsicSigner::sign` compares its own fresh reads with this context, so a runtime
    // change between probe and signing is noticed there.
    co_return ZuvoSigningContext{snapshot.identity.genesisHash,
                                 static_cast<int64_t>(snapshot.identity.specVersion),
                                 static_cast<int64_t>(snapshot.identity.transactionVersion),
                                 snapshot.surface.metadataSha256,
                                 settings.approvedRuntimeCodeSha256,
                                 kAiPredictionsStorageVersion};
}

} // namespace zuvo::chain
