#pragma once

#include "platform/async/clock.h"
#include "platform/json/json.h"
#include "platform/rpc/rpc_client_options.h"
#include "platform/scale/scale.h"
#include "support/node/test_certificate.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QWebSocket;
class QWebSocketServer;

namespace zuvo::testing {

/// One request as the node received it.
struct NodeRequest {
    int connection = 0;
    platform::json::Value id;
    std::string method;
    platform::json::List params;
    /// Why the message is no JSON-RPC 2.0 call of the wallet's shape (refused as an invalid
    /// request); empty for a sound one.
    std::string envelopeFault;
};

/// How the node answers one method instead of its normal answer.
struct NodeScript {
    enum class Kind { error, result, rawResult, hang, delay, drop, normal };
    Kind kind = Kind::result;
    int64_t code = 0;
    std::string message;
    platform::json::Value result;
    /// The result's JSON text exactly as it goes out (`rawResult`).
    std::string resultText;
    std::chrono::milliseconds delay{0};

    /// A JSON-RPC error reply.
    static NodeScript error(int64_t code, std::string message);
    /// This result in place of the normal one (a wrong-shaped one, for instance).
    static NodeScript reply(platform::json::Value result);
    /// A result written as this JSON text, as it stands: a form the value tree would write
    /// otherwise, such as the real number 15.0.
    static NodeScript replyText(std::string resultJson);
    /// No answer at all.
    static NodeScript hang();
    /// The normal answer, after `by`.
    static NodeScript delayed(std::chrono::milliseconds by);
    /// The socket is dropped instead of answering.
    static NodeScript drop();
    /// The normal answer, as if unscripted: scripted ahead of another one, it lets the first
    /// requests of a method through and changes only a later one.
    static NodeScript normal();
};

/// What the node makes of a submitted extrinsic: accepted, or refused with a JSON-RPC error like
/// a node refuses an invalid transaction.
struct ExtrinsicVerdict {
    bool accepted = true;
    int64_t code = 1010;
    std::string message = "Invalid Transaction";
    platform::json::Value data;

    static ExtrinsicVerdict accept() { return {}; }
    static ExtrinsicVerdict refuse(std::string why, int64_t code = 1010);
};

/// One notice of a scripted watch: a status in the node's JSON form ("ready", {"inBlock": "0x…"})
/// or, in its place, an error member. It goes out `after` (on the node's clock) past the notice
/// before it; the first one counts from the subscription reply.
struct WatchNotice {
    platform::json::Value status;
    std::optional<std::pair<int64_t, std::string>> error;
    std::chrono::milliseconds after{0};

    /// A bare status: "ready", "broadcast", "future", "dropped", "invalid".
    static WatchNotice of(std::string type);
    /// A status with its value: {"inBlock": hash}, {"usurped": hash}, {"broadcast": peers}.
    static WatchNotice of(std::string type, platform::json::Value value);
    /// A notice whose params carry {"error": {"code", "message"}} in place of a result.
    static WatchNotice failure(int64_t code, std::string message);
    WatchNotice delayed(std::chrono::milliseconds by) &&;
};

/// One accepted watched submission, as the node received it.
struct WatchedSubmission {
    platform::scale::Bytes extrinsic;
    std::string subscriptionId;
};

/// One submission as one line of text, for a reader outside the process: the RPC method, the
/// extrinsic as hex with "0x" and the verdict, "accepted" or "refused: " and the refusal's text
/// (its message, its data when present, as text or compact JSON, and its code):
/// "author_submitExtrinsic 0x2d02… refused: Invalid Transaction: Transaction is outdated (code 1010)".
std::string submissionLine(const std::string& method, const platform::scale::Bytes& extrinsic,
                           const ExtrinsicVerdict& verdict);

class TestNode;
/// Called for each accepted "author_submitAndWatchExtrinsic" before the node replies; gives the
/// notices the watch is then sent.
using WatchHook = std::function<std::vector<WatchNotice>(const WatchedSubmission& submission, TestNode& node)>;
/// Checks a submitted extrinsic against the node's own state (decoding, anchoring, signature).
using ExtrinsicValidator = std::function<ExtrinsicVerdict(const platform::scale::Bytes& extrinsic, const TestNode& node)>;

/// A Substrate-style JSON-RPC node on a loopback WebSocket server (ws, or wss with a throw-away
/// certificate). It keeps separate best and finalized states (storage key hex → value hex), a
/// chain of blocks with their extrinsics, answers the wallet's methods from them, logs every
/// request, and can be scripted per method to fail, misbehave, hang, wait or drop the socket.
/// Storage keys and values are hex text with "0x", compared in lower case.
class TestNode {
public:
    enum class Transport { ws, wss };
    using StorageMap = std::map<std::string, std::string>;

