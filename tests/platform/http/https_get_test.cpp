#include "platform/http/https_get.h"

#include "platform/errors/errors.h"
#include "support/fake_clock.h"
#include "support/gateway/test_gateway.h"
#include "support/test_support.h"
#include "silent_lookup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>

namespace {
using namespace zuvo::platform;
using namespace std::chrono_literals;
using zuvo::testing::FakeClock;
using zuvo::testing::GatewayResponse;
using zuvo::testing::runTask;
using zuvo::testing::spinUntil;
using zuvo::testing::TestGateway;
using ::testing::HasSubstr;

/// Reads the whole body of a stream.
QCoro::Task<std::vector<std::string>> readAll(http::HttpsGetStream& stream) {
    std::vector<std::string> chunks;
    while (true) {
        std::optional<QByteArray> chunk = co_await stream.nextChunk();
        if (!chunk) break;
        chunks.push_back(chunk->toStdString());
    }
    co_return chunks;
}

QCoro::Task<std::vector<std::string>> getAll(std::string url, http::HttpsGetOptions options) {
    std::unique_ptr<http::HttpsGetStream> stream = co_await http::HttpsGetStream::open(url, "application/json", options);
    std::vector<std::string> chunks = co_await readAll(*stream);
    co_return chunks;
}

class HttpsGet : public ::testing::Test {
protected:
    http::HttpsGetOptions options() const {
        http::HttpsGetOptions o;
        o.trustPem = gateway.trustPem();
        // Far beyond what a handshake or a transfer here takes, however busy the machine: no
        // phase races these tests. The tests of the limits move a clock of their own.
        o.connectTimeout = 30s;
        o.openTimeout = 30s;
        o.headTimeout = 30s;
        o.chunkTimeout = 30s;
        return o;
    }
    std::string url(const std::string& path) const { return gateway.origin() + path; }

