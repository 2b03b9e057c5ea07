/*
 * Runs the WebSocket RPC client against a scripted node on the loopback interface, covering
 * queuing, matching of replies, errors, reconnects, watch streams, closing and TLS, and then
 * checks how the factory picks a client. A test usually scripts the node, starts calls as tasks
 * and drives them with runTask or spinUntil, which keep the event loop turning. What the node
 * recorded is then compared with what the client returned. Scripts must be in place before the
 * call they are meant for, and calls that must be in flight are awaited at the node before the
 * connection is dropped.
 */
#include "platform/rpc/http_rpc_client.h"
#include "platform/rpc/rpc_provider_factory.h"
#include "platform/rpc/websocket_rpc_client.h"

#include "platform/errors/errors.h"
#include "support/fake_clock.h"
#include "support/node/test_node.h"
#include "support/test_support.h"

#include <QWebSocket>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {
using namespace zuvo::platform;
using namespace std::chrono_literals;
using rpc::RpcReply;
using rpc::SocketState;
using rpc::WebSocketRpcClient;
using zuvo::testing::NodeScript;
using zuvo::testing::runTask;
using zuvo::testing::spinUntil;
using zuvo::testing::TestNode;
using ::testing::HasSubstr;

/// Far beyond what a call to the loopback node takes, however busy the machine.
constexpr int kLimitMs = 30'000;

// Uses the node's own client options unchanged. Tests that need a different limit, clock or TLS
// setup copy those options, alter them and call create themselves.
std::shared_ptr<WebSocketRpcClient> connectTo(const TestNode& node) {
    return WebSocketRpcClient::create(node.url(), node.clientOptions());
}

/// Lets the event loop run for a while, for checks that something does not happen.
void settle(int ms = 100) {
    // The predicate never holds, so this spins for the full time. It is real time, and a FakeClock
    // does not move with it.
    spinUntil([] { return false; }, ms);
}

TEST(WebSocketRpcClient, QueuesRequestsUntilTheSocketOpensWithIdsFromZero) {
    TestNode node;
    auto client = connectTo(node);
    // The event loop has not been run since the client was created, so both calls below are made
    // before the socket can open and have to wait in the queue.
    ASSERT_EQ(client->socketState(), SocketState::connecting);
    auto chain = client->request("system_chain");
    auto head = client->request("chain_getFinalizedHead");
    EXPECT_EQ(runTask(std::move(chain), kLimitMs).result, json::Value("ZUVO"));
    EXPECT_EQ(runTask(std::move(head), kLimitMs).result, json::Value(node.finalizedHead().hash));
    ASSERT_EQ(node.requests().size(), 2u);
    // Ids follow the order of the calls, starting at 0, even though both were queued before the
    // connection existed.
    EXPECT_EQ(node.requests()[0].id, json::Value(0));
    EXPECT_EQ(node.requests()[1].id, json::Value(1));
    EXPECT_EQ(client->socketState(), SocketState::connected);
}

