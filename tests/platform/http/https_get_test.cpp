#include "platform/http/https_get.h"

#include "platform/errors/errors.h"
#include "support/gateway/test_gateway.h"
#include "support/test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

namespace {
using namespace zuvo::platform;
using namespace std::chrono_literals;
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
        o.trust = gateway.trust();
        o.connectTimeout = 2000ms;
        o.openTimeout = 2000ms;
        o.headTimeout = 2000ms;
        o.chunkTimeout = 2000ms;
        return o;
    }
    std::string url(const std::string& path) const { return gateway.origin() + path; }

    TestGateway gateway;
};

TEST_F(HttpsGet, StreamsTheBytesAsSentAsksForIdentityAndClosesItsConnection) {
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
    // Nothing beyond what the request needs: no language, agent or cache headers. Identity
    // encoding keeps the length and digest checks on the bytes as the server sent them.
    EXPECT_EQ(request.headers, (std::map<std::string, std::string>{{"host", "127.0.0.1:" + std::to_string(gateway.port())},
                                                                   {"accept", "application/json"},
                                                                   {"accept-encoding", "identity"},
                                                                   {"connection", "close"}}));
    stream.reset();
    EXPECT_TRUE(spinUntil([&] { return gateway.allClosed(); }, 5000));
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
    EXPECT_TRUE(spinUntil([&] { return gateway.allClosed(); }, 5000));
}

TEST_F(HttpsGet, RefusesACertificateTheSystemDoesNotTrust) {
    gateway.serve("/ipfs/a", GatewayResponse::body("{}"));
    http::HttpsGetOptions untrusting = options();
    untrusting.trust.reset();
    EXPECT_THROW(runTask(getAll(url("/ipfs/a"), untrusting)), errors::HttpError);
    EXPECT_TRUE(gateway.requests().empty());
}

struct StallCase {
    const char* name;
    bool stallHandshake;
    GatewayResponse response;
    /// The one limit kept short; the others are generous, so a slow machine cannot hit them.
    std::chrono::milliseconds http::HttpsGetOptions::*limit;
    std::string text;
};

class HttpsGetStalls : public HttpsGet, public ::testing::WithParamInterface<StallCase> {};

TEST_P(HttpsGetStalls, EachPhaseEndsAtItsOwnLimit) {
    const auto& c = GetParam();
    gateway.stallHandshakes = c.stallHandshake;
    gateway.serve("/ipfs/a", c.response);
    http::HttpsGetOptions limits = options();
    limits.connectTimeout = limits.openTimeout = limits.headTimeout = limits.chunkTimeout = 10'000ms;
    limits.*c.limit = c.limit == &http::HttpsGetOptions::connectTimeout ? 400ms
                      : c.limit == &http::HttpsGetOptions::headTimeout  ? 600ms
                                                                        : 700ms;
    try {
        runTask(getAll(url("/ipfs/a"), limits), 10'000);
        FAIL() << "no time-out";
    } catch (const errors::TimeoutError& e) {
        EXPECT_EQ(e.text(), c.text);
    }
    EXPECT_TRUE(spinUntil([&] { return gateway.allClosed(); }, 5000));
}

GatewayResponse stalledHead() {
    GatewayResponse r = GatewayResponse::body("{}");
    r.stallBeforeHead = true;
    return r;
}

GatewayResponse stalledBody() {
    GatewayResponse r = GatewayResponse::body("{\"a\":", false);
    r.stallAfterChunks = true;
    return r;
}

INSTANTIATE_TEST_SUITE_P(
    Phases, HttpsGetStalls,
    ::testing::Values(
        StallCase{"beforeTls", true, GatewayResponse::body("{}"), &http::HttpsGetOptions::connectTimeout,
                  "TimeoutException after 0:00:00.400000: The HTTPS connection was not established"},
        StallCase{"beforeHead", false, stalledHead(), &http::HttpsGetOptions::headTimeout,
                  "TimeoutException after 0:00:00.600000: The HTTPS response head did not arrive"},
        StallCase{"midBody", false, stalledBody(), &http::HttpsGetOptions::chunkTimeout,
                  "TimeoutException after 0:00:00.700000: The HTTPS response body stalled"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpsGet, TheChunkLimitStartsAgainWithEveryChunk) {
    GatewayResponse response = GatewayResponse::body("0123456789ab", false, 4);
    for (auto& chunk : response.chunks) chunk.pauseBefore = 250ms;
    gateway.serve("/ipfs/a", response);
    http::HttpsGetOptions limits = options();
    limits.chunkTimeout = 450ms;
    std::string joined;
    for (const auto& c : runTask(getAll(url("/ipfs/a"), limits), 10'000)) joined += c;
    EXPECT_EQ(joined, "0123456789ab");
}

TEST_F(HttpsGet, ChunksStayWithinTheReadBufferAndAbortClosesTheConnection) {
    GatewayResponse response;
    response.endlessBytes = 32LL * 1024 * 1024;
    gateway.serve("/ipfs/a", response);
    http::HttpsGetOptions capped = options();
    capped.readBufferSize = 4096;
    auto stream = runTask(http::HttpsGetStream::open(url("/ipfs/a"), "application/json", capped));
    for (int i = 0; i < 3; ++i) {
        const auto chunk = runTask(stream->nextChunk());
        ASSERT_TRUE(chunk);
        EXPECT_LE(chunk->size(), 4096);
    }
    stream->abort();
    EXPECT_EQ(runTask(stream->nextChunk()), std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return gateway.allClosed(); }, 5000));
    EXPECT_LT(gateway.connections()[0].bodyBytesSent, 16LL * 1024 * 1024);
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
