#pragma once

#include "platform/async/clock.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <string>

namespace zuvo::platform::settings {

/// One approved NFT metadata object: its exact length and SHA-256 (64 lower-case hex digits).
struct ApprovedNftMetadataBinding {
    std::size_t length = 0;
    std::string sha256;
    bool operator==(const ApprovedNftMetadataBinding&) const = default;
};

/// Every built-in setting of the wallet in one place. The program reads no command line,
/// environment variable or file; tests inject their own copy.
struct Settings {
    // Network.
    std::string nodeEndpoint;
    std::string metadataGatewayOrigin;
    std::string expectedChainName = "ZUVO";
    std::string approvedGenesisHash;
    std::string approvedMetadataSha256;
    std::string approvedRuntimeCodeSha256;
    /// Keyed by CID (59 lower-case base32 characters).
    std::map<std::string, ApprovedNftMetadataBinding> approvedNftMetadata;
    /// PEM certificates the metadata fetch trusts in place of the system's authorities; empty
    /// (as built in) trusts the system's. Only a build for the loopback test node sets it.
    std::string metadataGatewayTrustPem;

    // Time limits and intervals.
    std::chrono::milliseconds nodeReadinessTimeout{20'000};
    std::chrono::milliseconds operationDeadline{180'000};
    std::chrono::milliseconds metadataFetchPhaseTimeout{8'000};
    std::chrono::milliseconds splashDuration{3'000};
    std::chrono::milliseconds autoLockAfter{60'000};
    std::chrono::milliseconds pollInterval{2'000};

    /// The clock every timer and timestamp goes through.
    async::Clock* clock = &async::systemClock();
};

/// The built-in settings of this build.
Settings builtIn();

} // namespace zuvo::platform::settings