    TestGateway gateway;
};

TEST_F(HttpsGet, StreamsTheBytesAsSentAsksOnlyForWhatItAcceptsAndClosesItsConnection) {
    const std::string body = R"({"name":"Nelk #1","image":"ipfs://x"})";
    GatewayResponse response = GatewayResponse::body(body, true, 3);
    response.chunks[1].pauseBefore = 50ms;
    response.chunks[2].pauseBefore = 50ms;
    gateway.serve("/ipfs/a", response);

    auto stream = runTask(http::HttpsGetStream::open(url("/ipfs/a"), "application/json", options()));
    EXPECT_EQ(stream->head().status, 200);
    EXPECT_EQ(stream->head().contentLength, static_cast<int64_t>(body.size()));
    const auto chunks = runTask(readAll(*stream));
    EXPECT_EQ(chunks.size(), 3u);
    std::string joined;
    for (const auto& c : chunks) joined += c;
    EXPECT_EQ(joined, body);

    ASSERT_EQ(gateway.requests().size(), 1u);
    const auto& request = gateway.requests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/ipfs/a");
    // Nothing beyond what the request needs: no agent, language, encoding or cache headers.
    EXPECT_EQ(request.headers, (std::map<std::string, std::string>{{"host", "127.0.0.1:" + std::to_string(gateway.port())},
                                                                   {"accept", "application/json"}}));
    stream.reset();
    EXPECT_TRUE(spinUntil([&] { return gateway.allClosed(); }));
    EXPECT_EQ(gateway.connections().size(), 1u);
}

TEST_F(HttpsGet, HandsARedirectBackWithoutFollowingIt) {
    gateway.serve("/ipfs/b", GatewayResponse::body("{}"));
    gateway.serve("/ipfs/a", GatewayResponse::statusOnly(301, {{"Location", url("/ipfs/b")}}));
    auto stream = runTask(http::HttpsGetStream::open(url("/ipfs/a"), "application/json", options()));
    EXPECT_EQ(stream->head().status, 301);
    EXPECT_EQ(runTask(readAll(*stream)), std::vector<std::string>{});
    ASSERT_EQ(gateway.requests().size(), 1u);
    EXPECT_EQ(gateway.requests()[0].path, "/ipfs/a");
}

TEST_F(HttpsGet, RefusesAContentEncodedBodyInsteadOfDecompressingIt) {
    GatewayResponse response = GatewayResponse::body(zuvo::testing::gzipped(R"({"a":1})"));
    response.headers = {{"Content-Encoding", "gzip"}};
    gateway.serve("/ipfs/a", response);
    try {
        runTask(getAll(url("/ipfs/a"), options()));
        FAIL() << "a gzip body was accepted";
    } catch (const errors::HttpError& e) {
        EXPECT_THAT(e.message(), HasSubstr("gzip"));
        EXPECT_EQ(e.url(), url("/ipfs/a"));
    }
    EXPECT_TRUE(spinUntil([&] { return gateway.allClosed(); }));
}

TEST_F(HttpsGet, RefusesACertificateTheSystemDoesNotTrust) {
    gateway.serve("/ipfs/a", GatewayResponse::body("{}"));
    http::HttpsGetOptions untrusting = options();
    untrusting.trustPem.reset();
    EXPECT_THROW(runTask(getAll(url("/ipfs/a"), untrusting)), errors::HttpError);
    EXPECT_TRUE(gateway.requests().empty());
}

TEST_F(HttpsGet, RefusesACertificateThatDoesNotNameTheHost) {
    // curl takes every name below "localhost" to the loopback addresses itself; the gateway's
    // certificate names 127.0.0.1 and localhost, not this one.
    gateway.serve("/ipfs/a", GatewayResponse::body("{}"));
    const std::string elsewhere = "https://gateway.localhost:" + std::to_string(gateway.port()) + "/ipfs/a";
    EXPECT_THROW(runTask(getAll(elsewhere, options())), errors::HttpError);
    EXPECT_FALSE(gateway.connections().empty());
    EXPECT_TRUE(gateway.requests().empty());
}

TEST_F(HttpsGet, TakesNoProxyFromTheEnvironment) {
    // A proxy that is not there: a GET that went through it would never reach the gateway.
    const std::vector<std::pair<const char*, const char*>> proxies = {
        {"https_proxy", "http://127.0.0.1:9"}, {"HTTPS_PROXY", "http://127.0.0.1:9"}, {"all_proxy", "http://127.0.0.1:9"},
        {"ALL_PROXY", "http://127.0.0.1:9"},   {"no_proxy", ""},                      {"NO_PROXY", ""}};
    std::vector<std::pair<const char*, std::optional<QByteArray>>> before;
    for (const auto& [name, value] : proxies) {
        before.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv(name, value);
    }
    gateway.serve("/ipfs/a", GatewayResponse::body("{}"));
    std::vector<std::string> chunks;
    EXPECT_NO_THROW(chunks = runTask(getAll(url("/ipfs/a"), options())));
    for (const auto& [name, value] : before) {
        if (value) {
            qputenv(name, *value);
        } else {
            qunsetenv(name);
        }
    }
    EXPECT_EQ(chunks, std::vector<std::string>{"{}"});
    EXPECT_EQ(gateway.requests().size(), 1u);
}

/// What became of a GET run in the background.
struct Outcome {
    bool done = false;
    std::string body;
    std::string failure;
};

QCoro::Task<> getInto(std::string url, http::HttpsGetOptions options, Outcome& out) {
    try {
        std::unique_ptr<http::HttpsGetStream> stream = co_await http::HttpsGetStream::open(url, "application/json", options);
        while (true) {
            std::optional<QByteArray> chunk = co_await stream->nextChunk();
            if (!chunk) break;
            out.body += chunk->toStdString();
        }
    } catch (const errors::Error& e) {
        out.failure = e.text();
    }
    out.done = true;
}

struct LimitCase {
    const char* name;
    bool stallHandshake;
    GatewayResponse response;
    /// The connection limit, when it is not the 8 s of the others.
    std::chrono::milliseconds connectTimeout;
    /// Each step moves the clock, then waits until this much of the body arrived; the GET must
    /// still run after every step.
    std::vector<std::pair<std::chrono::milliseconds, size_t>> steps;
    /// The last move, after which the GET ends with `failure` ("" for none) and `body`.
    std::chrono::milliseconds last;
    std::string failure;
    std::string body;
};

class HttpsGetLimits : public HttpsGet, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(HttpsGetLimits, EachPhaseEndsAtItsOwnLimitOnTheClock) {
    const auto& c = GetParam();
    FakeClock clock;
    gateway.clock = &clock;
    gateway.stallHandshakes = c.stallHandshake;
    gateway.serve("/ipfs/a", c.response);
    http::HttpsGetOptions limits = options();
    limits.clock = &clock;
    limits.connectTimeout = c.connectTimeout;
    limits.openTimeout = limits.headTimeout = limits.chunkTimeout = 8000ms;

