#include "chain/nelk/approved_nft_metadata.h"

#include "chain/hash_bytes.h"
#include "platform/errors/errors.h"
#include "platform/json/utf8.h"

#include <QUrl>

#include <memory>

namespace zuvo::chain {

using platform::errors::ArgumentError;
using platform::errors::FormatError;
using platform::errors::HttpError;
using platform::errors::StateError;

namespace {

constexpr const char* kGatewayRefused = "A plain HTTPS metadata gateway origin is required.";
constexpr const char* kReferenceRefused = "NFT metadata reference is not an approved IPFS URI.";

QUrl _parsed(std::string_view text) { return QUrl(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QUrl::StrictMode); }

} // namespace

std::string _validateGateway(std::string_view uri) {
    const QUrl url = _parsed(uri);
    // A URI without a host names no origin at all.
    if (!url.isValid() || url.scheme() != "https" || url.host().isEmpty() || !url.userInfo().isEmpty() ||
        !(url.path().isEmpty() || url.path() == "/") || url.hasQuery() || url.hasFragment()) {
        throw ArgumentError(kGatewayRefused);
    }
    QUrl origin;
    origin.setScheme("https");
    origin.setHost(url.host());
    origin.setPort(url.port());
    return origin.toString(QUrl::FullyEncoded).toStdString();
}

std::string _approvedCid(std::string_view reference,
                         const std::map<std::string, platform::settings::ApprovedNftMetadataBinding>& approved) {
    const QUrl url = _parsed(reference);
    // A port makes it another address than the bare CID, so it is refused like any other addition.
    if (!url.isValid() || url.scheme() != "ipfs" || url.host().isEmpty() || !url.path().isEmpty() || url.hasQuery() ||
        url.hasFragment() || !url.userInfo().isEmpty() || url.port() != -1) {
        throw StateError(kReferenceRefused);
    }
    const std::string cid = url.host().toLower().toStdString();
    if (!approved.contains(cid)) throw StateError("NFT metadata CID is not in the approved NELK set.");
    return cid;
}

NativeMetadataHttpFetcher::NativeMetadataHttpFetcher(const platform::settings::Settings& settings,
                                                     std::optional<std::string> testTrustPem) {
    _options.connectTimeout = settings.metadataFetchPhaseTimeout;
    _options.openTimeout = settings.metadataFetchPhaseTimeout;
    _options.headTimeout = settings.metadataFetchPhaseTimeout;
    _options.chunkTimeout = settings.metadataFetchPhaseTimeout;
    _options.clock = settings.clock;
    _options.trustPem = std::move(testTrustPem);
    // Only these authorities, and the peer still verified in full against them.
    if (!_options.trustPem && !settings.metadataGatewayTrustPem.empty()) _options.trustPem = settings.metadataGatewayTrustPem;
}

QCoro::Task<std::vector<uint8_t>> NativeMetadataHttpFetcher::fetch(std::string url, std::size_t expectedLength) const {
    platform::http::HttpsGetOptions options = _options;
    // 8. The stream stops before a chunk that would take the body past the expected length.
    options.bodyLimit = static_cast<int64_t>(expectedLength);
    // 1. Plain HTTPS only, checked before anything goes out.
    const QUrl parsed = _parsed(url);
    if (!parsed.isValid() || parsed.scheme() != "https" || !parsed.userInfo().isEmpty()) {
        throw StateError("NFT metadata retrieval requires plain HTTPS.");
    }
    // 2-5. Its own client, the phases each within the limit, no redirects, "accept" set.
    // The stream closes its client however this ends (10).
    std::unique_ptr<platform::http::HttpsGetStream> stream =
        co_await platform::http::HttpsGetStream::open(url, "application/json", options);
    // 6. Only 200 passes; a redirect is refused like any other status.
    const int status = stream->head().status;
    if (status != 200) throw HttpError("NFT metadata request returned HTTP " + std::to_string(status) + ".", url);
    // 7. A stated length must be the approved one, before any body byte is read.
    if (const auto stated = stream->head().contentLength;
        stated && *stated != static_cast<int64_t>(expectedLength)) {
        throw StateError("NFT metadata Content-Length is not approved.");
    }
    // 8-9. The body, never kept beyond the expected length.
    std::vector<uint8_t> body;
    body.reserve(expectedLength);
    while (true) {
        std::optional<QByteArray> chunk = co_await stream->nextChunk();
        if (stream->exceededLimit()) throw StateError("NFT metadata exceeds the approved length.");
        if (!chunk) break;
        body.insert(body.end(), chunk->begin(), chunk->end());
    }
    stream.reset();
    co_return body;
}

ApprovedNftMetadataResolver::ApprovedNftMetadataResolver(const platform::settings::Settings& settings)
    : ApprovedNftMetadataResolver(settings, {}) {}

ApprovedNftMetadataResolver::ApprovedNftMetadataResolver(const platform::settings::Settings& settings,
                                                         NftMetadataFetcher fetcher)
    : _origin(_validateGateway(settings.metadataGatewayOrigin)),
      _approved(settings.approvedNftMetadata),
      _fetcher(std::move(fetcher)) {
    if (!_fetcher) {
        auto native = std::make_shared<NativeMetadataHttpFetcher>(settings);
        _fetcher = [native](std::string url, std::size_t expectedLength) {
            return native->fetch(std::move(url), expectedLength);
        };
    }
}

QCoro::Task<VerifiedNftMetadata> ApprovedNftMetadataResolver::resolve(std::string reference) const {
    const auto fetcher = _fetcher;
    // 1. An approved CID and its binding.
    const std::string cid = _approvedCid(reference, _approved);
    const platform::settings::ApprovedNftMetadataBinding binding = _approved.at(cid);
    // 2-3. The origin carries no path, so the URL has exactly one slash before "ipfs".
    const std::string url = _origin + "/ipfs/" + cid;
    QCoro::Task<std::vector<uint8_t>> fetching = fetcher(url, binding.length);
    const std::vector<uint8_t> bytes = co_await std::move(fetching);
    // 4-5. Length and digest before anything reads the bytes.
    if (bytes.size() != binding.length) throw StateError("NFT metadata length does not match the approved record.");
    const std::string digest = sha256Hex(bytes);
    if (digest != binding.sha256) throw StateError("NFT metadata hash does not match the approved record.");
    // 6. Strict UTF-8, then one JSON object.
    const platform::json::Value value = platform::json::parse(platform::json::strictUtf8(bytes));
    if (!value.isMap()) throw FormatError("NFT metadata must be a JSON object.");
    co_return VerifiedNftMetadata{digest, value.asMap()};
}

} // namespace zuvo::chain