    struct Block {
        std::string hash;
        uint32_t number = 0;
        std::string parentHash;
        std::vector<std::string> extrinsics;
    };

    /// Starts listening on 127.0.0.1 at `port` (0: a free port). The chain starts with blocks 0,
    /// 1 and 2; block 1 is finalized and block 2 is the best block.
    explicit TestNode(Transport transport = Transport::ws, uint16_t port = 0);
    ~TestNode();
    TestNode(const TestNode&) = delete;
    TestNode& operator=(const TestNode&) = delete;

    /// "ws://127.0.0.1:<port>" or "wss://…".
    std::string url() const;
    /// Client options that trust this node's certificate (and nothing else, for wss), with a
    /// short reconnection pause.
    platform::rpc::RpcClientOptions clientOptions() const;
    const TestCertificate* certificate() const { return _certificate.get(); }

    // --- State -----------------------------------------------------------------------------
    /// The state the node reads without a block hash, or at the best block's hash.
    StorageMap& bestState() { return _best; }
    /// The state at the finalized head's hash.
    StorageMap& finalizedState() { return _finalized; }
    /// The state of any other block; reads at a block without one are an error reply.
    StorageMap& stateAt(const std::string& blockHash);
    /// Writes the value into both the best and the finalized state.
    void setStorage(const std::string& keyHex, const std::string& valueHex);

    /// Appends a block on top of the last one and gives its hash.
    std::string addBlock(std::vector<std::string> extrinsics = {});
    /// Appends a block holding `before`, then `extrinsic` (so its index is before.size()), and
    /// gives its hash. `eventsHex` ("0x" + SCALE bytes) becomes System.Events in that block's
    /// state; none leaves the block without a state.
    std::string addBlockWith(const platform::scale::Bytes& extrinsic, std::optional<std::string> eventsHex,
                             std::vector<std::string> before = {});
    /// The storage key of System.Events, "0x" + 64 hex digits.
    static std::string systemEventsKey();
    const Block* block(const std::string& hash) const;
    const Block* blockAt(uint32_t number) const;
    const std::vector<Block>& blocks() const { return _blocks; }
    void setBestHead(const std::string& hash);
    void setFinalizedHead(const std::string& hash);
    const Block& bestHead() const;
    const Block& finalizedHead() const;
    const std::string& genesisHash() const { return _blocks.front().hash; }

    // Answers of the simple methods, open for tests to change.
    std::string chainName = "ZUVO";
    platform::json::Value health = platform::json::Map{{"peers", 1}, {"isSyncing", false}, {"shouldHavePeers", true}};
    platform::json::Value properties =
        platform::json::Map{{"ss58Format", 42}, {"tokenDecimals", 18}, {"tokenSymbol", "ZUVK"}};
    platform::json::Value runtimeVersion;
    std::string metadataHex = "0x";
    platform::json::Value queryInfo =
        platform::json::Map{{"weight", platform::json::Map{{"refTime", 1}, {"proofSize", 1}}},
                            {"class", "normal"},
                            {"partialFee", "1000000"}};
    /// Next index per SS58 address (0 when absent).
    std::map<std::string, uint64_t> nextIndex;
    /// Extra names for "rpc_methods" beyond the methods this node serves.
    std::vector<std::string> extraRpcMethods;

    // --- Scripting ---------------------------------------------------------------------------
    /// Answers the next `times` requests of `method` this way (-1: every one from now on).
    /// Scripts of one method are used in the order given.
    void script(const std::string& method, NodeScript how, int times = -1);
    void clearScripts();

