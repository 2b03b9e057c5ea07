#pragma once

#include "generated/zuvo/zuvo/zuvo.h"
#include "platform/json/json.h"
#include "platform/keys/account_key_pair.h"
#include "platform/rpc/rpc_provider.h"
#include "platform/settings/settings.h"
#include "platform/tx/transaction_payload.h"

#include <QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zuvo::chain {

using BigInt = platform::json::BigInt;

/// What the node's best block gives one extrinsic of the best-block road.
struct BestBlockAnchor {
    uint32_t specVersion = 0;
    uint32_t transactionVersion = 0;
    /// n - 1 for the best block number n: the era's reference block.
    uint32_t referenceBlock = 0;
    /// System.BlockHash(n - 1) and System.BlockHash(0) as read at the best block, "0x" + hex.
    std::string blockHash;
    std::string genesisHash;
    BigInt nonce;
};

/// The signing road of transfers, their fee estimates and staking actions: the runtime
/// compatibility check, then a mortal extrinsic (period 64, tip 0, the registry's extensions)
/// anchored at the parent of the node's best block, submitted with "author_submitExtrinsic" and
/// not watched. Every read goes to the best block. Made for each use; keeps nothing between
/// calls, and writes no debug lines: each caller writes its own around the steps.
class BestBlockSigningRoad {
public:
    static constexpr uint64_t kEraPeriod = 64;

    BestBlockSigningRoad(std::shared_ptr<platform::rpc::RpcProvider> provider,
                         std::shared_ptr<generated::zuvo::Zuvo> api, const platform::settings::Settings& settings);

    /// The runtime compatibility check; it fails with ZuvoNelkCompatibilityException or the
    /// client's own failure. Its snapshot is of no further use on this road.
    QCoro::Task<> verifyRuntime() const;

    /// In this order, each answered before the next: "state_getRuntimeVersion" (best block),
    /// System.Number n, System.BlockHash(n - 1), System.BlockHash(0), then `explicitNonce` or
    /// else "system_accountNextIndex" for `signerAddress`. A best block of 0 (also an absent
    /// number) is a StateError: the genesis block has no parent to anchor at.
    QCoro::Task<BestBlockAnchor> readAnchor(std::string signerAddress,
                                            std::optional<BigInt> explicitNonce = std::nullopt) const;

    /// The transaction of `callBytes` at `anchor`.
    platform::tx::TransactionPayload payload(const BestBlockAnchor& anchor, std::vector<uint8_t> callBytes) const;

    /// "author_submitExtrinsic" with the extrinsic as "0x" + hex. A reply with an error fails with
    /// a GeneralError carrying the node's text; otherwise "0x" + the lower-case hex of the hash
    /// the node returned.
    QCoro::Task<std::string> submit(std::vector<uint8_t> extrinsic) const;

    /// The whole road for one call, as the Staking screen signs it: verifyRuntime, readAnchor,
    /// `keyPair` signs, submit; gives the node's hash. `keyPair` must stay alive until the task
    /// has finished.
    QCoro::Task<std::string> signAndSubmit(const platform::keys::AccountKeyPair& keyPair, std::string signerAddress,
                                           std::vector<uint8_t> callBytes,
                                           std::optional<BigInt> explicitNonce = std::nullopt) const;

private:
    std::shared_ptr<platform::rpc::RpcProvider> _provider;
    std::shared_ptr<generated::zuvo::Zuvo> _api;
    platform::settings::Settings _settings;
};

} // namespace zuvo::chain
