#include "chain/nelk/approved_nft_metadata.h"

#include "chain/hash_bytes.h"
#include "platform/errors/errors.h"
#include "platform/settings/settings.h"
#include "support/fake_clock.h"
#include "support/gateway/test_gateway.h"
#include "support/test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {
using namespace zuvo;
using namespace std::chrono_literals;
using platform::errors::Error;
using platform::settings::ApprovedNftMetadataBinding;
using zuvo::testing::FakeClock;
using zuvo::testing::GatewayResponse;
using zuvo::testing::failureOf;
using zuvo::testing::runTask;
using zuvo::testing::spinUntil;
using zuvo::testing::TestGateway;

/// The approved objects as the repository keeps them, each under its CID.
std::string approvedObject(const std::string& cid) {
    // The files are read byte for byte: reformatting one, or changing its line endings, alters its
    // length and digest and breaks the match with the built-in table.
    return zuvo::testing::readFileText(zuvo::testing::sourceDir() / "assets" / "nft_metadata" / (cid + ".json"));
}

// Whichever entry the table yields first; the tests do not depend on which one it is. Taking
// begin() needs a table that is not empty, and it happens during static initialisation, before a
// test runs.
const std::string kCid = platform::settings::builtIn().approvedNftMetadata.begin()->first;


// --- The fetch against the loopback gateway ---------------------------------------------------

class MetadataFetch : public ::testing::Test {
protected:
    // Only the origin and the phase limit differ from the built-in settings. The approved lengths
    // and digests stay, so a fetch succeeds just when the gateway serves the real object.
    MetadataFetch() {
        settings = platform::settings::builtIn();
        settings.metadataGatewayOrigin = gateway.origin();
        // Far beyond what a handshake or a transfer here takes, however busy the machine: no
        // phase races these tests. The tests of the limit itself move a clock of their own.
        settings.metadataFetchPhaseTimeout = 30s;
    }

    // Hands the gateway's certificate straight to the fetcher. The way through the trust setting
    // is covered by TheTrustSettingReplacesTheSystemsAuthorities.
    QCoro::Task<chain::VerifiedNftMetadata> resolve() const {
        auto fetcher = std::make_shared<chain::NativeMetadataHttpFetcher>(settings, gateway.trustPem());
        chain::ApprovedNftMetadataResolver resolver(
            settings, [fetcher](std::string url, size_t length) { return fetcher->fetch(std::move(url), length); });
        return resolver.resolve("ipfs://" + kCid);
    }

    /// Runs the fetch and sets `failure` when it ends ("" for none).
    QCoro::Task<> resolveInto(std::optional<std::string>& failure) const {
        // A QCoro task starts running when it is called, so the fetch is under way before it is
        // awaited; an error it ends with surfaces at the co_await inside the try. Until then
        // `failure` stays without a value, which is how the tests tell a running fetch from one
        // that ended well ("").
        QCoro::Task<chain::VerifiedNftMetadata> fetching = resolve();
        try {
            co_await std::move(fetching);
            failure = "";
        } catch (const Error& e) {
            failure = e.text();
        }
    }

    // What the resolver asks for below the origin, so a response must be served under this path to
    // be found.
    std::string path() const { return "/ipfs/" + kCid; }

    TestGateway gateway;
    platform::settings::Settings settings;
    // Read anew for every test, since GoogleTest constructs a fresh fixture each time.
    const std::string object = approvedObject(kCid);
};

TEST_F(MetadataFetch, ApprovedBytesInThreeChunksWithOneGetAndTheConnectionClosed) {
    GatewayResponse response = GatewayResponse::body(object, true, 3);
    // The pauses keep the three chunks apart on the wire, so the fetcher has to put the body
    // together from several reads.
    response.chunks[1].pauseBefore = 30ms;
    response.chunks[2].pauseBefore = 30ms;
    gateway.serve(path(), response);
    const auto metadata = runTask(resolve());
    EXPECT_EQ(metadata.sha256Hex, settings.approvedNftMetadata.at(kCid).sha256);
    EXPECT_EQ(metadata.json, platform::json::parse(object).asMap());
    // Fatal on a wrong count, because the lines below index the first request.
    ASSERT_EQ(gateway.requests().size(), 1u);
    EXPECT_EQ(gateway.requests()[0].method, "GET");
    EXPECT_EQ(gateway.requests()[0].path, path());
    EXPECT_EQ(gateway.requests()[0].headers.at("accept"), "application/json");
    // The connection may close a little after the result is delivered, so this waits for it rather
    // than looking once.
    EXPECT_TRUE(spinUntil([&] { return gateway.allClosed(); }));
}