    /// Replaces the check of submitted extrinsics; the default accepts everything.
    void setExtrinsicValidator(ExtrinsicValidator validator);
    /// Called with the `submissionLine` of every submission the node judges (scripted answers
    /// are not judged), right after its verdict.
    void setSubmissionLog(std::function<void(const std::string& line)> log) { _submissionLog = std::move(log); }
    /// Every extrinsic submitted, in order, accepted or not.
    const std::vector<platform::scale::Bytes>& submittedExtrinsics() const { return _submitted; }

    /// Statuses sent to every new watch right after its subscription reply; with
    /// `firstBeforeReply` the first one goes out ahead of the reply.
    void setWatchStatuses(std::vector<platform::json::Value> statuses, bool firstBeforeReply = false);
    /// Replaces the fixed statuses above with a hook deciding each watch's notices (none: back to
    /// the fixed statuses).
    void setWatchHook(WatchHook hook);
    /// Sends one "author_extrinsicUpdate" notice carrying an error member now.
    void sendNoticeError(const std::string& subscriptionId, int64_t code, std::string message);
    /// Sends one "author_extrinsicUpdate" notice now.
    void sendNotice(const std::string& subscriptionId, platform::json::Value status);
    const std::vector<std::string>& watchIds() const { return _watchIds; }
    /// Watches get numbers for ids ("7000", "7001", …, sent as JSON numbers) instead of texts.
    bool numericWatchIds = false;
    const std::vector<std::string>& unwatchedIds() const { return _unwatched; }

    /// Closes every client socket at once.
    void dropConnections();
    int connectionCount() const { return _connectionCount; }
    int openConnections() const;

    // --- Log ---------------------------------------------------------------------------------
    const std::vector<NodeRequest>& requests() const { return _log; }
    std::vector<NodeRequest> requestsFor(const std::string& method) const;
    size_t count(const std::string& method) const;
    void clearLog() { _log.clear(); }

    /// Delays scripted with `delayed` run on this clock (the system clock by default).
    void setClock(platform::async::Clock* clock) { _clock = clock; }

private:
    struct _Connection;
    struct _Answer {
        std::optional<platform::json::Value> result;
        std::optional<std::pair<int64_t, std::string>> error;
        platform::json::Value errorData;
    };

    void _onNewConnection();
    void _onMessage(const std::shared_ptr<_Connection>& connection, const QString& text);
    void _answer(const std::shared_ptr<_Connection>& connection, const NodeRequest& request);
    _Answer _normalAnswer(const std::shared_ptr<_Connection>& connection, const NodeRequest& request);
    void _send(const std::shared_ptr<_Connection>& connection, const platform::json::Value& message);
    void _sendWatchNotices(const std::string& subscription, std::vector<WatchNotice> notices);
    void _sendWatchNotice(const std::string& subscription, const WatchNotice& notice);
    const StorageMap* _stateFor(const platform::json::List& params, size_t hashIndex, std::string& error) const;
    static std::string _envelopeFault(const platform::json::Value& message);
    std::optional<NodeScript> _takeScript(const std::string& method);
    std::vector<std::string> _methodNames() const;
    /// A watch's id as it goes out on the wire.
    platform::json::Value _wireId(const std::string& id) const;

    Transport _transport;
    std::unique_ptr<TestCertificate> _certificate;
    std::unique_ptr<QWebSocketServer> _server;
    std::vector<std::shared_ptr<_Connection>> _connections;
    int _connectionCount = 0;

    std::vector<Block> _blocks;
    std::string _bestHash;
    std::string _finalizedHash;
    StorageMap _best;
    StorageMap _finalized;
    std::map<std::string, StorageMap> _otherStates;

    std::map<std::string, std::deque<std::pair<NodeScript, int>>> _scripts;
    ExtrinsicValidator _validator;
    std::function<void(const std::string&)> _submissionLog;
    std::vector<platform::scale::Bytes> _submitted;
    std::vector<platform::json::Value> _watchStatuses;
    bool _firstStatusBeforeReply = false;
    WatchHook _watchHook;
    std::map<std::string, std::vector<WatchNotice>> _hookNotices;
    std::vector<std::string> _watchIds;
    std::map<std::string, std::weak_ptr<_Connection>> _watchConnections;
    std::vector<std::string> _unwatched;
    std::vector<NodeRequest> _log;
    std::vector<platform::async::TimerHandle> _timers;
    platform::async::Clock* _clock;
};

} // namespace zuvo::testing