    Outcome out;
    QCoro::Task<> running = getInto(url("/ipfs/a"), limits, out);
    // The clock starts once the gateway holds the connection (and has its request, if it may).
    ASSERT_TRUE(spinUntil([&] { return c.stallHandshake ? !gateway.connections().empty() : !gateway.requests().empty(); }));
    for (const auto& step : c.steps) {
        // No structured binding: clang 14 cannot capture one in a lambda.
        const size_t bodyBytes = step.second;
        clock.advance(step.first);
        EXPECT_TRUE(spinUntil([&] { return out.body.size() >= bodyBytes; })) << step.first.count();
        spinUntil([&] { return out.done; }, 50);
        ASSERT_FALSE(out.done) << "ended early: " << out.failure;
    }
    clock.advance(c.last);
    ASSERT_TRUE(spinUntil([&] { return out.done; }));
    EXPECT_EQ(out.failure, c.failure);
    EXPECT_EQ(out.body, c.body);
    EXPECT_TRUE(spinUntil([&] { return gateway.allClosed(); }));
}

/// "0123456789ab" in three chunked pieces, each after 5 s, then nothing more when `stall`.
GatewayResponse drippedBody(bool stall) {
    GatewayResponse r = GatewayResponse::body("0123456789ab", false, 3);
    for (auto& chunk : r.chunks) chunk.pauseBefore = 5000ms;
    r.stallAfterChunks = stall;
    return r;
}

const std::string kTimedOut = "TimeoutException after 0:00:08.000000: ";

INSTANTIATE_TEST_SUITE_P(
    Phases, HttpsGetLimits,
    ::testing::Values(
        LimitCase{"connection", true, GatewayResponse::body("{}"), 8000ms, {{7999ms, 0}}, 1ms,
                  kTimedOut + "The HTTPS connection was not established", ""},
        // The request cannot go before the handshake; its own limit ends the wait first here.
        LimitCase{"opening", true, GatewayResponse::body("{}"), 20'000ms, {{7999ms, 0}}, 1ms,
                  kTimedOut + "The HTTPS request was not sent", ""},
        // Head bytes that keep coming do not move the head's limit.
        LimitCase{"drippedHead", false,
                  GatewayResponse::rawBytes("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}", 18, 5000ms), 8000ms,
                  {{5000ms, 0}, {2999ms, 0}}, 1ms, kTimedOut + "The HTTPS response head did not arrive", ""},
        // The silence limit starts again with every chunk, and ends a silence after the last.
        LimitCase{"drippedBodyThenSilence", false, drippedBody(true), 8000ms,
                  {{5000ms, 4}, {5000ms, 8}, {5000ms, 12}, {7999ms, 12}}, 1ms,
                  kTimedOut + "The HTTPS response body stalled", "0123456789ab"},
        LimitCase{"drippedBodyToItsEnd", false, drippedBody(false), 8000ms, {{5000ms, 4}, {5000ms, 8}}, 5000ms, "",
                  "0123456789ab"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpsGet, TheHeadsLimitStartsOnceTheRequestHasGone) {
    FakeClock clock;
    gateway.clock = &clock;
    gateway.handshakeDelay = 5000ms;
    GatewayResponse silent = GatewayResponse::body("{}");
    silent.stallBeforeHead = true;
    gateway.serve("/ipfs/a", silent);
    http::HttpsGetOptions limits = options();
    limits.clock = &clock;
    limits.connectTimeout = limits.openTimeout = limits.headTimeout = limits.chunkTimeout = 8000ms;

    Outcome out;
    QCoro::Task<> running = getInto(url("/ipfs/a"), limits, out);
    ASSERT_TRUE(spinUntil([&] { return !gateway.connections().empty(); }));
    // The handshake takes 5 s of the connection's 8; the request goes at once after it.
    clock.advance(5000ms);
    ASSERT_TRUE(spinUntil([&] { return !gateway.requests().empty(); }));
    clock.advance(7999ms);
    spinUntil([&] { return out.done; }, 100);
    ASSERT_FALSE(out.done) << "ended early: " << out.failure;
    clock.advance(1ms);
    ASSERT_TRUE(spinUntil([&] { return out.done; }));
    EXPECT_EQ(out.failure, kTimedOut + "The HTTPS response head did not arrive");
}

TEST_F(HttpsGet, AReaderThatFallsBehindHoldsTheServerBackAndAbortClosesTheConnection) {
    GatewayResponse response;
    // Far more than the test could ever take: the body only ends when the client stops it.
    response.endlessBytes = int64_t{1} << 40;
    gateway.serve("/ipfs/a", response);
    http::HttpsGetOptions capped = options();
    capped.readBufferSize = 4096;
    auto stream = runTask(http::HttpsGetStream::open(url("/ipfs/a"), "application/json", capped));
    for (int i = 0; i < 3; ++i) {
        const auto chunk = runTask(stream->nextChunk());
        ASSERT_TRUE(chunk);
        EXPECT_LE(chunk->size(), 4096);
    }
    // The reader takes nothing more: what the gateway gets out comes to rest at what the
    // sockets between them hold, and no further body is pulled into the stream.
    int64_t sent = -1;
    bool settled = false;
    for (int round = 0; round < 150 && !settled; ++round) {
        spinUntil([] { return false; }, 200);
        const int64_t now = gateway.connections()[0].bodyBytesSent;
        settled = now == sent;
        sent = now;
    }
    EXPECT_TRUE(settled) << sent;
    EXPECT_LT(sent, 16LL * 1024 * 1024);
    stream->abort();
    EXPECT_EQ(runTask(stream->nextChunk()), std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return gateway.allClosed(); }));
}

struct BufferCase {
    const char* name;
    int64_t readBufferSize;
    /// The size the stream works with: never less than the 1024 bytes curl reads at once.
    int size;
    /// Chunked framing, read with the body, leaves chunks a little short of the size.
    bool chunked = false;
};

class HttpsGetReadBuffer : public HttpsGet, public ::testing::WithParamInterface<BufferCase> {};

TEST_P(HttpsGetReadBuffer, AReaderBehindTheNetworkGetsEveryByteInChunksOfTheBuffersSize) {
    const auto& c = GetParam();
    std::string body;
    for (int i = 0; body.size() < 40'000; ++i) body += std::to_string(i) + ",";
    gateway.serve("/ipfs/a", GatewayResponse::body(body, !c.chunked, 40));
    http::HttpsGetOptions sized = options();
    sized.readBufferSize = c.readBufferSize;
    auto stream = runTask(http::HttpsGetStream::open(url("/ipfs/a"), "application/json", sized));
    // The whole body is on its way before the first chunk is taken.
    ASSERT_TRUE(spinUntil([&] { return gateway.allSent(); }));
    std::string joined;
    size_t largest = 0;
    for (const auto& chunk : runTask(readAll(*stream))) {
        largest = std::max(largest, chunk.size());
        joined += chunk;
    }
    EXPECT_LE(largest, static_cast<size_t>(c.size));
    if (!c.chunked) {
        EXPECT_EQ(largest, static_cast<size_t>(c.size));
    }
    EXPECT_EQ(joined, body);
}

INSTANTIATE_TEST_SUITE_P(Sizes, HttpsGetReadBuffer,
                         ::testing::Values(BufferCase{"belowCurlsLeast", 100, 1024}, BufferCase{"curlsLeast", 1024, 1024},
                                           BufferCase{"larger", 4096, 4096},
                                           BufferCase{"chunkedAtCurlsLeast", 1024, 1024, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FramingCase {
    const char* name;
    GatewayResponse response;
    /// The body read, or none when the response is refused with an HttpError.
    std::optional<std::string> body;
};

class HttpsGetFraming : public HttpsGet, public ::testing::WithParamInterface<FramingCase> {};

TEST_P(HttpsGetFraming, TheResponseIsReadAsHttp11Says) {
    const auto& c = GetParam();
    gateway.serve("/ipfs/a", c.response);
    try {
        auto stream = runTask(http::HttpsGetStream::open(url("/ipfs/a"), "application/json", options()));
        std::string joined;
        for (const auto& chunk : runTask(readAll(*stream))) joined += chunk;
        EXPECT_EQ(stream->head().status, 200);
        EXPECT_EQ(std::optional<std::string>(joined), c.body);
    } catch (const errors::HttpError& e) {
        EXPECT_FALSE(c.body) << "refused: " << e.text();
        EXPECT_EQ(e.url(), url("/ipfs/a"));
    }
    EXPECT_TRUE(spinUntil([&] { return gateway.allClosed(); }));
}

const std::string kChunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
const std::string kLongExtension = "3;" + std::string(1100, 'e') + "\r\nabc\r\n0\r\n\r\n";
const std::string kShortExtension = "3;" + std::string(900, 'e') + "\r\nabc\r\n0\r\n\r\n";

/// Seventy field lines of a thousand bytes each, named `prefix` and a number: more than a head
/// or a trailer may hold.
std::string longFieldLines(const std::string& prefix, char fill) {
    std::string lines;
    for (int i = 0; i < 70; ++i) lines += prefix + std::to_string(i) + ": " + std::string(1000, fill) + "\r\n";
    return lines;
}

GatewayResponse raw(const std::string& bytes, GatewayResponse::End end = GatewayResponse::End::stay) {
    return GatewayResponse::rawBytes(bytes, SIZE_MAX, {}, end);
}

INSTANTIATE_TEST_SUITE_P(
    Rfc9112, HttpsGetFraming,
    ::testing::Values(
        FramingCase{"interimHeadsSkipped",
                    raw("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a.css>; rel=preload\r\n\r\n"
                        "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}"),
                    "{}"},
        // The folded line belongs to X-A: the body is read by its length, not as chunked.
        FramingCase{"foldedLineContinuesItsField",
                    raw("HTTP/1.1 200 OK\r\nX-A: a\r\n Transfer-Encoding: chunked\r\nContent-Length: 13\r\n\r\n"
                        "3\r\nabc\r\n0\r\n\r\n"),
                    "3\r\nabc\r\n0\r\n\r\n"},
        FramingCase{"chunkLineOverTheBoundAtOnce", raw(kChunkedHead + kLongExtension), std::nullopt},
        FramingCase{"chunkLineOverTheBoundDripped",
                    GatewayResponse::rawBytes(kChunkedHead + kLongExtension, 40, 2ms), std::nullopt},
        FramingCase{"chunkLineWithinTheBoundDripped",
                    GatewayResponse::rawBytes(kChunkedHead + kShortExtension, 40, 2ms), "abc"},
        FramingCase{"chunkSizeWithSign", raw(kChunkedHead + "+3\r\nabc\r\n0\r\n\r\n"), std::nullopt},
        FramingCase{"chunkSizeWithHexPrefix", raw(kChunkedHead + "0x3\r\nabc\r\n0\r\n\r\n"), std::nullopt},
        FramingCase{"contentLengthWithSign", raw("HTTP/1.1 200 OK\r\nContent-Length: +3\r\n\r\nabc"), std::nullopt},
        FramingCase{"contentLengthWithHexPrefix", raw("HTTP/1.1 200 OK\r\nContent-Length: 0x3\r\n\r\nabc"),
                    std::nullopt},
        FramingCase{"statusWithSign", raw("HTTP/1.1 +200 OK\r\nContent-Length: 2\r\n\r\n{}"), std::nullopt},
        FramingCase{"versionNotANumber", raw("HTTP/1.x 200 OK\r\nContent-Length: 2\r\n\r\n{}"), std::nullopt},
        FramingCase{"spaceBeforeTheColon",
                    raw("HTTP/1.1 200 OK\r\nTransfer-Encoding : chunked\r\nContent-Length: 13\r\n\r\n"
                        "3\r\nabc\r\n0\r\n\r\n"),
                    std::nullopt},
        FramingCase{"gzipThenIdentity",
                    raw("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Encoding: identity\r\n"
                        "Content-Length: 2\r\n\r\n{}"),
                    std::nullopt},
        FramingCase{"identityThenGzip",
                    raw("HTTP/1.1 200 OK\r\nContent-Encoding: identity\r\nContent-Encoding: gzip\r\n"
                        "Content-Length: 2\r\n\r\n{}"),
                    std::nullopt},
        // Faulty framing: which of two lengths holds is what a smuggled response plays on.
        FramingCase{"lengthBesideATransferCoding",
                    raw("HTTP/1.1 200 OK\r\nContent-Length: 13\r\nTransfer-Encoding: chunked\r\n\r\n"
                        "3\r\nabc\r\n0\r\n\r\n"),
                    std::nullopt},
        FramingCase{"transferCodingInHttp10",
                    raw("HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
                        GatewayResponse::End::close),
                    std::nullopt},
        FramingCase{"lengthInAnInterimHead",
                    raw("HTTP/1.1 100 Continue\r\nContent-Length: 5\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}"),
                    std::nullopt},
        FramingCase{"transferCodingInAnInterimHead",
                    raw("HTTP/1.1 103 Early Hints\r\nTransfer-Encoding: chunked\r\n\r\n"
                        "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n{}"),
                    std::nullopt},
        // A fold is white space: the joined value keeps none at either end.
        FramingCase{"foldedValueTrimmed",
                    raw("HTTP/1.1 200 OK\r\nContent-Encoding:\r\n identity\r\nContent-Length: 2\r\n\r\n{}"), "{}"},
        FramingCase{"foldedBlankLineTrimmed",
                    raw("HTTP/1.1 200 OK\r\nContent-Encoding: identity\r\n \t\r\nContent-Length: 2\r\n\r\n{}"), "{}"},
        // Unfolded, a framing field reads as chunked or as a length; curl, which does not unfold,
        // reads the same bytes to the close: two readings of one body. (A length that only a fold
        // brings, curl refuses itself.)
        FramingCase{"foldContinuesATransferCoding",
                    raw("HTTP/1.1 200 OK\r\nTransfer-Encoding:\r\n chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
                        GatewayResponse::End::close),
                    std::nullopt},
        // A fold after a length is refused whatever it brings, white space too.
        FramingCase{"blankFoldAfterALength", raw("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n \t\r\n\r\n{}"),
                    std::nullopt},
        // The bounds of our own: a head, a chunk size and a trailer of at most so much.
        FramingCase{"headOverItsBound",
                    raw("HTTP/1.1 200 OK\r\n" + longFieldLines("X-", 'h') + "Content-Length: 2\r\n\r\n{}"),
                    std::nullopt},
        FramingCase{"chunkedTwice",
                    raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n"
                        "3\r\nabc\r\n0\r\n\r\n"),
                    std::nullopt},
        FramingCase{"twoDifferentLengths", raw("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n{}x"),
                    std::nullopt},
        FramingCase{"bareCarriageReturnInAField", raw("HTTP/1.1 200 OK\r\nX-A: a\rb\r\nContent-Length: 2\r\n\r\n{}"),
                    std::nullopt},
        FramingCase{"chunkSizeOverItsBound", raw(kChunkedHead + "1000000000000000\r\nabc\r\n0\r\n\r\n"), std::nullopt},
        FramingCase{"trailerOverItsBound",
                    raw(kChunkedHead + "3\r\nabc\r\n0\r\n" + longFieldLines("T-", 't') + "\r\n"),
                    std::nullopt},
        FramingCase{"statedLengthCut", raw("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nabc", GatewayResponse::End::cut),
                    std::nullopt},
        FramingCase{"chunkedBodyCut", raw(kChunkedHead + "3\r\nabc\r\n", GatewayResponse::End::cut), std::nullopt},
        // A body that runs to the end of the connection cannot tell a cut from its end: curl
        // takes the TCP close as the end even without TLS's close_notify. The metadata fetch
        // catches what is missing with its length check.
        FramingCase{"unstatedLengthCutWithoutTlsClose", raw("HTTP/1.1 200 OK\r\n\r\nabc", GatewayResponse::End::cut),
                    "abc"}),
    [](const auto& info) { return std::string(info.param.name); });

/// The longest the event loop went without turning while one lives, seen by a 5 ms timer.
class LoopWatch {
public:
    LoopWatch() {
        QObject::connect(&_tick, &QTimer::timeout, [this] { _note(); });
        _tick.start(5);
    }
    std::chrono::milliseconds longestPause() {
        _note();
        return _longest;
    }

private:
    void _note() {
        const auto now = std::chrono::steady_clock::now();
        _longest = std::max(_longest, std::chrono::duration_cast<std::chrono::milliseconds>(now - _last));
        _last = now;
    }
    QTimer _tick;
    std::chrono::steady_clock::time_point _last = std::chrono::steady_clock::now();
    std::chrono::milliseconds _longest{0};
};

TEST_F(HttpsGet, ANameLookupThatNeverAnswersEndsOnTheConnectionLimitAndNeverHoldsTheLoop) {
    // curl and its TLS library are set up by a first GET, which is not what is watched.
    gateway.serve("/ipfs/a", GatewayResponse::body("{}"));
    runTask(getAll(url("/ipfs/a"), options()));

    zuvo::testing::SilentLookup silent;
    FakeClock clock;
    http::HttpsGetOptions limits = options();
    limits.clock = &clock;
    limits.connectTimeout = 1000ms;
    limits.openTimeout = limits.headTimeout = limits.chunkTimeout = 8000ms;
    LoopWatch watch;
    Outcome out;
    QCoro::Task<> running =
        getInto(std::string("https://") + zuvo::testing::SilentLookup::kName + "/ipfs/a", limits, out);
    // The lookup was made and held, not skipped.
    ASSERT_TRUE(spinUntil([&] { return silent.started() >= 1; }));
    clock.advance(999ms);
    spinUntil([&] { return out.done; }, 100);
    ASSERT_FALSE(out.done) << "ended early: " << out.failure;
    clock.advance(1ms);
    ASSERT_TRUE(spinUntil([&] { return out.done; }));
    EXPECT_EQ(out.failure, "TimeoutException after 0:00:01.000000: The HTTPS connection was not established");
    // A lookup run on the event loop would hold it until the lookup gives up
    // (SilentLookup::kGiveUpAfter), and so would an end that waited for the lookup; half of that
    // leaves room for a slow turn of a busy machine's loop.
    EXPECT_LT(watch.longestPause(), zuvo::testing::SilentLookup::kGiveUpAfter / 2);
}

TEST_F(HttpsGet, RefusesOtherSchemesAndUserInformationBeforeConnecting) {
    const std::string hostPort = "127.0.0.1:" + std::to_string(gateway.port());
    for (const std::string& bad : {"http://" + hostPort + "/ipfs/a", "https://user@" + hostPort + "/ipfs/a",
                                   "https://user:secret@" + hostPort + "/ipfs/a", "ftp://" + hostPort + "/ipfs/a",
                                   std::string("https:///ipfs/a")}) {
        EXPECT_THROW(runTask(getAll(bad, options())), errors::ArgumentError) << bad;
    }
    spinUntil([] { return false; }, 100);
    EXPECT_TRUE(gateway.connections().empty());
}

} // namespace
