/*
 * Tests how the wallet provider opens, checks, replaces and closes its node connection, first
 * against a loopback node and then against clients answered by hand. The first rig gives the
 * provider real websocket clients of that node; the second gives it clients whose replies and
 * closes the test releases itself, so that two overlapping checks can be finished in a chosen
 * order. Both rigs keep the clients their factory makes, so a test can still look at one the
 * provider has dropped, and both record state and error at each change signal. Where the 20-second
 * readiness limit matters, a fake clock replaces real time, and the request must be under way
 * before that clock is advanced.
 */
#include "chain/zuvo_wallet_provider.h"

#include "platform/errors/errors.h"
#include "platform/rpc/websocket_rpc_client.h"
#include "support/fake_clock.h"
#include "support/node/test_node.h"
#include "support/test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>

namespace {
using namespace zuvo;
using namespace std::chrono_literals;
using chain::WalletConnectionState;
using chain::ZuvoWalletProvider;
using platform::rpc::RpcReply;
using zuvo::testing::NodeScript;
using zuvo::testing::runTask;
using zuvo::testing::spinUntil;
using zuvo::testing::TestNode;
namespace json = platform::json;
namespace rpc = platform::rpc;

/// Far beyond what a call to the loopback node takes, however busy the machine.
constexpr int kLimitMs = 30'000;
// A wrong chain name, an error reply and a timeout all end in this one text. Only a failure to
// make the client, as with a bad scheme, gives a text of its own.
const std::string kReadinessError = "Bad state: ZUVO RPC readiness check failed.";

/// Every state the observers were told of, in order.
struct Observer {
    // State and error are read inside the signal, so each entry is what an observer would see at
    // that very moment, and the two vectors always grow together.
    explicit Observer(ZuvoWalletProvider& provider) {
        QObject::connect(&provider, &ZuvoWalletProvider::changed, &provider, [this, &provider] {
            states.push_back(provider.state());
            errors.push_back(provider.lastError());
        });
    }
    std::vector<WalletConnectionState> states;
    std::vector<std::optional<std::string>> errors;
};

/// A provider wired to the test node, counting the clients it makes.
struct Rig {
    // Only the endpoint and, if one is given, the clock differ from the built-in settings; a null
    // clock leaves the built-in one in place. The factory captures `this`, so a Rig has to stay
    // where it was built.
    explicit Rig(TestNode& node, platform::async::Clock* clock = nullptr) : node(node) {
        auto settings = platform::settings::builtIn();
        settings.nodeEndpoint = node.url();
        if (clock) settings.clock = clock;
        provider = std::make_unique<ZuvoWalletProvider>(settings, [this](const std::string& uri) {
            auto client = rpc::WebSocketRpcClient::create(uri, this->node.clientOptions());
            clients.push_back(client);
            return std::shared_ptr<rpc::RpcProvider>(client);
        });
        observer = std::make_unique<Observer>(*provider);
    }
    // Used again each time the provider makes a client, so the node has to outlive the rig.
    TestNode& node;
    // Shared ownership keeps a client alive after the provider lets go of it, which is how tests
    // can check that a dropped client was really closed.
    std::vector<std::shared_ptr<rpc::WebSocketRpcClient>> clients;
    std::unique_ptr<ZuvoWalletProvider> provider;
    std::unique_ptr<Observer> observer;
};

// The reply must be the string "ZUVO" to the letter: another case, a trailing space or a value of
// another type fails just as an error reply or silence does. Each case gets a fresh node, clock
// and rig, so no script or client carries over.
TEST(ZuvoWalletProvider, ReadinessNeedsExactlyZuvoInTime) {
    struct Case {
        const char* name;
        std::optional<NodeScript> script;  // none: the node's own answer "ZUVO"
        bool ready;
    };
    const Case cases[] = {
        {"ZUVO", std::nullopt, true},
        {"lower case", NodeScript::reply("zuvo"), false},
        {"trailing space", NodeScript::reply("ZUVO "), false},
        {"a number", NodeScript::reply(7), false},
        {"an error reply", NodeScript::error(-32000, "not yet"), false},
        {"silence", NodeScript::hang(), false},
    };
    for (const auto& c : cases) {
        TestNode node;
        if (c.script) node.script("system_chain", *c.script);
        zuvo::testing::FakeClock clock;
        Rig rig(node, &clock);
        auto connecting = rig.provider->connect();
        // The request has to be at the node first, so that the 20 seconds below fall on the
        // readiness check and not on the time before it.
        ASSERT_TRUE(spinUntil([&] { return node.count("system_chain") == 1; }, kLimitMs)) << c.name;
        if (c.script && c.script->kind == NodeScript::Kind::hang) clock.advance(20s);  // the limit passes
        runTask(std::move(connecting), kLimitMs);

        const auto end = c.ready ? WalletConnectionState::connected : WalletConnectionState::error;
        // Exactly two changes: "connecting", then the end state. A repeated signal or a passing
        // third state would fail the comparison.
        EXPECT_EQ(rig.observer->states, (std::vector{WalletConnectionState::connecting, end})) << c.name;
        EXPECT_EQ(rig.provider->state(), end) << c.name;
        EXPECT_EQ(rig.provider->provider() != nullptr, c.ready) << c.name;
        EXPECT_EQ(rig.provider->api() != nullptr, c.ready) << c.name;
        // A failed check is reported through the state and this text; connect() itself does not
        // throw, or runTask above would have passed the exception on.
        EXPECT_EQ(rig.provider->lastError(), c.ready ? std::nullopt : std::optional(kReadinessError)) << c.name;
        EXPECT_FALSE(rig.provider->connecting()) << c.name;
        if (!c.ready) {
            // The client that failed is closed, not left reconnecting in the background.
            ASSERT_EQ(rig.clients.size(), 1u);
            EXPECT_EQ(rig.clients[0]->socketState(), rpc::SocketState::closed) << c.name;
        }
    }
}

// The provider announces "connecting" before connect() returns, so an observer can call connect()
// again from inside the first call. That nested call must join the attempt under way: it is not
// ready at once, and in the end only one client exists. The 30 ms delay of the reply keeps the
// attempt open long enough to see this.
TEST(ZuvoWalletProvider, AConnectCallFromAnObserverOfTheFirstChangeWaitsForThatAttempt) {
    TestNode node;
    node.script("system_chain", NodeScript::delayed(30ms), 1);
    Rig rig(node);
    std::optional<QCoro::Task<>> nested;
    QObject::connect(rig.provider.get(), &ZuvoWalletProvider::changed, rig.provider.get(), [&] {
        // The signal comes again when the connection stands; without the guard that second signal
        // would replace the task the test is about.
        if (!nested) nested.emplace(rig.provider->connect());
    });
    auto first = rig.provider->connect();
    // No event loop has run yet, so a value here proves that the signal was sent during the call
    // to connect().
    ASSERT_TRUE(nested.has_value());
    EXPECT_FALSE(nested->isReady());
    runTask(std::move(*nested), kLimitMs);
    EXPECT_EQ(rig.provider->state(), WalletConnectionState::connected);
    runTask(std::move(first), kLimitMs);
    EXPECT_EQ(rig.clients.size(), 1u);
}

// Pins the limit to the millisecond on the injected clock: after 19,999 ms the attempt still
// waits, and one more millisecond makes the 20 seconds full and ends it.
TEST(ZuvoWalletProvider, ReadinessWaitsAsLongAsTheInjectedLimit) {
    TestNode node;
    node.script("system_chain", NodeScript::hang());
    zuvo::testing::FakeClock clock;
    Rig rig(node, &clock);
    auto connecting = rig.provider->connect();
    ASSERT_TRUE(spinUntil([&] { return node.count("system_chain") == 1; }, kLimitMs));
    clock.advance(19'999ms);
    // The condition never holds, so this waits its full 50 ms of real time and gives a limit that
    // fires too early the chance to show itself.
    spinUntil([] { return false; }, 50);
    EXPECT_FALSE(connecting.isReady());
    EXPECT_EQ(rig.provider->state(), WalletConnectionState::connecting);
    clock.advance(1ms);
    runTask(std::move(connecting), kLimitMs);
    EXPECT_EQ(rig.provider->lastError(), kReadinessError);
}

// Destroys the provider while one of its tasks is suspended, at three different points. The task
// must then end without the provider, and what arrives later must find nothing to resume on it.
TEST(ZuvoWalletProvider, DestroyedAtAnyMomentNothingResumesOnIt) {
    struct Case {
        const char* moment;
        /// Brings the provider to the moment and returns the task suspended there.
        std::function<QCoro::Task<>(TestNode&, ZuvoWalletProvider&)> reach;
    };
    // The node is told to hang only after the connection stands, because the first readiness check
    // needs its normal answer. The assertion returns from this lambda only, not from the test that
    // calls it.
    const auto connected = [](TestNode& node, ZuvoWalletProvider& provider) {
        runTask(provider.connect(), kLimitMs);
        ASSERT_EQ(provider.state(), WalletConnectionState::connected);
        node.script("system_chain", NodeScript::hang());
    };
    const std::vector<Case> cases = {
        {"an attempt's readiness check",
         [](TestNode& node, ZuvoWalletProvider& provider) -> QCoro::Task<> {
             node.script("system_chain", NodeScript::hang());
             return provider.connect();
         }},
        {"the check of a standing connection",
         [&](TestNode& node, ZuvoWalletProvider& provider) -> QCoro::Task<> {
             connected(node, provider);
             // Turns the Task<bool> into the Task<> that the table holds. The inner task is passed
             // as a parameter, not captured: parameters live in the coroutine's frame, while a
             // capture would die with the temporary lambda as soon as the call returned.
             return [](QCoro::Task<bool> t) -> QCoro::Task<> { co_await std::move(t); }(provider.ensureConnected());
         }},
        {"the close of a disconnect",
         [&](TestNode& node, ZuvoWalletProvider& provider) -> QCoro::Task<> {
             connected(node, provider);
             return provider.disconnect();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moment);
        TestNode node;
        zuvo::testing::FakeClock clock;
        Rig rig(node, &clock);
        auto suspended = c.reach(node, *rig.provider);
        // Gives the request or the close time to get going, so that the destruction hits a task in
        // the middle of its work.
        spinUntil([] { return false; }, 20);
        // Only the provider goes. The rig still holds the clients, so their socket state can be
        // read afterwards.
        rig.provider.reset();
        // Its clients are closed with it, so what waited on them ends at once, before any time
        // limit, and no client goes on reconnecting for the rest of the run.
        EXPECT_TRUE(spinUntil([&] { return suspended.isReady(); }, kLimitMs)) << "still waiting after the destruction";
        for (const auto& client : rig.clients) EXPECT_EQ(client->socketState(), rpc::SocketState::closed);
        // Whatever else was awaited ends now: time limits pass, sockets close, the node answers.
        clock.advance(20s);
        spinUntil([] { return false; }, 1200);
        runTask(std::move(suspended), kLimitMs);
    }
}

// A second connect() during an attempt waits for the same attempt, so both tasks finish together
// and one client is made. On a standing connection connect() returns without asking the node: the
// count of "system_chain" stays at 1 and the observer has seen just "connecting" and "connected".
TEST(ZuvoWalletProvider, TwoConnectCallsMakeOneClientAndAStandingConnectionIsNotRetested) {
    TestNode node;
    node.script("system_chain", NodeScript::delayed(30ms), 1);
    Rig rig(node);
    auto first = rig.provider->connect();
    auto second = rig.provider->connect();
    EXPECT_TRUE(rig.provider->connecting());
    runTask(std::move(second), kLimitMs);
    EXPECT_TRUE(first.isReady());
    EXPECT_EQ(rig.clients.size(), 1u);
    EXPECT_EQ(rig.provider->state(), WalletConnectionState::connected);

    runTask(rig.provider->connect(), kLimitMs);
    EXPECT_EQ(node.count("system_chain"), 1u);
    EXPECT_EQ(rig.observer->states.size(), 2u);
}

// Unlike connect(), ensureConnected() does test a standing connection. One request from connecting
// and one from the check make 2, and since the check succeeds, no signal is sent and no client is
// made.
TEST(ZuvoWalletProvider, EnsureConnectedOnAHealthyConnectionAsksOnceAndTellsNobody) {
    TestNode node;
    Rig rig(node);
    runTask(rig.provider->connect(), kLimitMs);
    const auto seen = rig.observer->states.size();
    EXPECT_TRUE(runTask(rig.provider->ensureConnected(), kLimitMs));
    EXPECT_EQ(node.count("system_chain"), 2u);
    EXPECT_EQ(rig.observer->states.size(), seen);
    EXPECT_EQ(rig.clients.size(), 1u);
}

// Follows the replacement from start to end: the check of the old client runs into the limit, the
// client is closed, "disconnected" is announced, and a new client goes through "connecting" to
// "connected".
TEST(ZuvoWalletProvider, EnsureConnectedReplacesAConnectionThatStoppedAnswering) {
    TestNode node;
    zuvo::testing::FakeClock clock;
    Rig rig(node, &clock);
    runTask(rig.provider->connect(), kLimitMs);
    auto oldApi = rig.provider->api();
    auto oldClient = rig.provider->provider();
    // The script holds for one request only. The check of the old client hangs, while the
    // readiness check of its replacement gets the node's own answer again.
    node.script("system_chain", NodeScript::hang(), 1);
    rig.observer->states.clear();

    auto ensuring = rig.provider->ensureConnected();
    ASSERT_TRUE(spinUntil([&] { return node.count("system_chain") == 2; }, kLimitMs));
    clock.advance(20s);
    EXPECT_TRUE(runTask(std::move(ensuring), kLimitMs));
    EXPECT_EQ(rig.observer->states, (std::vector{WalletConnectionState::disconnected, WalletConnectionState::connecting,
                                                 WalletConnectionState::connected}));
    EXPECT_EQ(rig.clients.size(), 2u);
    EXPECT_NE(rig.provider->provider(), oldClient);
    // The old objects stay usable for whoever holds them: closed, not dangling.
    EXPECT_EQ(oldApi->provider(), oldClient);
    EXPECT_EQ(oldClient->socketState(), rpc::SocketState::closed);
    // A request on the closed client fails with an error of its own; it neither waits forever nor
    // gets sent over the new connection.
    EXPECT_THROW(runTask(oldApi->rpc.state.getStorage({0x01}), kLimitMs), rpc::ClientClosedError);
}

// From the error state there is no connection to check, so the first call goes straight to a new
// attempt and the second joins it. The failed client and its successor make 2 clients in all.
TEST(ZuvoWalletProvider, EnsureConnectedAfterAnErrorStartsOneAttemptWithTheErrorCleared) {
    TestNode node;
    node.script("system_chain", NodeScript::reply("elsewhere"), 1);
    Rig rig(node);
    runTask(rig.provider->connect(), kLimitMs);
    ASSERT_EQ(rig.provider->state(), WalletConnectionState::error);
    // Both records are emptied, so that front() below belongs to the first signal of the new
    // attempt.
    rig.observer->states.clear();
    rig.observer->errors.clear();

    auto a = rig.provider->ensureConnected();
    auto b = rig.provider->ensureConnected();  // during the attempt: waits for it
    EXPECT_TRUE(runTask(std::move(a), kLimitMs));
    EXPECT_TRUE(runTask(std::move(b), kLimitMs));
    EXPECT_EQ(rig.clients.size(), 2u);
    EXPECT_EQ(rig.observer->states, (std::vector{WalletConnectionState::connecting, WalletConnectionState::connected}));
    // The old error is already gone when "connecting" is announced, so an observer does not see it
    // next to the new attempt.
    EXPECT_EQ(rig.observer->errors.front(), std::nullopt);
}

// Disconnects once from a working connection and once from an error. Both end in "disconnected",
// but after the error its text stays readable until a new attempt clears it.
TEST(ZuvoWalletProvider, DisconnectClosesTheClientAndKeepsTheLastError) {
    TestNode node;
    Rig rig(node);
    runTask(rig.provider->connect(), kLimitMs);
    ASSERT_EQ(rig.provider->state(), WalletConnectionState::connected);
    runTask(rig.provider->disconnect(), kLimitMs);
    EXPECT_EQ(rig.provider->state(), WalletConnectionState::disconnected);
    EXPECT_EQ(rig.provider->provider(), nullptr);
    EXPECT_EQ(rig.provider->api(), nullptr);
    EXPECT_EQ(rig.clients.back()->socketState(), rpc::SocketState::closed);

    node.script("system_chain", NodeScript::error(1, "x"), 1);
    runTask(rig.provider->connect(), kLimitMs);
    ASSERT_EQ(rig.provider->state(), WalletConnectionState::error);
    runTask(rig.provider->disconnect(), kLimitMs);
    EXPECT_EQ(rig.provider->state(), WalletConnectionState::disconnected);
    EXPECT_EQ(rig.provider->lastError(), kReadinessError);
    EXPECT_EQ(rig.observer->states.back(), WalletConnectionState::disconnected);
}

// No factory is passed, so the provider makes its client in its default way, which rejects the
// address. The exception does not leave connect(); its text goes into lastError behind the
// "Exception: " prefix.
TEST(ZuvoWalletProvider, AnEndpointOfAnotherSchemeEndsInError) {
    auto settings = platform::settings::builtIn();
    settings.nodeEndpoint = "ftp://rpc.example";
    ZuvoWalletProvider provider(settings);
    runTask(provider.connect(), kLimitMs);
    EXPECT_EQ(provider.state(), WalletConnectionState::error);
    EXPECT_EQ(provider.lastError(), "Exception: Invalid url: ftp://rpc.example");
}

/// A client answered by hand: each request waits until the test answers it. Closing it leaves
/// its requests waiting, so a test decides when a check of a closed client gives up.
class HandClient final : public rpc::RpcProvider {
public:
    // Requests still waiting are ended with an error, since nobody could answer them once the
    // client is gone and their tasks would stay suspended. Calls answered earlier are in the list
    // too and get settled a second time.
    ~HandClient() override {
        for (auto& call : calls) call.reply->setError(std::make_exception_ptr(rpc::ClientClosedError()));
    }

    // The reply is shared between this record and the suspended request, so a test can settle it
    // while the coroutine waits on it.
    struct Call {
        std::string method;
        std::shared_ptr<platform::async::Completion<RpcReply>> reply;
    };

    // The call is recorded before the first suspension, so it is in the list as soon as the
    // provider has made the request. That is why tests can answer right after connect() without
    // running an event loop.
    QCoro::Task<RpcReply> request(std::string method, json::List) override {
        auto reply = std::make_shared<platform::async::Completion<RpcReply>>();
        calls.push_back({std::move(method), reply});
        co_return co_await *reply;
    }
    // The co_return after the throw makes this a coroutine, so the error arrives when the task is
    // awaited and not at the call.
    QCoro::Task<rpc::SubscriptionReply> subscribe(std::string, json::List, std::string, std::string) override {
        throw platform::errors::StateError("not here");
        co_return rpc::SubscriptionReply{};
    }
    // The flag is set before the wait, so a client whose close is held already counts as closed
    // for everyone who looks at its state.
    QCoro::Task<> close() override {
        const bool first = !closed;
        closed = true;
        if (first && holdClose) co_await closeGate;
    }
    rpc::SocketState socketState() const override { return closed ? rpc::SocketState::closed : rpc::SocketState::connected; }

    // Calls are numbered per client in the order they were made; a number that was not reached yet
    // throws. The waiting task goes on within this call, so a test can check the outcome on its
    // next line.
    void answer(size_t call, json::Value result) { calls.at(call).reply->setValue(RpcReply{std::move(result), {}}); }

    std::vector<Call> calls;
    bool closed = false;
    /// Set: the first close lasts until the test sets `closeGate`, as closing a dead socket takes
    /// its time; a later close of the same client returns at once.
    bool holdClose = false;
    platform::async::Completion<void> closeGate;
};

// The same wiring with clients answered by hand. The address only has to be well-formed, as the
// factory ignores it and nothing is opened.
struct HandRig {
    HandRig() {
        auto settings = platform::settings::builtIn();
        settings.nodeEndpoint = "ws://127.0.0.1:9";
        settings.clock = &clock;
        provider = std::make_unique<ZuvoWalletProvider>(settings, [this](const std::string&) {
            clients.push_back(std::make_shared<HandClient>());
            return clients.back();
        });
        observer = std::make_unique<Observer>(*provider);
    }
    // Declared before the provider and so destroyed after it, because the provider's settings hold
    // a pointer to this clock.
    zuvo::testing::FakeClock clock;
    std::vector<std::shared_ptr<HandClient>> clients;
    std::unique_ptr<ZuvoWalletProvider> provider;
    std::unique_ptr<Observer> observer;
};

TEST(ZuvoWalletProvider, ASlowReadinessFailureLeavesANewerConnectionAlone) {
    HandRig rig;
    auto connecting = rig.provider->connect();
    rig.clients[0]->answer(0, "ZUVO");
    runTask(std::move(connecting), kLimitMs);

    // Two checks of the first client at once; the second fails fast and reconnects.
    auto slow = rig.provider->ensureConnected();
    auto fast = rig.provider->ensureConnected();
    // Call 0 is the readiness check of the connection, call 1 the slow check and call 2 the fast
    // one. Answering call 2 with a wrong name replaces the client while call 1 still waits.
    ASSERT_EQ(rig.clients[0]->calls.size(), 3u);
    rig.clients[0]->answer(2, "somewhere else");
    ASSERT_EQ(rig.clients.size(), 2u);
    rig.clients[1]->answer(0, "ZUVO");
    EXPECT_TRUE(runTask(std::move(fast), kLimitMs));
    const auto healthy = rig.provider->provider();
    ASSERT_EQ(healthy, rig.clients[1]);
    const auto seen = rig.observer->states.size();

    // Only now does the first check give up.
    rig.clock.advance(20s);
    // The slow check failed on client 0, but client 1 is the current connection by now. The task
    // therefore reports true and must not close that client, make a third one or send a signal.
    EXPECT_TRUE(runTask(std::move(slow), kLimitMs));
    EXPECT_EQ(rig.provider->provider(), healthy);
    EXPECT_FALSE(rig.clients[1]->closed);
    EXPECT_EQ(rig.clients.size(), 2u);
    EXPECT_EQ(rig.provider->state(), WalletConnectionState::connected);
    EXPECT_EQ(rig.observer->states.size(), seen);
}

TEST(ZuvoWalletProvider, ADisconnectLeavesAConnectionMadeWhileItsClientClosed) {
    HandRig rig;
    auto connecting = rig.provider->connect();
    rig.clients[0]->answer(0, "ZUVO");
    runTask(std::move(connecting), kLimitMs);

    // Two checks of a socket that went dead; both give up at the same moment. The first one's
    // close takes its time; the second finds the client closed and connects anew meanwhile.
    rig.clients[0]->holdClose = true;
    auto first = rig.provider->ensureConnected();
    auto second = rig.provider->ensureConnected();
    // One advance ends both checks. The first one stays suspended in the held close, and the
    // second goes on to make client 1, which is there before the gate opens.
    rig.clock.advance(20s);
    ASSERT_EQ(rig.clients.size(), 2u);
    rig.clients[1]->answer(0, "ZUVO");
    EXPECT_TRUE(runTask(std::move(second), kLimitMs));
    ASSERT_EQ(rig.provider->provider(), rig.clients[1]);

    // Only now does the first call get past its close. If it went on to clear the connection
    // without looking, it would drop client 1, which was made in the meantime.
    rig.clients[0]->closeGate.setValue();
    EXPECT_TRUE(runTask(std::move(first), kLimitMs));
    EXPECT_EQ(rig.provider->state(), WalletConnectionState::connected);
    EXPECT_EQ(rig.provider->provider(), rig.clients[1]);
    EXPECT_NE(rig.provider->api(), nullptr);
    EXPECT_FALSE(rig.clients[1]->closed);
    EXPECT_EQ(rig.clients.size(), 2u);
}

// The attempt has ended in an error when its client at last answers correctly. The late "ZUVO"
// must not turn the error into a connection, change the error text or send a signal.
TEST(ZuvoWalletProvider, AReadinessReplyAfterTheLimitChangesNothing) {
    HandRig rig;
    auto connecting = rig.provider->connect();
    rig.clock.advance(20s);
    runTask(std::move(connecting), kLimitMs);
    ASSERT_EQ(rig.provider->state(), WalletConnectionState::error);
    const auto seen = rig.observer->states.size();

    rig.clients[0]->answer(0, "ZUVO");
    spinUntil([] { return false; }, 20);
    EXPECT_EQ(rig.provider->state(), WalletConnectionState::error);
    EXPECT_EQ(rig.provider->provider(), nullptr);
    EXPECT_EQ(rig.provider->lastError(), kReadinessError);
    EXPECT_EQ(rig.observer->states.size(), seen);
    EXPECT_TRUE(rig.clients[0]->closed);
}

} // namespace