TEST(WebSocketRpcClient, EveryRequestIsAJsonRpc20CallOfFourMembers) {
    TestNode node;
    auto client = connectTo(node);
    EXPECT_EQ(runTask(client->request("system_chain"), kLimitMs).result, json::Value("ZUVO"));
    // The null inside the parameter list must reach the node as a second parameter; the check of
    // params below would fail if it were left out.
    EXPECT_EQ(runTask(client->request("state_getStorage", json::List{"0x3a636f6465", nullptr}), kLimitMs).error,
              std::nullopt);
    ASSERT_EQ(node.requests().size(), 2u);
    for (const auto& request : node.requests()) EXPECT_EQ(request.envelopeFault, "") << request.method;
    EXPECT_EQ(node.requests()[1].params, (json::List{"0x3a636f6465", nullptr}));

    // The test node refuses, as a node does, a call of another protocol version; and a call that
    // lacks one of the four members.
    QWebSocket raw;
    // A bare socket is used because the client cannot be made to send a malformed call. Answers
    // are collected in order of arrival and read by index.
    QStringList answers;
    QObject::connect(&raw, &QWebSocket::textMessageReceived, [&](const QString& text) { answers << text; });
    raw.open(QUrl(QString::fromStdString(node.url())));
    ASSERT_TRUE(spinUntil([&] { return raw.state() == QAbstractSocket::ConnectedState; }, kLimitMs));
    // Call 7 has the wrong version text and call 8 has no params. Call 9 is well formed and shows
    // that the connection still serves calls after two refusals.
    raw.sendTextMessage(R"({"id":7,"jsonrpc":"2","method":"system_chain","params":[]})");
    raw.sendTextMessage(R"({"id":8,"jsonrpc":"2.0","method":"system_chain"})");
    raw.sendTextMessage(R"({"id":9,"jsonrpc":"2.0","method":"system_chain","params":[]})");
    ASSERT_TRUE(spinUntil([&] { return answers.size() == 3; }, kLimitMs));
    EXPECT_EQ(json::parse(answers[0].toStdString()),
              json::parse(R"({"jsonrpc":"2.0","id":7,"error":{"code":-32600,"message":"Invalid request"}})"));
    EXPECT_EQ(*json::parse(answers[1].toStdString()).find("error")->find("code"), json::Value(-32600));
    EXPECT_EQ(*json::parse(answers[2].toStdString()).find("result"), json::Value("ZUVO"));
}

TEST(WebSocketRpcClient, MatchesOutOfOrderRepliesById) {
    TestNode node;
    // The first reply waits on the node's clock until the second one has been taken.
    zuvo::testing::FakeClock nodeClock;
    // The node's clock moves only through advance(), so the delayed reply cannot overtake the
    // other one, however slow the machine is.
    node.setClock(&nodeClock);
    node.script("system_chain", NodeScript::delayed(80ms), 1);
    auto client = connectTo(node);
    std::vector<std::string> order;
    // Records the order in which replies resume their callers. A coroutine lambda reaches its
    // captures through the closure object, so track must outlive both tasks; name is taken by
    // value because it is read after the suspension.
    auto track = [&order](QCoro::Task<RpcReply> task, std::string name) -> QCoro::Task<RpcReply> {
        RpcReply reply = co_await std::move(task);
        order.push_back(name);
        co_return reply;
    };
    auto slow = track(client->request("system_chain"), "chain");
    auto fast = track(client->request("system_properties"), "properties");
    // The quick reply has to be awaited before the clock moves. Waiting for the slow one first
    // would only run into the time limit, since nothing else advances the clock by the 80 ms it
    // needs.
    const auto properties = runTask(std::move(fast), kLimitMs);
    nodeClock.advance(80ms);
    const auto chain = runTask(std::move(slow), kLimitMs);
    EXPECT_EQ(order, (std::vector<std::string>{"properties", "chain"}));
    EXPECT_EQ(chain.result, json::Value("ZUVO"));
    ASSERT_TRUE(properties.result.isMap());
    EXPECT_EQ(*properties.result.find("tokenSymbol"), json::Value("ZUVK"));
}

TEST(WebSocketRpcClient, ReturnsAnErrorReplyApartFromTheResult) {
    TestNode node;
    node.script("state_getStorage", NodeScript::error(-32000, "Unknown block"), 1);
    auto client = connectTo(node);
    RpcReply reply;
    // An error sent by the node is an ordinary reply to the awaiting caller. It becomes an
    // exception only when resultOrThrow is called, which adds the method name to the text.
    ASSERT_NO_THROW(reply = runTask(client->request("state_getStorage", {"0x00"}), kLimitMs));
    ASSERT_TRUE(reply.hasError());
    EXPECT_EQ(reply.error->code, -32000);
    EXPECT_EQ(reply.error->message, "Unknown block");
    EXPECT_TRUE(reply.result.isNull());
    try {
        reply.resultOrThrow("state_getStorage");
        FAIL() << "an error reply must not give a result";
    } catch (const rpc::RpcCallError& e) {
        EXPECT_EQ(e.text(), "Exception: state_getStorage failed: Unknown block (code -32000)");
    }
}

