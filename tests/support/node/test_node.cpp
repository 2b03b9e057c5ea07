/*
 * Runs a scriptable JSON-RPC node on a local WebSocket, backed by an in-memory chain and storage
 * maps. An incoming text is parsed, logged and checked as a call; then a queued script decides its
 * fate, or the normal answer is computed from the node's state and sent. Submitted extrinsics pass
 * through an optional validator, and a watched one also gets a subscription whose notices come
 * from a hook or a fixed list. Connections are shared objects that timers and subscriptions refer
 * to weakly, so work left over for a closed connection does nothing.
 */
#include "support/node/test_node.h"

#include "platform/crypto/crypto.h"
#include "platform/errors/errors.h"
#include "platform/hex/hex.h"
#include "platform/rpc/storage_key_builder.h"

#include <QHostAddress>
#include <QWebSocket>
#include <QWebSocketServer>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <stdexcept>

namespace zuvo::testing {
namespace json = platform::json;
namespace hex = platform::hex;
namespace crypto = platform::crypto;

namespace {

/// Keys and hashes as the node files them: lower case with "0x".
std::string _normal(const std::string& text) {
    return "0x" + hex::normalizeHash(text);
}

// Written without leading zeros, as JSON-RPC quantities are: 26 gives 0x1a. Zero needs its own
// case because the loop would produce no digit for it.
std::string _numberHex(uint64_t n) {
    static const char* digits = "0123456789abcdef";
    if (n == 0) return "0x0";
    std::string out;
    while (n) {
        out.insert(out.begin(), digits[n & 0xf]);
        n >>= 4;
    }
    return "0x" + out;
}

// Depends on just the number and the parent, so a chain of the same length has the same hashes in
// every run, whatever extrinsics its blocks hold.
std::string _blockHash(uint32_t number, const std::string& parent) {
    const std::string seed = "zuvo-test-block:" + std::to_string(number) + ":" + parent;
    return hex::encode(crypto::blake2b256(crypto::bytesOf(seed)));
}

// The names that rpc_methods reports. The dispatch in _normalAnswer is a separate chain of
// comparisons, so a method added there has to be added here by hand.
const std::vector<std::string> _servedMethods = {
    "system_chain",         "system_health",         "system_properties",      "system_accountNextIndex",
    "rpc_methods",          "chain_getFinalizedHead", "chain_getBlockHash",    "chain_getBlock",
    "state_getRuntimeVersion", "state_getMetadata",   "state_getStorage",      "state_getKeysPaged",
    "payment_queryInfo",    "author_submitExtrinsic", "author_submitAndWatchExtrinsic", "author_unwatchExtrinsic",
};

} // namespace

// The socket is empty once the client has disconnected, while a caller may still hold the
// connection. Code that sends must check it first.
struct TestNode::_Connection {
    int index = 0;
    std::unique_ptr<QWebSocket> socket;
};

NodeScript NodeScript::error(int64_t code, std::string message) {
    NodeScript s;
    s.kind = Kind::error;
    s.code = code;
    s.message = std::move(message);
    return s;
}

NodeScript NodeScript::reply(json::Value result) {
    NodeScript s;
    s.kind = Kind::result;
    s.result = std::move(result);
    return s;
}

// The text is pasted into the reply without being parsed, so a test can send exact number
// spellings, member order or even broken JSON that a json::Value could not carry.
NodeScript NodeScript::replyText(std::string resultJson) {
    NodeScript s;
    s.kind = Kind::rawResult;
    s.resultText = std::move(resultJson);
    return s;
}

NodeScript NodeScript::hang() {
    NodeScript s;
    s.kind = Kind::hang;
    return s;
}

// Delays the normal answer; it does not replace it with another one.
NodeScript NodeScript::delayed(std::chrono::milliseconds by) {
    NodeScript s;
    s.kind = Kind::delay;
    s.delay = by;
    return s;
}

NodeScript NodeScript::drop() {
    NodeScript s;
    s.kind = Kind::drop;
    return s;
}

NodeScript NodeScript::normal() {
    NodeScript s;
    s.kind = Kind::normal;
    return s;
}

// A status without a value is a bare JSON string, while the overload below wraps the value in an
// object with the status name as its single key.
WatchNotice WatchNotice::of(std::string type) {
    WatchNotice n;
    n.status = json::Value(std::move(type));
    return n;
}

WatchNotice WatchNotice::of(std::string type, json::Value value) {
    WatchNotice n;
    n.status = json::Map{{std::move(type), std::move(value)}};
    return n;
}

WatchNotice WatchNotice::failure(int64_t code, std::string message) {
    WatchNotice n;
    n.error = std::make_pair(code, std::move(message));
    return n;
}

// Works on a temporary and moves it out, so it can be chained onto a factory call. The delay
// counts from the notice before it in the list, as _sendWatchNotices adds them up.
WatchNotice WatchNotice::delayed(std::chrono::milliseconds by) && {
    after = by;
    return std::move(*this);
}

// The reason goes into the error's data; the message keeps its default unless the caller replaces
// it.
ExtrinsicVerdict ExtrinsicVerdict::refuse(std::string why, int64_t code) {
    ExtrinsicVerdict v;
    v.accepted = false;
    v.code = code;
    v.data = json::Value(std::move(why));
    return v;
}

// A refusal reads like "author_submitExtrinsic 0x... refused: Invalid Transaction: Transaction is
// outdated (code 1010)". Text data is added as it is, other data as compact JSON, and null data is
// left out.
std::string submissionLine(const std::string& method, const platform::scale::Bytes& extrinsic,
                           const ExtrinsicVerdict& verdict) {
    std::string line = method + " " + hex::encode(extrinsic) + " ";
    if (verdict.accepted) return line + "accepted";
    line += "refused: " + verdict.message;
    if (verdict.data.isString()) line += ": " + verdict.data.asString();
    else if (!verdict.data.isNull()) line += ": " + json::toCompact(verdict.data);
    return line + " (code " + std::to_string(verdict.code) + ")";
}

TestNode::TestNode(Transport transport, uint16_t port) : _transport(transport), _clock(&platform::async::systemClock()) {
    runtimeVersion = json::Map{{"specName", "zuvo"},        {"implName", "zuvo"},   {"authoringVersion", 1},
                               {"specVersion", 15},         {"implVersion", 0},     {"apis", json::List{}},
                               {"transactionVersion", 1},   {"stateVersion", 1}};
    // The genesis block has to be in the list before the first addBlock, which takes its number
    // and parent from the last block. The node starts with blocks 0, 1 and 2, with 1 finalized and
    // 2 best, so the two heads differ from the beginning.
    Block genesis;
    genesis.number = 0;
    genesis.hash = hex::encode(crypto::blake2b256(crypto::bytesOf("zuvo-test-genesis")));
    genesis.parentHash = hex::encode(std::array<uint8_t, 32>{});
    _blocks.push_back(genesis);
    const std::string first = addBlock();
    const std::string second = addBlock();
    _finalizedHash = first;
    _bestHash = second;

    const auto mode = transport == Transport::wss ? QWebSocketServer::SecureMode : QWebSocketServer::NonSecureMode;
    _server = std::make_unique<QWebSocketServer>(QStringLiteral("zuvo-test-node"), mode);
    if (transport == Transport::wss) {
        // The certificate is kept as a member because clientOptions later has to trust this very
        // one.
        _certificate = std::make_unique<TestCertificate>(TestCertificate::make());
        _server->setSslConfiguration(_certificate->serverConfiguration());
    }
    // Port 0 lets the system choose a free port; url() reads the real one back from the server.
    if (!_server->listen(QHostAddress::LocalHost, port)) {
        throw std::runtime_error("test node: cannot listen: " + _server->errorString().toStdString());
    }
    // Replies go out as soon as they are written, as a node's do: without this, a short reply
    // after a long one waits in the kernel for the client's delayed acknowledgement (Nagle's
    // algorithm), tens of milliseconds on loopback. Accepted connections inherit the option.
    const int noDelay = 1;
    ::setsockopt(static_cast<int>(_server->socketDescriptor()), IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    QObject::connect(_server.get(), &QWebSocketServer::newConnection, _server.get(), [this] { _onNewConnection(); });
}

TestNode::~TestNode() {
    // Timers go first, since their callbacks use this object.
    _timers.clear();
    for (auto& connection : _connections) {
        // The signal handlers are cut off before the abort. Otherwise the disconnected handler
        // would erase from the list this loop is walking and release the socket.
        connection->socket->disconnect();
        connection->socket->abort();
    }
    _connections.clear();
    _server->close();
}

std::string TestNode::url() const {
    const char* scheme = _transport == Transport::wss ? "wss" : "ws";
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(_server->serverPort());
}

platform::rpc::RpcClientOptions TestNode::clientOptions() const {
    platform::rpc::RpcClientOptions options;
    if (_certificate) options.sslConfiguration = _certificate->trustingClientConfiguration();
    // Short delays let a test that drops connections see the client come back within milliseconds.
    options.reconnectInitialDelay = std::chrono::milliseconds(10);
    options.reconnectMaxDelay = std::chrono::milliseconds(50);
    return options;
}

// The two head maps belong to the roles, not to particular blocks: after setBestHead the same best
// map answers for the new best block. When both heads are one block, the best map wins. For
// another hash an empty state is created on first use, which makes that block's state available to
// queries from then on.
TestNode::StorageMap& TestNode::stateAt(const std::string& blockHash) {
    const std::string hash = _normal(blockHash);
    if (hash == _bestHash) return _best;
    if (hash == _finalizedHash) return _finalized;
    return _otherStates[hash];
}

// Writes both head states, so a read at either head gives the same value. States kept for other
// blocks are not touched.
void TestNode::setStorage(const std::string& keyHex, const std::string& valueHex) {
    _best[_normal(keyHex)] = valueHex;
    _finalized[_normal(keyHex)] = valueHex;
}

// Extends the chain by one block but moves neither head; that takes setBestHead or
// setFinalizedHead with the returned hash.
std::string TestNode::addBlock(std::vector<std::string> extrinsics) {
    Block block;
    block.number = _blocks.back().number + 1;
    block.parentHash = _blocks.back().hash;
    block.hash = _blockHash(block.number, block.parentHash);
    block.extrinsics = std::move(extrinsics);
    _blocks.push_back(block);
    return block.hash;
}

std::string TestNode::addBlockWith(const platform::scale::Bytes& extrinsic, std::optional<std::string> eventsHex,
                                   std::vector<std::string> before) {
    // The extrinsic is placed last, so its index in the block equals the number of extrinsics
    // given in `before`.
    before.push_back(hex::encode(extrinsic));
    const std::string hash = addBlock(std::move(before));
    // Stored under the block's own hash. Queries find it there while the block is neither head,
    // because a head's hash is answered from the head maps.
    if (eventsHex) _otherStates[hash][systemEventsKey()] = *eventsHex;
    return hash;
}

std::string TestNode::systemEventsKey() {
    return hex::encode(platform::rpc::StorageKeyBuilder::prefix("System", "Events"));
}

const TestNode::Block* TestNode::block(const std::string& hash) const {
    const std::string wanted = _normal(hash);
    for (const auto& b : _blocks) {
        if (b.hash == wanted) return &b;
    }
    return nullptr;
}

const TestNode::Block* TestNode::blockAt(uint32_t number) const {
    for (const auto& b : _blocks) {
        if (b.number == number) return &b;
    }
    return nullptr;
}

void TestNode::setBestHead(const std::string& hash) {
    // Unknown hashes are refused so that the stored head names a block in the chain. bestHead and
    // finalizedHead dereference the lookup without a check and depend on this.
    if (!block(hash)) throw std::invalid_argument("test node: unknown block " + hash);
    _bestHash = _normal(hash);
}

void TestNode::setFinalizedHead(const std::string& hash) {
    if (!block(hash)) throw std::invalid_argument("test node: unknown block " + hash);
    _finalizedHash = _normal(hash);
}

const TestNode::Block& TestNode::bestHead() const { return *block(_bestHash); }
const TestNode::Block& TestNode::finalizedHead() const { return *block(_finalizedHash); }

// Scripts for one method queue up and are used in order. A positive count is used up by that many
// requests, 0 adds nothing, and a negative count stays at the front until clearScripts, hiding any
// script queued behind it.
void TestNode::script(const std::string& method, NodeScript how, int times) {
    if (times == 0) return;
    _scripts[method].emplace_back(std::move(how), times);
}

void TestNode::clearScripts() { _scripts.clear(); }

void TestNode::setExtrinsicValidator(ExtrinsicValidator validator) { _validator = std::move(validator); }

// This fixed list serves watches made while no hook is set. With a hook, _answer sends the hook's
// notices and ignores both of these settings.
void TestNode::setWatchStatuses(std::vector<json::Value> statuses, bool firstBeforeReply) {
    _watchStatuses = std::move(statuses);
    _firstStatusBeforeReply = firstBeforeReply;
}

void TestNode::setWatchHook(WatchHook hook) { _watchHook = std::move(hook); }

// In numeric mode the id text has to be a number. The mode should therefore be chosen before the
// first watch: an id such as "watch-0" made in text mode would make stoll throw.
json::Value TestNode::_wireId(const std::string& id) const {
    if (numericWatchIds) return json::Value(static_cast<int64_t>(std::stoll(id)));
    return json::Value(id);
}

void TestNode::sendNoticeError(const std::string& subscriptionId, int64_t code, std::string message) {
    auto it = _watchConnections.find(subscriptionId);
    // An id that was not handed out, was unwatched or lost its connection is skipped silently, so
    // late notices need no check by the caller.
    if (it == _watchConnections.end()) return;
    auto connection = it->second.lock();
    if (!connection) return;
    json::Map error{{"code", code}, {"message", std::move(message)}};
    _send(connection, json::Map{{"jsonrpc", "2.0"},
                                {"method", "author_extrinsicUpdate"},
                                {"params", json::Map{{"subscription", _wireId(subscriptionId)}, {"error", std::move(error)}}}});
}

void TestNode::_sendWatchNotice(const std::string& subscription, const WatchNotice& notice) {
    if (notice.error) {
        sendNoticeError(subscription, notice.error->first, notice.error->second);
    } else {
        sendNotice(subscription, notice.status);
    }
}

// Delays add up along the list: gaps of 0, 50 and 20 ms send the first notice now, the second
// after 50 ms and the third after 70 ms. Notices with no delay so far are sent directly, which
// keeps them in order right behind the reply.
void TestNode::_sendWatchNotices(const std::string& subscription, std::vector<WatchNotice> notices) {
    std::chrono::milliseconds offset{0};
    for (auto& notice : notices) {
        offset += notice.after;
        if (offset.count() == 0) {
            _sendWatchNotice(subscription, notice);
            continue;
        }
        // The notice is copied into the callback, since the list is gone when the timer fires. The
        // subscription is looked up again at that time, so unwatching stops pending notices.
        _timers.push_back(_clock->callAfter(offset, [this, subscription, notice] { _sendWatchNotice(subscription, notice); }));
    }
}

void TestNode::sendNotice(const std::string& subscriptionId, json::Value status) {
    auto it = _watchConnections.find(subscriptionId);
    if (it == _watchConnections.end()) return;
    auto connection = it->second.lock();
    if (!connection) return;
    _send(connection, json::Map{{"jsonrpc", "2.0"},
                                {"method", "author_extrinsicUpdate"},
                                {"params", json::Map{{"subscription", _wireId(subscriptionId)}, {"result", std::move(status)}}}});
}

void TestNode::dropConnections() {
    // The list is emptied before any socket is touched, and the handlers are disconnected before
    // the abort, so nothing changes it during the loop. The subscriptions' weak references expire
    // when the local list goes out of scope, unless a caller still holds a connection.
    auto connections = std::move(_connections);
    _connections.clear();
    for (auto& connection : connections) {
        connection->socket->disconnect();
        connection->socket->abort();
    }
}

int TestNode::openConnections() const { return static_cast<int>(_connections.size()); }

std::vector<NodeRequest> TestNode::requestsFor(const std::string& method) const {
    std::vector<NodeRequest> out;
    for (const auto& r : _log) {
        if (r.method == method) out.push_back(r);
    }
    return out;
}

size_t TestNode::count(const std::string& method) const {
    return static_cast<size_t>(std::count_if(_log.begin(), _log.end(), [&](const auto& r) { return r.method == method; }));
}

// Takes every waiting connection, as several may have arrived by the time the signal is handled.
void TestNode::_onNewConnection() {
    while (_server->hasPendingConnections()) {
        auto connection = std::make_shared<_Connection>();
        // Numbers go up and are not reused, so the log can tell a reconnected client from its
        // earlier connection.
        connection->index = _connectionCount++;
        connection->socket.reset(_server->nextPendingConnection());
        connection->socket->setMaxAllowedIncomingMessageSize(64ULL * 1024 * 1024);
        QWebSocket* raw = connection->socket.get();
        // The handlers hold the connection weakly. A shared reference stored in the socket's own
        // handler would form a cycle, because the connection owns the socket.
        std::weak_ptr<_Connection> weak = connection;
        QObject::connect(raw, &QWebSocket::textMessageReceived, raw, [this, weak](const QString& text) {
            if (auto c = weak.lock()) _onMessage(c, text);
        });
        QObject::connect(raw, &QWebSocket::disconnected, raw, [this, weak] {
            // The local shared reference keeps the connection alive while it is erased from the
            // list below. From here on its socket is empty for others who still hold it.
            auto c = weak.lock();
            if (!c) return;
            // Leave the socket to Qt's deferred deletion; it is inside its own signal here.
            c->socket.release()->deleteLater();
            _connections.erase(std::remove(_connections.begin(), _connections.end(), c), _connections.end());
        });
        _connections.push_back(connection);
    }
}

// The steps run in a fixed order: parse, log, check the envelope, take a script, answer. A text
// that is not JSON gets a parse error with a null id and leaves no entry in the log.
void TestNode::_onMessage(const std::shared_ptr<_Connection>& connection, const QString& text) {
    json::Value message;
    try {
        message = json::parse(text.toStdString());
    } catch (const platform::errors::Error&) {
        _send(connection, json::Map{{"jsonrpc", "2.0"},
                                    {"id", nullptr},
                                    {"error", json::Map{{"code", -32700}, {"message", "Parse error"}}}});
        return;
    }
    NodeRequest request;
    request.connection = connection->index;
    if (const auto* id = message.find("id")) request.id = *id;
    if (const auto* method = message.find("method"); method && method->isString()) request.method = method->asString();
    if (const auto* params = message.find("params"); params && params->isList()) request.params = params->asList();
    request.envelopeFault = _envelopeFault(message);
    // Logged before the checks and the script, so calls that are refused, left hanging or dropped
    // still count in requestsFor and count.
    _log.push_back(request);
    if (!request.envelopeFault.empty()) {
        // As a node answers a request that is no JSON-RPC 2.0 call: "Invalid request", with the
        // id when it has a usable one.
        const json::Value* id = message.find("id");
        const bool usableId = id != nullptr && (id->isInteger() || id->isString());
        _send(connection, json::Map{{"jsonrpc", "2.0"},
                                    {"id", usableId ? *id : json::Value(nullptr)},
                                    {"error", json::Map{{"code", -32600}, {"message", "Invalid request"}}}});
        return;
    }

    // Taken after the envelope check, so a malformed request does not use up a script meant for a
    // proper call.
    auto script = _takeScript(request.method);
    if (!script) {
        _answer(connection, request);
        return;
    }
    switch (script->kind) {
    case NodeScript::Kind::normal:
        _answer(connection, request);
        return;
    case NodeScript::Kind::hang:
        // The request stays unanswered while the connection remains open, which leaves the client
        // to its own timeout.
        return;
    case NodeScript::Kind::drop:
        // Not an orderly close: the client sees the connection vanish.
        connection->socket->abort();
        return;
    case NodeScript::Kind::error:
        _send(connection, json::Map{{"jsonrpc", "2.0"},
                                    {"id", request.id},
                                    {"error", json::Map{{"code", script->code}, {"message", script->message}}}});
        return;
    case NodeScript::Kind::result:
        _send(connection, json::Map{{"jsonrpc", "2.0"}, {"id", request.id}, {"result", script->result}});
        return;
    case NodeScript::Kind::rawResult:
        // Raw text does not go through _send, so the check for a vanished socket is repeated here.
        if (connection->socket) {
            connection->socket->sendTextMessage(QString::fromStdString(
                R"({"jsonrpc":"2.0","id":)" + json::toCompact(request.id) + R"(,"result":)" + script->resultText + "}"));
        }
        return;
    case NodeScript::Kind::delay: {
        std::weak_ptr<_Connection> weak = connection;
        // The answer is computed when the timer fires, not when the request came in, so it shows
        // the node's state at that later time. If the client has gone by then, nothing is
        // submitted or sent.
        _timers.push_back(_clock->callAfter(script->delay, [this, weak, request] {
            if (auto c = weak.lock(); c && c->socket) _answer(c, request);
        }));
        return;
    }
    }
}

// Returns the first fault found as text, or an empty text for a proper call. The text ends up in
// the request log; the client gets just the general "Invalid request".
std::string TestNode::_envelopeFault(const json::Value& message) {
    // The wallet's call has exactly these four members: {"id", "jsonrpc": "2.0", "method", "params"}.
    if (!message.isMap()) return "not an object";
    const json::Value* version = message.find("jsonrpc");
    if (version == nullptr || !version->isString() || version->asString() != "2.0") return "jsonrpc is not \"2.0\"";
    const json::Value* id = message.find("id");
    if (id == nullptr) return "no id";
    if (!id->isInteger() && !id->isString()) return "an id that is neither a number nor a text";
    const json::Value* method = message.find("method");
    if (method == nullptr || !method->isString() || method->asString().empty()) return "no method";
    const json::Value* params = message.find("params");
    if (params == nullptr || !params->isList()) return "params are not a list";
    // The four expected members are known to be present at this point, so any other size means
    // there are extra ones.
    if (message.asMap().size() != 4) return "members beside id, jsonrpc, method and params";
    return {};
}

std::optional<NodeScript> TestNode::_takeScript(const std::string& method) {
    auto it = _scripts.find(method);
    if (it == _scripts.end() || it->second.empty()) return std::nullopt;
    auto& [how, times] = it->second.front();
    // Copied before the pop, which destroys the queue entry that `how` and `times` refer to. A
    // count of 2 drops to 1 and stays, then to 0 and is removed; a negative count is not changed.
    NodeScript out = how;
    if (times > 0 && --times == 0) it->second.pop_front();
    return out;
}

void TestNode::_send(const std::shared_ptr<_Connection>& connection, const json::Value& message) {
    if (!connection->socket) return;
    connection->socket->sendTextMessage(QString::fromStdString(json::toCompact(message)));
}

// Computes the answer first, then sends the reply and the notices of a new watch. All are written
// from this one call, so the order of the sends below is the order the client sees.
void TestNode::_answer(const std::shared_ptr<_Connection>& connection, const NodeRequest& request) {
    _Answer answer = _normalAnswer(connection, request);
    const bool watch = request.method == "author_submitAndWatchExtrinsic" && !answer.error;
    // The subscription id is read here because the result is moved into the reply further down.
    // Numeric ids are turned into the text form under which the subscription was filed.
    const std::string subscription =
        !watch ? std::string()
               : answer.result->isInt() ? std::to_string(answer.result->asInt()) : answer.result->asString();
    json::Map reply{{"jsonrpc", "2.0"}, {"id", request.id}};
    if (answer.error) {
        json::Map error{{"code", answer.error->first}, {"message", answer.error->second}};
        if (!answer.errorData.isNull()) error.set("data", answer.errorData);
        reply.set("error", std::move(error));
    } else {
        reply.set("result", std::move(answer.result).value_or(json::Value()));
    }
    if (watch && _watchHook) {
        // Taken out of the map before sending, so each watch's notices go out once and no entry is
        // left behind.
        auto notices = std::move(_hookNotices[subscription]);
        _hookNotices.erase(subscription);
        _send(connection, json::Value(std::move(reply)));
        _sendWatchNotices(subscription, std::move(notices));
        return;
    }
    size_t firstStatus = 0;
    // Sends the first status before the client has learned the subscription id, which tests that
    // it keeps a notice for an id it does not know yet. The loop below then starts at the second
    // status.
    if (watch && _firstStatusBeforeReply && !_watchStatuses.empty()) {
        sendNotice(subscription, _watchStatuses.front());
        firstStatus = 1;
    }
    _send(connection, json::Value(std::move(reply)));
    if (watch) {
        for (size_t i = firstStatus; i < _watchStatuses.size(); ++i) sendNotice(subscription, _watchStatuses[i]);
    }
}

// A missing or null hash means the best state. A null return comes with the reason in `error`.
// Unlike stateAt this does not create a state, so a block without a stored one is reported as
// unavailable.
const TestNode::StorageMap* TestNode::_stateFor(const json::List& params, size_t hashIndex, std::string& error) const {
    if (params.size() <= hashIndex || params[hashIndex].isNull()) return &_best;
    if (!params[hashIndex].isString()) {
        error = "Invalid params: block hash must be hex text";
        return nullptr;
    }
    const std::string hash = _normal(params[hashIndex].asString());
    if (hash == _bestHash) return &_best;
    if (hash == _finalizedHash) return &_finalized;
    if (auto it = _otherStates.find(hash); it != _otherStates.end()) return &it->second;
    error = "State of block " + hash + " is not available";
    return nullptr;
}

std::vector<std::string> TestNode::_methodNames() const {
    std::vector<std::string> names = _servedMethods;
    names.insert(names.end(), extraRpcMethods.begin(), extraRpcMethods.end());
    return names;
}

// Compares the method name with each served one in turn and fills in either a result or an error,
// without sending anything itself. Submissions and unwatching do change the node's records.
TestNode::_Answer TestNode::_normalAnswer(const std::shared_ptr<_Connection>& connection, const NodeRequest& request) {
    const auto& method = request.method;
    const auto& params = request.params;
    _Answer answer;
    // Moved out: a result can be a whole runtime's metadata.
    auto fail = [&](int64_t code, std::string message) {
        answer.error = std::make_pair(code, std::move(message));
        return std::move(answer);
    };
    auto ok = [&](json::Value result) {
        answer.result = std::move(result);
        return std::move(answer);
    };
    // Missing, non-text and non-hex parameters all give no value, so callers treat them alike. The
    // decoded bytes are discarded; what is returned is the normalized text that the maps and block
    // hashes are compared by.
    auto hexParam = [&](size_t index) -> std::optional<std::string> {
        if (params.size() <= index || !params[index].isString()) return std::nullopt;
        try {
            hex::decode(params[index].asString());
        } catch (const platform::errors::Error&) {
            return std::nullopt;
        }
        return _normal(params[index].asString());
    };
    auto knownBlockParam = [&](size_t index, const Block*& found) -> bool {
        // Without a hash the best head is meant. False covers a malformed hash as well as an
        // unknown one, and `found` is null then.
        found = &bestHead();
        if (params.size() <= index || params[index].isNull()) return true;
        auto hash = hexParam(index);
        found = hash ? block(*hash) : nullptr;
        return found != nullptr;
    };

    if (method == "system_chain") return ok(chainName);
    if (method == "system_health") return ok(health);
    if (method == "system_properties") return ok(properties);
    if (method == "rpc_methods") {
        json::List names;
        for (const auto& name : _methodNames()) names.emplace_back(name);
        return ok(json::Map{{"methods", std::move(names)}});
    }
    if (method == "system_accountNextIndex") {
        if (params.size() != 1 || !params[0].isString()) return fail(-32602, "Invalid params");
        // Looked up by the address text exactly as sent. The extrinsic check files indices under
        // the prefix-42 address, so another spelling of the same account gets 0.
        auto it = nextIndex.find(params[0].asString());
        return ok(json::Value(static_cast<int64_t>(it == nextIndex.end() ? 0 : it->second)));
    }
    if (method == "chain_getFinalizedHead") return ok(_finalizedHash);
    if (method == "chain_getBlockHash") {
        if (params.empty() || params[0].isNull()) return ok(_bestHash);
        if (!params[0].isInt() || params[0].asInt() < 0) return fail(-32602, "Invalid params");
        const Block* b = blockAt(static_cast<uint32_t>(params[0].asInt()));
        // A number the chain has not reached gives a null result, not an error.
        return ok(b ? json::Value(b->hash) : json::Value());
    }
    if (method == "chain_getBlock") {
        const Block* b = nullptr;
        // An unknown block is a null result here, whereas the runtime version and metadata methods
        // below answer it with an error.
        if (!knownBlockParam(0, b)) return ok(nullptr);
        json::List extrinsics;
        for (const auto& e : b->extrinsics) extrinsics.emplace_back(e);
        json::Map header{{"parentHash", b->parentHash},
                         {"number", _numberHex(b->number)},
                         {"stateRoot", hex::encode(std::array<uint8_t, 32>{})},
                         {"extrinsicsRoot", hex::encode(std::array<uint8_t, 32>{})},
                         {"digest", json::Map{{"logs", json::List{}}}}};
        return ok(json::Map{{"block", json::Map{{"header", std::move(header)}, {"extrinsics", std::move(extrinsics)}}},
                            {"justifications", nullptr}});
    }
    if (method == "state_getRuntimeVersion" || method == "state_getMetadata") {
        const Block* b = nullptr;
        if (!knownBlockParam(0, b)) return fail(-32000, "Unknown block");
        return ok(method == "state_getMetadata" ? json::Value(metadataHex) : runtimeVersion);
    }
    if (method == "state_getStorage") {
        auto key = hexParam(0);
        if (!key || params.size() > 2) return fail(-32602, "Invalid params");
        std::string error;
        const StorageMap* state = _stateFor(params, 1, error);
        if (!state) return fail(-32000, error);
        auto it = state->find(*key);
        // A key that is not set gives null, which differs from a key whose stored value is an
        // empty text.
        return ok(it == state->end() ? json::Value() : json::Value(it->second));
    }
    if (method == "state_getKeysPaged") {
        auto prefix = hexParam(0);
        if (!prefix || params.size() < 2 || !params[1].isInt() || params[1].asInt() < 0) return fail(-32602, "Invalid params");
        std::string start;
        if (params.size() > 2 && !params[2].isNull()) {
            auto s = hexParam(2);
            if (!s) return fail(-32602, "Invalid params");
            start = *s;
        }
        std::string error;
        const StorageMap* state = _stateFor(params, 3, error);
        if (!state) return fail(-32000, error);
        json::List keys;
        const auto limit = static_cast<size_t>(params[1].asInt());
        // The start key is exclusive, so a client passes the last key it got to fetch the next
        // page. With keys 0xaa01, 0xaa02 and 0xab00, prefix 0xaa and a limit of 1, the pages are
        // 0xaa01, then 0xaa02, then empty. Lower-case hex sorts in the same order as the bytes it
        // stands for.
        for (auto it = start.empty() ? state->lower_bound(*prefix) : state->upper_bound(start);
             it != state->end() && keys.size() < limit; ++it) {
            // A start key below the prefix puts the walk in front of the matching range, so
            // smaller keys are skipped. The first non-matching key above the prefix ends it, as
            // sorted keys cannot match again.
            if (it->first.compare(0, prefix->size(), *prefix) != 0) {
                if (it->first > *prefix) break;
                continue;
            }
            keys.emplace_back(it->first);
        }
        return ok(std::move(keys));
    }
    if (method == "payment_queryInfo") {
        if (!hexParam(0)) return fail(-32602, "Invalid params");
        return ok(queryInfo);
    }
    if (method == "author_submitExtrinsic" || method == "author_submitAndWatchExtrinsic") {
        auto text = hexParam(0);
        if (!text || params.size() != 1) return fail(-32602, "Invalid params");
        auto bytes = hex::decode(*text);
        // Recorded before the verdict, so refused submissions are listed too.
        _submitted.push_back(bytes);
        // With no validator set, any hex text is accepted as an extrinsic.
        ExtrinsicVerdict verdict = _validator ? _validator(bytes, *this) : ExtrinsicVerdict::accept();
        if (_submissionLog) _submissionLog(submissionLine(method, bytes, verdict));
        if (!verdict.accepted) {
            answer.errorData = verdict.data;
            return fail(verdict.code, verdict.message);
        }
        // The hash covers the bytes as submitted, length prefix included.
        if (method == "author_submitExtrinsic") return ok(hex::encode(crypto::blake2b256(bytes)));
        // Numbered by how many watches were made so far, starting at "watch-0" or 7000. Unwatching
        // does not shrink that list, so an id is not given out twice.
        const std::string id = numericWatchIds ? std::to_string(7000 + _watchIds.size())
                                               : "watch-" + std::to_string(_watchIds.size());
        _watchIds.push_back(id);
        // Registered before the hook runs, so a notice the hook sends directly reaches the client
        // ahead of the reply.
        _watchConnections[id] = connection;
        if (_watchHook) {
            // The hook may add blocks and read the node; what it gives goes out after the reply.
            _hookNotices[id] = _watchHook(WatchedSubmission{bytes, id}, *this);
        }
        return ok(_wireId(id));
    }
    if (method == "author_unwatchExtrinsic") {
        if (params.size() != 1 || !(params[0].isString() || params[0].isInt())) return fail(-32602, "Invalid params");
        const std::string id = params[0].isInt() ? std::to_string(params[0].asInt()) : params[0].asString();
        // Removing the entry is what stops later notices, since sending looks the id up here. A
        // second unwatch of the same id answers false and is not recorded again.
        const bool known = _watchConnections.erase(id) > 0;
        if (known) _unwatched.push_back(id);
        return ok(known);
    }
    // Names from extraRpcMethods are advertised by rpc_methods but also end up here, unless a
    // script answers them first.
    return fail(-32601, "Method not found");
}

} // namespace zuvo::testing
