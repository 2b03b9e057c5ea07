#pragma once

#include "platform/http/https_get.h"
#include "platform/json/json.h"
#include "platform/settings/settings.h"

#include <QCoroTask>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuvo::chain {

/// Approved metadata: the SHA-256 of the fetched bytes (equal to the approved digest) and the
/// JSON object they hold.
struct VerifiedNftMetadata {
    std::string sha256Hex;
    platform::json::Map json;
};

/// Gets the body of one GET for a URL, given the length the body must have.
using NftMetadataFetcher = std::function<QCoro::Task<std::vector<uint8_t>>(std::string url, std::size_t expectedLength)>;

/// One HTTPS GET per fetch on its own client, each phase (connection, opening, response head,
/// silence between chunks) bounded by the same limit; the body is never kept beyond the
/// expected length.
class NativeMetadataHttpFetcher {
public:
    /// The settings' phase limit and clock. `testTrustPem` is for tests only: the PEM
    /// authorities to trust instead of the system's (the peer is verified in full either way).
    explicit NativeMetadataHttpFetcher(const platform::settings::Settings& settings,
                                       std::optional<std::string> testTrustPem = std::nullopt);

    QCoro::Task<std::vector<uint8_t>> fetch(std::string url, std::size_t expectedLength) const;

private:
    platform::http::HttpsGetOptions _options;
};

/// The plain origin of an acceptable gateway URI ("https://host" or "https://host:port"); an
/// ArgumentError for anything else.
std::string _validateGateway(std::string_view uri);

/// The CID of an acceptable reference ("ipfs://<cid>" and nothing more) that the table approves;
/// a StateError otherwise.
std::string _approvedCid(std::string_view reference,
                         const std::map<std::string, platform::settings::ApprovedNftMetadataBinding>& approved);

/// Resolves an on-chain metadata reference to approved metadata: the reference must name an
/// approved CID, and the bytes fetched from the gateway must have the approved length and
/// digest before they are decoded and parsed.
class ApprovedNftMetadataResolver {
public:
    /// Validates the settings' gateway origin; fetches with NativeMetadataHttpFetcher.
    explicit ApprovedNftMetadataResolver(const platform::settings::Settings& settings);
    ApprovedNftMetadataResolver(const platform::settings::Settings& settings, NftMetadataFetcher fetcher);

    QCoro::Task<VerifiedNftMetadata> resolve(std::string reference) const;

    const std::string& gatewayOrigin() const noexcept { return _origin; }

private:
    std::string _origin;
    std::map<std::string, platform::settings::ApprovedNftMetadataBinding> _approved;
    NftMetadataFetcher _fetcher;
};

} // namespace zuvo::chain