TEST(WebSocketRpcClient, AReplyOverTheMessageLimitFailsItsReadWhichIsNotSentAgain) {
    TestNode node;
    auto options = node.clientOptions();
    // The scripted reply is 8,194 characters with its 0x, about twice this limit even before the
    // JSON around it is counted.
    options.maxMessageSize = 4096;
    auto client = WebSocketRpcClient::create(node.url(), options);
    runTask(client->request("system_chain"), kLimitMs);
    node.script("state_getMetadata", NodeScript::reply("0x" + std::string(8192, 'a')), 1);
    try {
        runTask(client->request("state_getMetadata", {"0x00"}), kLimitMs);
        FAIL() << "an oversized reply must fail its request";
    } catch (const rpc::ReplyTooLargeError& e) {
        EXPECT_EQ(e.text(), "Bad state: The node's reply to state_getMetadata is larger than the message limit of 4096 "
                            "bytes; the request was not sent again.");
    }
    // The client reconnects and goes on; the oversized read was asked once.
    EXPECT_EQ(runTask(client->request("system_chain"), kLimitMs).result, json::Value("ZUVO"));
    // A count of 2 would mean that the read was put back in the queue on reconnect, where the same
    // large reply could break the connection again and again.
    EXPECT_EQ(node.count("state_getMetadata"), 1u);
}

TEST(WebSocketRpcClient, AfterADropResendsPendingReadsButFailsThePendingSubmission) {
    TestNode node;
    node.setStorage("0x01", "0xaa");
    node.setStorage("0x02", "0xbb");
    auto client = connectTo(node);
    runTask(client->request("system_chain"), kLimitMs);
    // The two hangs are used up by the first sending of the two reads, so the resent reads get the
    // stored values. The submission hangs once as well, which leaves three calls pending at the
    // drop.
    node.script("state_getStorage", NodeScript::hang(), 2);
    node.script("author_submitExtrinsic", NodeScript::hang(), 1);
    auto read1 = client->request("state_getStorage", {"0x01"});
    auto read2 = client->request("state_getStorage", {"0x02"});
    auto submit = client->request("author_submitExtrinsic", {"0x0102"});
    // Four requests are the opening system_chain, two reads and the submission. All must have
    // arrived before the drop: a submission still in the queue would be sent after the reconnect
    // instead of failing.
    ASSERT_TRUE(spinUntil([&] { return node.requests().size() == 4; }, kLimitMs));

    node.dropConnections();
    EXPECT_EQ(runTask(std::move(read1), kLimitMs).result, json::Value("0xaa"));
    EXPECT_EQ(runTask(std::move(read2), kLimitMs).result, json::Value("0xbb"));
    try {
        runTask(std::move(submit), kLimitMs);
        FAIL() << "a submission pending at the drop must fail";
    } catch (const rpc::SubmissionOutcomeUnknownError& e) {
        EXPECT_THAT(e.text(), HasSubstr("outcome is unknown"));
        EXPECT_THAT(e.text(), HasSubstr("Check the account balance"));
    }
    // Gives a wrongly repeated submission time to arrive before the counts are taken.
    settle();
    // One opening for the first connection and one for the reconnect.
    EXPECT_EQ(client->openCount(), 2);
    EXPECT_EQ(client->pendingCount(), 0u);
    EXPECT_EQ(node.count("author_submitExtrinsic"), 1u);
    // Each read went out once on each connection.
    const auto reads = node.requestsFor("state_getStorage");
    ASSERT_EQ(reads.size(), 4u);
    EXPECT_EQ(reads[0].connection, 0);
    EXPECT_EQ(reads[1].connection, 0);
    EXPECT_EQ(reads[2].connection, 1);
    EXPECT_EQ(reads[3].connection, 1);
    // A resent read keeps its id, so the new reply still finds the call that is waiting for it.
    EXPECT_EQ(reads[2].id, reads[0].id);
}

