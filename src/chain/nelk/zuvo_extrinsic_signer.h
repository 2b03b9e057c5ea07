#pragma once

#include "chain/nelk/zuvo_signing_context.h"
#include "generated/zuvo/types/zuvo_runtime/runtime_call/runtime_call.h"
#include "generated/zuvo/zuvo/zuvo.h"
#include "platform/json/json.h"
#include "platform/rpc/rpc_provider.h"
#include "platform/settings/settings.h"

#include <QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zuvo::chain {

using BigInt = platform::json::BigInt;

/// One signed extrinsic of a reviewed operation.
struct SignedZuvoExtrinsic {
    /// The complete signed version-4 extrinsic, length prefix included: exactly what is submitted.
    std::vector<uint8_t> bytes;
    BigInt nonce;
    /// The number of the finalized head the era is anchored at.
    BigInt mortalityReferenceBlock;
    int64_t mortalityPeriod = 64;
};

/// Signs the call of a reviewed operation at a fresh finalized head, and prices signed
/// extrinsics. Right before it signs it reads the runtime again at that head and signs nothing
/// unless it is still exactly the runtime the probe proved and the phrase belongs to the
/// expected account. Made for each use; keeps no key material after a call.
class ZuvoExtrinsicSigner {
public:
    using RuntimeCall = generated::types::zuvo_runtime::runtime_call::RuntimeCall;

    ZuvoExtrinsicSigner(std::shared_ptr<platform::rpc::RpcProvider> provider,
                        std::shared_ptr<generated::zuvo::Zuvo> api, const platform::settings::Settings& settings);

    /// Every request is answered before the next is sent, and the nonce is read only after
    /// every check passed. Each refusal is a StateError whose text ends "Nothing was signed.";
    /// version numbers that are no integer give "Invalid RPC integer." or "RPC integer exceeds
    /// the supported range."; malformed hex, an unusable phrase and the nonce read fail with
    /// their own errors.
    QCoro::Task<SignedZuvoExtrinsic> sign(RuntimeCall call, ZuvoSigningContext context, std::string signerAddress,
                                          std::string mnemonic) const;

    /// The node's partial fee for `extrinsic`. The node is shown the same bytes with a
    /// placeholder signature, never the signed ones, so it holds nothing it could submit. No
    /// answer, an error reply or a fee that is no integer give none; a negative fee is a
    /// StateError; transport failures pass through.
    QCoro::Task<std::optional<BigInt>> estimateFee(SignedZuvoExtrinsic extrinsic) const;

private:
    std::shared_ptr<platform::rpc::RpcProvider> _provider;
    std::shared_ptr<generated::zuvo::Zuvo> _api;
    platform::settings::Settings _settings;
};

} // namespace zuvo::chain