struct BodyCase {
    const char* name;
    // Spaces appended to the object when positive, bytes cut from its end when negative.
    int extraBytes;
    // Whether the response head carries a Content-Length, which decides if a wrong length shows on
    // the head or only in the body.
    bool statedLength;
    // The exact error text, or "" when the fetch must succeed.
    std::string failure;
};

class MetadataFetchBodies : public MetadataFetch, public ::testing::WithParamInterface<BodyCase> {};

// The three messages tell which check ended the fetch: the head's Content-Length, the running
// limit while the body arrives, or the final comparison once it has ended.
TEST_P(MetadataFetchBodies, TheBodyMustHaveExactlyTheApprovedLength) {
    const auto& c = GetParam();
    std::string body = object;
    // Trailing spaces leave the JSON valid, so a body one byte too long would still parse; it is
    // the length that refuses it.
    if (c.extraBytes > 0) body += std::string(static_cast<size_t>(c.extraBytes), ' ');
    if (c.extraBytes < 0) body.resize(body.size() - static_cast<size_t>(-c.extraBytes));
    gateway.serve(path(), GatewayResponse::body(body, c.statedLength, 2));
    EXPECT_EQ(failureOf(resolve()), c.failure);
    // Holds for the failing rows too: a refused body is not asked for a second time.
    EXPECT_EQ(gateway.requests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, MetadataFetchBodies,
    ::testing::Values(BodyCase{"unstatedExact", 0, false, ""},
                      BodyCase{"unstatedOneMore", 1, false, "Bad state: NFT metadata exceeds the approved length."},
                      BodyCase{"unstatedOneLess", -1, false,
                               "Bad state: NFT metadata length does not match the approved record."},
                      BodyCase{"statedOneMore", 1, true, "Bad state: NFT metadata Content-Length is not approved."},
                      BodyCase{"statedOneLess", -1, true, "Bad state: NFT metadata Content-Length is not approved."}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a Content-Length or chunked encoding, an HTTP/1.1 body ends where its connection does.
// The cut therefore looks like a finished body, here one byte short of the object.
TEST_F(MetadataFetch, ABodyOfUnstatedLengthCutWithoutTheTlsCloseFailsTheLengthCheck) {
    // The transfer takes the TCP close as the end of such a body; the length check does not.
    gateway.serve(path(), GatewayResponse::rawBytes("HTTP/1.1 200 OK\r\n\r\n" + object.substr(0, object.size() - 1),
                                                    SIZE_MAX, {}, GatewayResponse::End::cut));
    EXPECT_EQ(failureOf(resolve()), "Bad state: NFT metadata length does not match the approved record.");
}

TEST_F(MetadataFetch, AContentLengthOffByOneIsRefusedBeforeAnyBodyByte) {
    GatewayResponse response = GatewayResponse::body(object, true);
    // The head states one byte more than the object has, while the body itself stays the approved
    // one.
    response.contentLength = static_cast<int64_t>(object.size()) + 1;
    // The body would come an hour later: only a refusal on the head alone ends the fetch in time.
    response.chunks[0].pauseBefore = 1h;
    gateway.serve(path(), response);
    EXPECT_EQ(failureOf(resolve()), "Bad state: NFT metadata Content-Length is not approved.");
    ASSERT_TRUE(spinUntil([&] { return gateway.allClosed(); }));
    // No body byte had left the gateway when the connection closed, so the refusal rests on the
    // head.
    EXPECT_EQ(gateway.connections()[0].bodyBytesSent, 0);
}

TEST_F(MetadataFetch, TheTrustSettingReplacesTheSystemsAuthorities) {
    gateway.serve(path(), GatewayResponse::body(object));
    // Works on a copy of the settings and gives the resolver no fetcher, so the resolver makes its
    // own and the trust comes from `metadataGatewayTrustPem`.
    const auto fetchWith = [&](const std::string& pem) {
        platform::settings::Settings trusting = settings;
        trusting.metadataGatewayTrustPem = pem;
        chain::ApprovedNftMetadataResolver resolver(trusting);
        return failureOf(resolver.resolve("ipfs://" + kCid));
    };
    // The gateway's own certificate: fetched and verified.
    EXPECT_EQ(fetchWith(gateway.trust().caCertificates().front().toPem().toStdString()), "");
    // Another certificate, or none (the system's authorities): the gateway is not trusted.
    const std::string other = zuvo::testing::TestCertificate::make().certificate.toPem().toStdString();
    for (const std::string& pem : {other, std::string()}) {
        const std::string failure = fetchWith(pem);
        // Any failure will do here: the text of a refused handshake is not pinned.
        EXPECT_NE(failure, "") << (pem.empty() ? "system authorities" : "another certificate");
    }
    // Three fetches were tried, and the one request counted is that of the first, with the
    // gateway's own certificate.
    EXPECT_EQ(gateway.requests().size(), 1u) << "no request reaches an untrusted gateway";
}

TEST_F(MetadataFetch, ARedirectOrMissingObjectIsAnHttpErrorAfterOneRequest) {
    for (const int status : {301, 404}) {
        // A gateway for each status, so that the count of one request below belongs to that status
        // alone.
        TestGateway own;
        settings.metadataGatewayOrigin = own.origin();
        // The redirect's target holds the approved bytes. A fetcher that followed it would succeed
        // and land on ADD_FAILURE.
        own.serve("/elsewhere", GatewayResponse::body(object));
        own.serve(path(), GatewayResponse::statusOnly(status, {{"Location", own.origin() + "/elsewhere"}}));
        auto fetcher = std::make_shared<chain::NativeMetadataHttpFetcher>(settings, own.trustPem());
        try {
            // Calls the fetcher without the resolver, so the error's text is seen as the fetcher
            // itself words it, with the full URL after it.
            runTask(fetcher->fetch(own.origin() + path(), object.size()));
            ADD_FAILURE() << status << " accepted";
        } catch (const platform::errors::HttpError& e) {
            EXPECT_EQ(e.text(), "HttpException: NFT metadata request returned HTTP " + std::to_string(status) +
                                    "., uri = " + own.origin() + path());
        }
        EXPECT_EQ(own.requests().size(), 1u) << status;
    }
}

TEST_F(MetadataFetch, AGzipEncodedBodyIsRefusedNotDecompressed) {
    // Sent without a Content-Length, as the compressed size would differ from the approved length
    // and the fetch could end on that check instead of the encoding.
    GatewayResponse response = GatewayResponse::body(zuvo::testing::gzipped(object), false);
    response.headers = {{"Content-Encoding", "gzip"}};
    gateway.serve(path(), response);
    EXPECT_THAT(failureOf(resolve()), ::testing::StartsWith("HttpException: The response is content-encoded (gzip)"));
}

TEST_F(MetadataFetch, ManyMebibytesWithoutALengthAreStoppedEarly) {
    GatewayResponse response;
    // 64 MiB, 67,108,864 bytes, with no length stated: the head gives no ground for refusal, so
    // the fetcher has to stop while reading.
    response.endlessBytes = 64LL * 1024 * 1024;
    gateway.serve(path(), response);
    EXPECT_EQ(failureOf(resolve()), "Bad state: NFT metadata exceeds the approved length.");
    ASSERT_TRUE(spinUntil([&] { return gateway.allClosed(); }));
    // The bound is far above the object's length because the gateway can fill socket buffers
    // before it notices the close. What counts is that it stays well below the 64 MiB on offer.
    EXPECT_LT(gateway.connections()[0].bodyBytesSent, 16LL * 1024 * 1024);
}

TEST_F(MetadataFetch, AnUntrustedCertificateIsRefused) {
    gateway.serve(path(), GatewayResponse::body(object));
    chain::ApprovedNftMetadataResolver resolver(settings);  // the system's authorities only
    EXPECT_THAT(failureOf(resolver.resolve("ipfs://" + kCid)), ::testing::StartsWith("HttpException: "));
    // The handshake fails before HTTP begins, so the gateway sees no request at all.
    EXPECT_TRUE(gateway.requests().empty());
}

/// The fetch with its phases on a clock that moves only when the test says so, each phase held
/// by a limit of 600 ms: the handshake and the transfer take what real time they need, and only
/// the silence the test means passes on the clock.
class MetadataFetchOnTheClock : public MetadataFetch {
protected:
    // Moves the fetch's limits to the fake clock and leaves the gateway on real time; a test that
    // needs the gateway's pauses on the same clock sets `gateway.clock` itself.
    MetadataFetchOnTheClock() {
        settings.clock = &clock;
        settings.metadataFetchPhaseTimeout = 600ms;
    }

    /// Lets the fetch take everything the gateway has sent; it then waits on the clock again.
    void letTheFetchRead() {
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(spinUntil([&] { return gateway.allSent(); }));
        // One turn of the event loop may queue work for the next, as data passes from socket to
        // TLS to the coroutine. A fixed number of turns lets it settle without waiting on real
        // time.
        for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents();
    }

    FakeClock clock;
};

// In each row of the table below one of the three flags is set, and `message` names the phase that
// must time out.
struct StallCase {
    const char* name;
    bool stallHandshake;
    bool stallHead;
    bool stallBody;
    /// What the limit that ends the fetch says: each phase is held by the setting's limit.
    const char* message;
};

class MetadataFetchStalls : public MetadataFetchOnTheClock, public ::testing::WithParamInterface<StallCase> {};

TEST_P(MetadataFetchStalls, AStallEndsAtTheSettingsPhaseLimit) {
    const auto& c = GetParam();
    gateway.stallHandshakes = c.stallHandshake;
    // For a stall in the body 10 bytes are sent and then nothing; the other cases have the whole
    // object ready. No length is stated, so the short body is not refused on its head.
    GatewayResponse response = GatewayResponse::body(object.substr(0, c.stallBody ? 10 : object.size()), false);
    response.stallBeforeHead = c.stallHead;
    response.stallAfterChunks = c.stallBody;
    gateway.serve(path(), response);
    std::optional<std::string> failure;
    QCoro::Task<> fetching = resolveInto(failure);
    // The stall is reached: the gateway holds the connection, or has the request and has sent
    // what comes before the stall.
    if (c.stallHandshake) {
        // A stalled handshake produces no request, so the accepted connection is the sign that the
        // stall is reached.
        ASSERT_TRUE(spinUntil([&] { return !gateway.connections().empty(); }));
    } else {
        ASSERT_TRUE(spinUntil([&] { return !gateway.requests().empty(); }));
        letTheFetchRead();
    }
    // The clock has stood still through the handshake and whatever was sent, so the stalled phase
    // began at the clock's starting point. 599 ms is one short of the limit, and the event loop
    // then gets its turns so that a premature timeout would show.
    clock.advance(599ms);
    letTheFetchRead();
    ASSERT_FALSE(failure.has_value()) << "ended early: " << *failure;
    // Reaches 600 ms exactly: the limit fires when it is reached, not when it is passed.
    clock.advance(1ms);
    ASSERT_TRUE(spinUntil([&] { return failure.has_value(); }));
    // The duration is printed down to microseconds, so 600 ms reads 0:00:00.600000.
    EXPECT_EQ(*failure, std::string("TimeoutException after 0:00:00.600000: ") + c.message);
    EXPECT_TRUE(spinUntil([&] { return gateway.allClosed(); }));
}

INSTANTIATE_TEST_SUITE_P(Phases, MetadataFetchStalls,
                         ::testing::Values(StallCase{"beforeTls", true, false, false, "The HTTPS connection was not established"},
                                           StallCase{"beforeHead", false, true, false, "The HTTPS response head did not arrive"},
                                           StallCase{"midBody", false, false, true, "The HTTPS response body stalled"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The limit on the system's own clock: a handshake that never ends, which only the limit can end
// however busy the machine is.
TEST_F(MetadataFetch, OnTheSystemsClockAStalledHandshakeEndsAtThePhaseLimit) {
    // Real time passes here, so the fixture's 30 s limit is cut to 300 ms.
    settings.metadataFetchPhaseTimeout = 300ms;
    gateway.stallHandshakes = true;
    gateway.serve(path(), GatewayResponse::body(object));
    EXPECT_EQ(failureOf(resolve()), "TimeoutException after 0:00:00.300000: The HTTPS connection was not established");
    EXPECT_TRUE(gateway.requests().empty());
    EXPECT_TRUE(spinUntil([&] { return gateway.allClosed(); }));
}

TEST_F(MetadataFetchOnTheClock, ChunksEachWithinTheLimitMayTogetherTakeLonger) {
    // The gateway's pauses run on the same fake clock, so advancing it releases the next chunk and
    // ages the fetch's limit together.
    gateway.clock = &clock;
    GatewayResponse response = GatewayResponse::body(object, false, 4);
    // Two pauses already make 700 ms, over the 600 ms limit, so the test passes only if the limit
    // starts again with each chunk.
    for (auto& chunk : response.chunks) chunk.pauseBefore = 350ms;
    gateway.serve(path(), response);
    std::optional<std::string> failure;
    QCoro::Task<> fetching = resolveInto(failure);
    ASSERT_TRUE(spinUntil([&] { return !gateway.requests().empty(); }));
    // Four silences of 350 ms, 1.4 s in all: each one within the limit.
    for (size_t chunk = 0; chunk < response.chunks.size(); ++chunk) {
        // The fetch must take in the previous chunk before the clock moves on; otherwise two
        // silences would add up to 700 ms and end it.
        letTheFetchRead();
        ASSERT_FALSE(failure.has_value()) << "ended before chunk " << chunk << ": " << *failure;
        clock.advance(350ms);
    }
    // The last advance released the fourth chunk, after which the body ends and the fetch
    // completes.
    ASSERT_TRUE(spinUntil([&] { return failure.has_value(); }));
    EXPECT_EQ(*failure, "");
}

TEST_F(MetadataFetch, PlainHttpOrUserInformationIsRefusedWithoutAConnection) {
    const std::string hostPort = "127.0.0.1:" + std::to_string(gateway.port());
    chain::NativeMetadataHttpFetcher fetcher(settings, gateway.trustPem());
    // Right host and port with a wrong scheme or user information, so a connection could be made
    // if the URL were not refused first.
    for (const std::string& url : {"http://" + hostPort + path(), "https://user@" + hostPort + path(),
                                   "https://user:pw@" + hostPort + path()}) {
        EXPECT_EQ(failureOf(fetcher.fetch(url, object.size())), "Bad state: NFT metadata retrieval requires plain HTTPS.")
            << url;
    }
    // The condition is never true, so this just runs the event loop for 100 ms, time for a stray
    // connection to show up.
    spinUntil([] { return false; }, 100);
    EXPECT_TRUE(gateway.connections().empty());
}

// --- The resolver with a fake fetcher ------------------------------------------------------------

/// Answers every fetch with `body` and remembers what it was asked.
struct FakeFetcher {
    std::string body;
    std::vector<std::pair<std::string, size_t>> calls;

    // The function keeps a pointer to this object, not a copy: `body` may be changed before the
    // next fetch, and the object must outlive the resolver that uses it.
    chain::NftMetadataFetcher function() {
        return [this](std::string url, size_t length) -> QCoro::Task<std::vector<uint8_t>> {
            // The requested length is recorded but not applied to the answer, so a wrong length
            // has to be caught by the resolver's own check.
            calls.emplace_back(url, length);
            co_return std::vector<uint8_t>(body.begin(), body.end());
        };
    }
};

class MetadataResolver : public ::testing::Test {
protected:
    // The origin only has to be well formed, as no connection is made: the fake answers in its
    // place.
    MetadataResolver() {
        settings = platform::settings::builtIn();
        settings.metadataGatewayOrigin = "https://gateway.example";
        fake.body = approvedObject(kCid);
    }

    // Makes a new resolver on every call, so changes a test makes to `settings` or `fake`
    // beforehand take effect.
    std::string resolveFailure(const std::string& reference) {
        chain::ApprovedNftMetadataResolver resolver(settings, fake.function());
        return failureOf(resolver.resolve(reference));
    }

    platform::settings::Settings settings;
    FakeFetcher fake;
};

TEST_F(MetadataResolver, AcceptsOnlyTheBareIpfsFormOfAnApprovedCid) {
    const std::string notApproved = "Bad state: NFT metadata reference is not an approved IPFS URI.";
    // An empty second value means accepted. The CID sits where a URI has its host, which is
    // case-insensitive, so its upper-case form is accepted too. The last row has the right form
    // but a CID outside the table, and gets a message of its own.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"ipfs://" + kCid, ""},
        {"ipfs://" + [] { std::string upper = kCid; for (auto& c : upper) c = static_cast<char>(std::toupper(c)); return upper; }(), ""},
        {"ipfs://" + kCid + "/", notApproved},
        {"ipfs://" + kCid + "?filename=a.json", notApproved},
        {"ipfs://" + kCid + "#top", notApproved},
        {"https://" + kCid, notApproved},
        {"ipfs://user@" + kCid, notApproved},
        {"ipfs://" + kCid + ":8080", notApproved},
        {"ipfs://", notApproved},
        {"ipfs:" + kCid, notApproved},
        {"ipfs://bafkreiaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
         "Bad state: NFT metadata CID is not in the approved NELK set."},
    };
    for (const auto& [reference, failure] : rows) {
        fake.calls.clear();
        EXPECT_EQ(resolveFailure(reference), failure) << reference;
        // A refused reference must not reach the fetcher: one call when accepted, none otherwise.
        EXPECT_EQ(fake.calls.size(), failure.empty() ? 1u : 0u) << reference;
    }
}

TEST_F(MetadataResolver, FetchesBelowTheOriginWithOneSlashAndTheApprovedLength) {
    settings.metadataGatewayOrigin = "https://gateway.example/";
    EXPECT_EQ(resolveFailure("ipfs://" + kCid), "");
    ASSERT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(fake.calls[0].first, "https://gateway.example/ipfs/" + kCid);
    // The fetcher is told the approved length beforehand, which lets it refuse a longer body while
    // it is still arriving.
    EXPECT_EQ(fake.calls[0].second, settings.approvedNftMetadata.at(kCid).length);
}

TEST_F(MetadataResolver, ComparesLengthAndDigestBeforeDecodingAndParsing) {
    // A made-up CID is enough: the resolver goes by the length and digest recorded in the table
    // and does not derive them from the CID, as the first row's success shows.
    const std::string cid = "bafkreibbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
    struct Row {
        const char* name;
        std::string approvedBytes;  // what the table approves
        std::string servedBytes;    // what the gateway gives
        std::string failure;
    };
    const std::string object = R"({"name":"x"})";
    // Rows serving just what is approved pass length and digest and so reach decoding. "shorter"
    // has 11 of 12 bytes and fails on length before its digest is compared. In "badUtf8" the text
    // before the bad byte is 9 bytes long, hence offset 9: 0xC3 opens a two-byte sequence that
    // 0x28 cannot continue.
    const std::vector<Row> rows = {
        {"approvedObject", object, object, ""},
        {"sameLengthOtherDigest", object, R"({"name":"y"})", "Bad state: NFT metadata hash does not match the approved record."},
        {"shorter", object, object.substr(1), "Bad state: NFT metadata length does not match the approved record."},
        {"jsonArray", "[1,2]", "[1,2]", "FormatException: NFT metadata must be a JSON object."},
        {"badUtf8", "{\"name\":\"\xC3\x28\"}", "{\"name\":\"\xC3\x28\"}", "FormatException: Invalid UTF-8 byte sequence at offset 9"},
        {"badJson", "{\"name\":", "{\"name\":", "FormatException: "},
    };
    for (const auto& row : rows) {
        // Replaces the whole table, so the row's object is the sole approved one.
        settings.approvedNftMetadata = {
            {cid, ApprovedNftMetadataBinding{row.approvedBytes.size(),
                                             chain::sha256Hex(std::vector<uint8_t>(row.approvedBytes.begin(),
                                                                                   row.approvedBytes.end()))}}};
        fake.body = row.servedBytes;
        const std::string failure = resolveFailure("ipfs://" + cid);
        // For broken JSON the parser's own wording follows the prefix, so just the prefix is
        // compared.
        if (row.failure == "FormatException: ") {
            EXPECT_THAT(failure, ::testing::StartsWith(row.failure)) << row.name;
        } else {
            EXPECT_EQ(failure, row.failure) << row.name;
        }
    }
}

TEST_F(MetadataResolver, TakesOnlyAPlainHttpsOrigin) {
    const std::vector<std::pair<std::string, std::string>> accepted = {
        {"https://gateway.example", "https://gateway.example"},
        {"https://gateway.example/", "https://gateway.example"},
        {"https://Gateway.Example:8443", "https://gateway.example:8443"},
    };
    // The result is the normal form that paths are appended to: no trailing slash, the host in
    // lower case, the port kept.
    for (const auto& [origin, plain] : accepted) EXPECT_EQ(chain::_validateGateway(origin), plain) << origin;
    for (const std::string origin :
         {"http://gateway.example", "https://user@gateway.example", "https://gateway.example/ipfs",
          "https://gateway.example?x=1", "https://gateway.example#f", "https://", "https:///ipfs", "gateway.example", ""}) {
        settings.metadataGatewayOrigin = origin;
        try {
            // The constructor itself throws, so a bad origin is refused before there is a
            // reference to resolve.
            chain::ApprovedNftMetadataResolver resolver(settings, fake.function());
            ADD_FAILURE() << origin << " accepted";
        } catch (const platform::errors::ArgumentError& e) {
            EXPECT_EQ(e.text(), "Invalid argument(s): A plain HTTPS metadata gateway origin is required.") << origin;
        }
    }
}

/// The CID's bytes: base32 (lower case, no padding) after the multibase prefix "b".
std::vector<uint8_t> cidBytes(const std::string& cid) {
    // A character's position is its 5-bit value: "a" is 0, "z" 25, "2" 26 and "7" 31.
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz234567";
    std::vector<uint8_t> out;
    uint32_t buffer = 0;
    int bits = 0;
    for (const char c : cid.substr(1)) {
        // Older bits are shifted out at the top without harm: at most 12 are still needed, 7 left
        // over plus 5 new. For "af" the values 0 and 5 give 10 bits; the upper 8 make the byte
        // 0x01 and 2 remain.
        buffer = (buffer << 5) | static_cast<uint32_t>(alphabet.find(c));
        bits += 5;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(buffer >> bits));
        }
    }
    // Bits that do not fill a byte are dropped: 58 characters carry 290 bits, which is 36 bytes
    // and 2 bits of padding.
    return out;
}

TEST(ApprovedNftMetadataTable, EachBuiltInEntryIsTheRawCidOfItsObjectAndResolves) {
    const auto settings = platform::settings::builtIn();
    ASSERT_EQ(settings.approvedNftMetadata.size(), 4u);
    for (const auto& [cid, binding] : settings.approvedNftMetadata) {
        const std::string object = approvedObject(cid);
        const std::vector<uint8_t> bytes(object.begin(), object.end());
        // The "b" prefix and 58 characters for 36 bytes: 4 of header and 32 of digest.
        EXPECT_EQ(cid.size(), 59u);
        EXPECT_EQ(binding.length, bytes.size()) << cid;
        EXPECT_EQ(binding.sha256, chain::sha256Hex(bytes)) << cid;
        // CIDv1, raw codec, SHA-256 multihash of the object.
        std::vector<uint8_t> expected{0x01, 0x55, 0x12, 0x20};
        // Turns the 64 hex digits into the 32 bytes that follow the header, so the CID must name
        // the very digest the table records.
        const auto digest = chain::hashBytes(binding.sha256);
        expected.insert(expected.end(), digest.begin(), digest.end());
        EXPECT_EQ(cidBytes(cid), expected) << cid;

        // Serves the file's bytes with an empty call list, so each object also passes the
        // resolver's own checks and parses to JSON with a "name".
        FakeFetcher fake{object, {}};
        chain::ApprovedNftMetadataResolver resolver(settings, fake.function());
        EXPECT_TRUE(runTask(resolver.resolve("ipfs://" + cid)).json.find("name")) << cid;
    }
}

} // namespace