TEST(WebSocketRpcClient, ReconnectsAfterTheBackOffAndSendsASubmissionThatNeverLeft) {
    TestNode node;
    zuvo::testing::FakeClock clock;
    auto options = node.clientOptions();
    // The back-off runs on this clock, so the test decides to the millisecond when the reconnect
    // is due.
    options.clock = &clock;
    options.reconnectInitialDelay = 100ms;
    auto client = WebSocketRpcClient::create(node.url(), options);
    runTask(client->request("system_chain"), kLimitMs);

    node.dropConnections();
    // Waiting for this state ensures that the submission below is made with no open socket. Made
    // earlier, it could be written to the dying connection and its outcome would be unknown.
    ASSERT_TRUE(spinUntil([&] { return client->socketState() == SocketState::reconnecting; }, kLimitMs));
    // Made while the socket is down: it has not reached the node, so it is safe to send later.
    auto submit = client->request("author_submitExtrinsic", {"0x0102"});
    // With a delay of 100 ms, 99 ms must not reconnect, and the single millisecond added
    // afterwards must.
    clock.advance(99ms);
    settle();
    EXPECT_EQ(node.connectionCount(), 1);
    clock.advance(1ms);
    const auto reply = runTask(std::move(submit), kLimitMs);
    EXPECT_FALSE(reply.hasError());
    EXPECT_EQ(node.connectionCount(), 2);
    EXPECT_EQ(node.count("author_submitExtrinsic"), 1u);
}

TEST(WebSocketRpcClient, DeliversNoticesInOrderOnTheirOwnStreams) {
    TestNode node;
    const std::string h1 = "0x" + std::string(64, '1');
    const std::string h2 = "0x" + std::string(64, '2');
    // The first status of each watch races ahead of its subscribe reply.
    node.setWatchStatuses({json::Value("ready"), json::Map{{"inBlock", h1}}}, true);
    auto client = connectTo(node);
    auto a = runTask(client->submitAndWatchExtrinsic("0x01"), kLimitMs);
    auto b = runTask(client->submitAndWatchExtrinsic("0x02"), kLimitMs);
    ASSERT_TRUE(a.subscription && b.subscription);
    ASSERT_NE(a.subscription->id(), b.subscription->id());
    // The notices go out in the opposite order to the subscriptions, so a client that routed by
    // arrival and not by id would swap the last status of the two streams.
    node.sendNotice(b.subscription->id(), json::Map{{"finalized", h2}});
    node.sendNotice(a.subscription->id(), json::Value("dropped"));

    using Kind = rpc::TransactionStatus::Kind;
    // Takes up to n notices from a stream. It returns early when the stream has ended or a notice
    // has no status, and the short list then fails the comparison.
    auto kinds = [](std::shared_ptr<rpc::Subscription> s, size_t n) {
        std::vector<std::pair<Kind, std::optional<std::string>>> out;
        for (size_t i = 0; i < n; ++i) {
            auto notice = runTask(s->next(), kLimitMs);
            if (!notice || !notice->status) return out;
            EXPECT_EQ(notice->method, "author_extrinsicUpdate");
            out.emplace_back(notice->status->kind, notice->status->blockHash());
        }
        return out;
    };
    using Seen = std::vector<std::pair<Kind, std::optional<std::string>>>;
    EXPECT_EQ(kinds(a.subscription, 3),
              (Seen{{Kind::ready, std::nullopt}, {Kind::inBlock, h1}, {Kind::dropped, std::nullopt}}));
    EXPECT_EQ(kinds(b.subscription, 3), (Seen{{Kind::ready, std::nullopt}, {Kind::inBlock, h1}, {Kind::finalized, h2}}));

    // Cancelling makes the client tell the node to stop the watch. After that, next() gives an
    // empty value, whereas a stream cut off by a lost connection throws.
    runTask(a.subscription->cancel(), kLimitMs);
    EXPECT_EQ(node.unwatchedIds(), std::vector<std::string>{a.subscription->id()});
    EXPECT_EQ(runTask(a.subscription->next(), kLimitMs), std::nullopt);
}

