#pragma once

#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/rpc/rpc_provider.h"
#include "platform/settings/settings.h"

#include <QCoroTask>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zuvo::chain {

using BigInt = platform::json::BigInt;

/// The runtime compatibility check failed: "ZUVO NELK compatibility check failed: " + message.
class ZuvoNelkCompatibilityException : public platform::errors::Error {
public:
    explicit ZuvoNelkCompatibilityException(std::string message)
        : Error("ZUVO NELK compatibility check failed: ", std::move(message)) {}
};

/// The network identity the node reports. Numbers are kept exactly as read: a JSON integer is
/// never narrowed, so 4294967311 stays a mismatch and never reads as 15.
struct ZuvoNelkRuntimeIdentity {
    std::string chain;
    /// As the node returned it.
    std::string genesisHash;
    std::string specName;
    BigInt specVersion;
    BigInt transactionVersion;
    std::string tokenSymbol;
    BigInt tokenDecimals;
    BigInt ss58Format;

    /// Every field against what the wallet was built for; all mismatches are named together
    /// in one ZuvoNelkCompatibilityException.
    void verify(std::string_view approvedGenesisHash) const;
};

/// The facts the check established about the runtime metadata.
struct ZuvoNelkMetadataSurface {
    /// SHA-256 of the raw metadata bytes, 64 lower-case hex digits.
    std::string metadataSha256;
};

/// What a passed check saw: the finalized head it read at, the identity and the metadata facts.
struct ZuvoNelkCompatibilitySnapshot {
    /// Exactly as "chain_getFinalizedHead" returned it.
    std::string finalizedHead;
    ZuvoNelkRuntimeIdentity identity;
    ZuvoNelkMetadataSurface surface;
};

/// Pallet name and the names it must have, visited in this order.
using RequiredSurface = std::vector<std::pair<std::string, std::vector<std::string>>>;

/// The calls the wallet builds and the storage entries it reads.
const RequiredSurface& requiredCallSurface();
const RequiredSurface& requiredStorageSurface();

/// Proves, right before anything is signed, that the node serves exactly the network and
/// runtime the wallet was built for. Made for each use; holds no state between uses.
class ZuvoNelkRuntimeGuard {
public:
    ZuvoNelkRuntimeGuard(std::shared_ptr<platform::rpc::RpcProvider> provider,
                         const platform::settings::Settings& settings);

    /// The finalized head, then six reads in parallel, then the identity, the fee RPC and the
    /// metadata, in that order. Fails with ZuvoNelkCompatibilityException, or with the client's
    /// own failure when a request cannot be sent or answered.
    QCoro::Task<ZuvoNelkCompatibilitySnapshot> verify() const;

    /// The metadata checks on the complete prefixed metadata as the node returned it: V14,
    /// the pinned digest, calls encoded as variants, and the required call and storage surface.
    static ZuvoNelkMetadataSurface inspectMetadata(std::span<const uint8_t> bytes,
                                                   std::string_view approvedMetadataSha256);

private:
    std::shared_ptr<platform::rpc::RpcProvider> _provider;
    std::string _approvedGenesisHash;
    std::string _approvedMetadataSha256;
};

} // namespace zuvo::chain