TEST(WebSocketRpcClient, ASubscriptionIdThatIsANumberOpensItsStreamAndRoutesItsNotices) {
    TestNode node;
    node.numericWatchIds = true;
    const std::string h1 = "0x" + std::string(64, '1');
    node.setWatchStatuses({json::Value("ready")});
    auto client = connectTo(node);
    auto a = runTask(client->submitAndWatchExtrinsic("0x01"), kLimitMs);
    auto b = runTask(client->submitAndWatchExtrinsic("0x02"), kLimitMs);
    ASSERT_FALSE(a.reply.hasError());
    ASSERT_TRUE(a.subscription && b.subscription);
    // The node sends the id as a JSON number, and the client holds it as decimal text. Notices
    // must be converted in the same way, or they would not find their stream.
    EXPECT_EQ(a.subscription->id(), "7000");
    EXPECT_EQ(b.subscription->id(), "7001");
    node.sendNotice("7001", json::Map{{"inBlock", h1}});
    node.sendNotice("7000", json::Value("dropped"));

    using Kind = rpc::TransactionStatus::Kind;
    // Takes exactly one notice, so the order of the four checks below is also the order within
    // each stream.
    const auto next = [](const std::shared_ptr<rpc::Subscription>& s) {
        auto notice = runTask(s->next(), kLimitMs);
        return notice && notice->status ? std::optional<Kind>(notice->status->kind) : std::nullopt;
    };
    EXPECT_EQ(next(a.subscription), Kind::ready);
    EXPECT_EQ(next(a.subscription), Kind::dropped);
    EXPECT_EQ(next(b.subscription), Kind::ready);
    EXPECT_EQ(next(b.subscription), Kind::inBlock);
}

TEST(WebSocketRpcClient, ARefusedWatchGivesTheErrorAndNoStream) {
    TestNode node;
    node.setExtrinsicValidator([](const auto&, const auto&) { return zuvo::testing::ExtrinsicVerdict::refuse("bad proof"); });
    auto client = connectTo(node);
    auto reply = runTask(client->submitAndWatchExtrinsic("0x01"), kLimitMs);
    // The refusal comes back as a reply and not as an exception, so callers have to look at the
    // error before using the subscription, which is null here.
    ASSERT_TRUE(reply.reply.hasError());
    EXPECT_EQ(reply.reply.error->code, 1010);
    EXPECT_EQ(reply.subscription, nullptr);
}

TEST(WebSocketRpcClient, ADropEndsLiveStreamsAndFailsAWatchInFlightWithoutResending) {
    TestNode node;
    auto client = connectTo(node);
    auto live = runTask(client->submitAndWatchExtrinsic("0x01"), kLimitMs);
    ASSERT_TRUE(live.subscription);
    // Scripted only after the first watch is live, so that the drop hits the second one while its
    // subscribe reply is still outstanding.
    node.script("author_submitAndWatchExtrinsic", NodeScript::drop(), 1);
    EXPECT_THROW(runTask(client->submitAndWatchExtrinsic("0x02"), kLimitMs), rpc::SubmissionOutcomeUnknownError);
    // The stream ends with an exception, so a caller can tell a lost connection from a watch it
    // cancelled itself.
    EXPECT_THROW(runTask(live.subscription->next(), kLimitMs), errors::StateError);
    // Reconnected and working, and the watch was not sent a second time.
    EXPECT_EQ(runTask(client->request("system_chain"), kLimitMs).result, json::Value("ZUVO"));
    // One call for 0x01 and one for 0x02; a third would be a resend, which could submit the same
    // transaction twice.
    EXPECT_EQ(node.count("author_submitAndWatchExtrinsic"), 2u);
}

TEST(WebSocketRpcClient, AClosedClientFailsWhatIsPendingAndStopsReconnecting) {
    TestNode node;
    // Without a count the script applies to every call of this method, so the request stays
    // pending until the client is closed.
    node.script("system_chain", NodeScript::hang());
    auto client = connectTo(node);
    auto pending = client->request("system_chain");
    // The request must have reached the node, so that closing is tested on a call in flight and
    // not on one in the queue.
    ASSERT_TRUE(spinUntil([&] { return node.count("system_chain") == 1; }, kLimitMs));
    runTask(client->close(), kLimitMs);
    EXPECT_THROW(runTask(std::move(pending), kLimitMs), rpc::ClientClosedError);
    EXPECT_THROW(runTask(client->request("system_health"), kLimitMs), rpc::ClientClosedError);
    EXPECT_EQ(client->socketState(), SocketState::closed);
    // A client that still reconnected after close() would open a second connection during the
    // settle.
    node.dropConnections();
    settle();
    EXPECT_EQ(node.connectionCount(), 1);
}

TEST(WebSocketRpcClient, AcceptsRepliesOfSeveralMegabytes) {
    TestNode node;
    // 8 MiB of digits and the 0x make 8,388,610 characters in one reply, which the limits in the
    // node's client options have to admit.
    node.metadataHex = "0x" + std::string(8 * 1024 * 1024, 'c');
    auto client = connectTo(node);
    const auto reply = runTask(client->request("state_getMetadata", {node.bestHead().hash}), 20'000);
    ASSERT_TRUE(reply.result.isString());
    EXPECT_EQ(reply.result.asString().size(), node.metadataHex.size());
}

TEST(WebSocketRpcClient, SecureSocketWorksWithTheTrustedTestCertificate) {
    TestNode node(TestNode::Transport::wss);
    // The options from the node let the client accept its certificate; the next test replaces
    // their TLS part and is refused.
    auto client = connectTo(node);
    EXPECT_EQ(runTask(client->request("system_chain"), kLimitMs).result, json::Value("ZUVO"));
}

TEST(WebSocketRpcClient, SecureSocketRefusesACertificateItDoesNotTrust) {
    TestNode node(TestNode::Transport::wss);
    const auto stranger = zuvo::testing::TestCertificate::make();
    struct Case {
        const char* name;
        // With no value the client falls back on the system's authorities, which do not know the
        // node's certificate.
        std::optional<QSslConfiguration> ssl;
    };
    const Case cases[] = {{"system authorities", std::nullopt},
                          {"another certificate", stranger.trustingClientConfiguration()}};
    for (const auto& c : cases) {
        auto options = node.clientOptions();
        options.sslConfiguration = c.ssl;
        auto client = WebSocketRpcClient::create(node.url(), options);
        auto reply = client->request("system_chain");
        // Waits for the socket error and not for the reply: the call stays queued while the
        // handshake fails, and only close() ends it.
        ASSERT_TRUE(spinUntil([&] { return !client->lastSocketError().empty(); }, kLimitMs)) << c.name;
        settle();
        EXPECT_THAT(client->lastSocketError(), HasSubstr("TLS")) << c.name;
        EXPECT_NE(client->socketState(), SocketState::connected) << c.name;
        // Nothing may be sent before the certificate is accepted, so the node must not have seen
        // the queued call.
        EXPECT_EQ(node.count("system_chain"), 0u) << c.name;
        runTask(client->close(), kLimitMs);
        EXPECT_THROW(runTask(std::move(reply), kLimitMs), rpc::ClientClosedError) << c.name;
    }
}

TEST(RpcProviderFactory, ChoosesTheClientByScheme) {
    // The cast gives null for any other client type, so each check proves which class was made. No
    // connection is awaited, so these addresses need not answer.
    EXPECT_NE(std::dynamic_pointer_cast<WebSocketRpcClient>(rpc::makeRpcProvider("ws://127.0.0.1:9")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<WebSocketRpcClient>(rpc::makeRpcProvider("wss://rpc.example:443")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<rpc::HttpRpcClient>(rpc::makeRpcProvider("https://rpc.example")), nullptr);
    // Another scheme, a host and port without a scheme, and an empty text are all refused, with
    // the input quoted in the error.
    for (const std::string uri : {"ftp://rpc.example", "rpc.example:9944", ""}) {
        try {
            rpc::makeRpcProvider(uri);
            ADD_FAILURE() << uri;
        } catch (const errors::GeneralError& e) {
            EXPECT_EQ(e.text(), "Exception: Invalid url: " + uri);
        }
    }
}

} // namespace
