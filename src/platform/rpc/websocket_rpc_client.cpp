/*
 * Carries requests and subscriptions over one WebSocket and reopens it after a loss. A request is
 * stored under its id, sent at once or when the socket opens, and completed by the reply with that
 * id; notices go to the Subscription registered under their subscription id. After a loss,
 * unanswered requests are sent again except submissions and those hit by an oversized reply, while
 * subscriptions end. Socket signals, completions and readers can run code that drops or closes the
 * client, so handlers ignore stale sockets and update their state before completing requests.
 */
#include "platform/rpc/websocket_rpc_client.h"

#include "platform/async/completion.h"
#include "platform/errors/errors.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace zuvo::platform::rpc {
namespace {

// These calls must not be repeated after a connection loss; _onDown fails them instead of sending
// them again.
bool _isSubmission(const std::string& method) {
    return method == "author_submitExtrinsic" || method == "author_submitAndWatchExtrinsic";
}

/// Subscription ids come as text or as numbers; both are kept as text.
std::optional<std::string> _subscriptionId(const json::Value& value) {
    if (value.isString()) return value.asString();
    if (value.isInt()) return std::to_string(value.asInt());
    return std::nullopt;
}

/// How deep the UI thread is inside a client socket's signal. A socket must not be deleted
/// while its own signal runs, and a client may end there when its last holder lets go.
thread_local int _inSocketSignal = 0;

struct _SocketSignalScope {
    _SocketSignalScope() { ++_inSocketSignal; }
    ~_SocketSignalScope() { --_inSocketSignal; }
    _SocketSignalScope(const _SocketSignalScope&) = delete;
    _SocketSignalScope& operator=(const _SocketSignalScope&) = delete;
};

/// Sockets that ended inside a socket signal wait here for the next turn of the event loop.
std::vector<QWebSocket*>& _graveyard() {
    static auto* sockets = new std::vector<QWebSocket*>();  // never destroyed: it may outlive Qt
    return *sockets;
}

void _bury(QWebSocket* socket) {
    auto& graveyard = _graveyard();
    graveyard.push_back(socket);
    // A longer list means a timer is already set, and it will delete this socket too.
    if (graveyard.size() > 1) return;
    QTimer::singleShot(0, [] {
        // The list is emptied before the deletes, so a socket buried while they run starts a new
        // list with its own timer.
        auto dead = std::move(_graveyard());
        _graveyard().clear();
        for (QWebSocket* s : dead) delete s;
    });
}

std::exception_ptr _connectionLost() {
    return std::make_exception_ptr(errors::StateError(
        "The connection to the node was lost; this subscription's updates stopped."));
}

} // namespace

// One request from _enqueue until its completion. The map and the waiting task share it, so the
// task can finish after the client is gone.
struct WebSocketRpcClient::_Pending {
    uint64_t id = 0;
    std::string method;
    // The serialized request, kept so that a repeat after a reconnect carries the same id.
    std::string text;
    // True once written to the current socket. _onDown resets it for requests to be repeated, and
    // _onConnected sends those where it is false.
    bool sent = false;
    // Subscribe requests only.
    bool subscribe = false;
    std::string noticeMethod;
    std::string unsubscribeMethod;
    // Set by _onReply before the completion; stays null when the subscribe failed.
    std::shared_ptr<Subscription> subscription;

    async::Completion<RpcReply> done;
};

void WebSocketRpcClient::_SocketDeleter::operator()(QWebSocket* socket) const {
    // Signals are disconnected first, so that abort() cannot call back into a client that is being
    // torn down.
    socket->disconnect();
    socket->abort();
    if (_inSocketSignal > 0) {
        _bury(socket);
    } else {
        delete socket;
    }
}

std::shared_ptr<WebSocketRpcClient> WebSocketRpcClient::create(std::string uri, RpcClientOptions options) {
    auto client = std::make_shared<WebSocketRpcClient>(_Token{}, std::move(uri), std::move(options));
    // _open() needs weak_from_this(), which works only once a shared_ptr owns the client, so it
    // cannot run in the constructor.
    client->_open();
    return client;
}

WebSocketRpcClient::WebSocketRpcClient(_Token, std::string uri, RpcClientOptions options)
    : _uri(std::move(uri)), _options(std::move(options)), _nextDelay(_options.reconnectInitialDelay) {}

WebSocketRpcClient::~WebSocketRpcClient() {
    _closed = true;
    _state = SocketState::closed;
    _reconnectTimer.cancel();
    // Sockets go before the waiters are completed. If the last holder let go inside a socket
    // signal, the deleter postpones the deletion.
    _socket.reset();
    _retired.reset();
    _endSubscriptions(nullptr);
    _failAll(std::make_exception_ptr(ClientClosedError()));
}

// This function is not a coroutine itself: the request gets its id and is queued or sent before
// the call returns. With no connection it waits in _pending for the next one.
QCoro::Task<RpcReply> WebSocketRpcClient::request(std::string method, json::List params) {
    auto pending = std::make_shared<_Pending>();
    if (_closed) {
        pending->done.setError(std::make_exception_ptr(ClientClosedError()));
    } else {
        _enqueue(pending, std::move(method), std::move(params));
    }
    // From here on only the request's own state is touched: the client may be gone when it resumes.
    // The reply is moved out: this task is its only waiter.
    return [](std::shared_ptr<_Pending> p) -> QCoro::Task<RpcReply> {
        // The pending request is a parameter, not a capture, because a parameter is stored in the
        // coroutine frame while captures would vanish with the temporary lambda.
        auto reply = p->done.take();
        co_return co_await reply;
    }(std::move(pending));
}

QCoro::Task<SubscriptionReply> WebSocketRpcClient::subscribe(std::string method, json::List params,
                                                             std::string noticeMethod, std::string unsubscribeMethod) {
    if (_closed) {
        return []() -> QCoro::Task<SubscriptionReply> { throw ClientClosedError(); }();
    }
    auto pending = std::make_shared<_Pending>();
    pending->subscribe = true;
    pending->noticeMethod = std::move(noticeMethod);
    pending->unsubscribeMethod = std::move(unsubscribeMethod);
    // Counted before sending, so that _onNotice keeps notices that overtake the reply. Each path
    // that removes a subscribe from _pending must lower the count again.
    ++_subscribesInFlight;
    _enqueue(pending, std::move(method), std::move(params));
    return [](std::shared_ptr<_Pending> p) -> QCoro::Task<SubscriptionReply> {
        auto taking = p->done.take();
        RpcReply reply = co_await taking;
        co_return SubscriptionReply{std::move(reply), std::move(p->subscription)};
    }(std::move(pending));
}

void WebSocketRpcClient::_enqueue(const std::shared_ptr<_Pending>& pending, std::string method, json::List params) {
    pending->id = _nextId++;
    pending->method = std::move(method);
    pending->text = json::toCompact(json::Map{{"id", pending->id},
                                              {"jsonrpc", "2.0"},
                                              {"method", pending->method},
                                              {"params", std::move(params)}});
    // Stored before sending, so the request can be found by its reply, or by _onConnected when
    // _send does nothing.
    _pending.emplace(pending->id, pending);
    _send(*pending);
}

void WebSocketRpcClient::_send(_Pending& pending) {
    if (_state != SocketState::connected || !_socket) return;  // sent when the socket opens
    _socket->sendTextMessage(QString::fromStdString(pending.text));
    pending.sent = true;
}

void WebSocketRpcClient::_open() {
    if (_closed) return;
    _retired.reset();
    _attemptFailed = false;
    _SocketPtr socket(new QWebSocket(QString(), QWebSocketProtocol::VersionLatest));
    QWebSocket* raw = socket.get();
    // A message can arrive as one frame or as several, so the limit is set on both.
    raw->setMaxAllowedIncomingMessageSize(static_cast<quint64>(_options.maxMessageSize));
    raw->setMaxAllowedIncomingFrameSize(static_cast<quint64>(_options.maxMessageSize));
    // The handlers hold the client weakly; a strong pointer would form a cycle, since the client
    // owns the socket that owns the handlers.
    std::weak_ptr<WebSocketRpcClient> weak = weak_from_this();
    QObject::connect(raw, &QWebSocket::connected, raw, [weak, raw] {
        // The scope is declared before self and so ends after it: if self is the last holder, the
        // client is destroyed while the counter still shows a running signal, and its socket is
        // buried rather than deleted.
        _SocketSignalScope scope;
        if (auto self = weak.lock()) self->_onConnected(raw);
    });
    QObject::connect(raw, &QWebSocket::stateChanged, raw, [weak, raw](QAbstractSocket::SocketState state) {
        // Reaching the unconnected state covers both a connection that dropped and an attempt that
        // never succeeded.
        if (state != QAbstractSocket::UnconnectedState) return;
        _SocketSignalScope scope;
        if (auto self = weak.lock()) self->_onDown(raw);
    });
    QObject::connect(raw, &QWebSocket::textMessageReceived, raw, [weak, raw](const QString& text) {
        _SocketSignalScope scope;
        if (auto self = weak.lock()) self->_onMessage(raw, text);
    });
    QObject::connect(raw, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), raw, [weak, raw](QAbstractSocket::SocketError) {
        // Only the first error of an attempt is kept, so a later one does not hide the cause.
        if (auto self = weak.lock(); self && self->_socket.get() == raw && !self->_attemptFailed) {
            self->_attemptFailed = true;
            self->_lastSocketError = raw->errorString().toStdString();
        }
    });
    QObject::connect(raw, &QWebSocket::sslErrors, raw, [weak, raw](const QList<QSslError>& errors) {
        // Never ignored: the handshake fails and the socket goes down.
        if (auto self = weak.lock(); self && self->_socket.get() == raw) {
            std::string text = "TLS verification failed:";
            // Appended piece by piece: `" " + text` inserts at the front, where g++ 12 sees an
            // overlap that cannot happen (-Wrestrict).
            for (const auto& error : errors) {
                text += ' ';
                text += error.errorString().toStdString();
                text += ';';
            }
            // Marking the attempt as failed keeps a socket error that follows from replacing the
            // TLS text.
            self->_attemptFailed = true;
            self->_lastSocketError = text;
        }
    });
    // Set before open(), because the handlers ignore signals from a socket that is not the current
    // one.
    _socket = std::move(socket);
    const QUrl url(QString::fromStdString(_uri));
    if (url.scheme() == "wss") raw->setSslConfiguration(verifiedSslConfiguration(_options));
    raw->open(url);
}

void WebSocketRpcClient::_onConnected(QWebSocket* socket) {
    if (_closed || socket != _socket.get()) return;
    auto guard = shared_from_this();
    // Must precede the sends below, since _send does nothing in any other state.
    _state = SocketState::connected;
    // A successful connection starts the back-off again from its shortest delay.
    _nextDelay = _options.reconnectInitialDelay;
    ++_openCount;
    // Copy first: sending never changes the map, but keep the order of ids fixed.
    std::vector<std::shared_ptr<_Pending>> waiting;
    for (auto& [id, pending] : _pending) {
        if (!pending->sent) waiting.push_back(pending);
    }
    for (auto& pending : waiting) _send(*pending);
}

void WebSocketRpcClient::_onDown(QWebSocket* socket) {
    if (_closed || socket != _socket.get()) return;
    auto guard = shared_from_this();
    _state = SocketState::reconnecting;
    // The socket is still inside its own signal: delete it on the next attempt.
    _retired = std::move(_socket);

    // The socket closed itself because a reply was over the limit: sending the reads again would
    // only bring the same reply, for ever.
    const bool tooLarge = socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData;
    std::vector<std::shared_ptr<_Pending>> outcomeUnknown;
    std::vector<std::shared_ptr<_Pending>> oversized;
    for (auto it = _pending.begin(); it != _pending.end();) {
        auto& pending = it->second;
        // Requests not yet sent stay queued, submissions included, since the node cannot have seen
        // them. A sent submission counts as outcome unknown even when the cause was an oversized
        // reply.
        if (pending->sent && (tooLarge || _isSubmission(pending->method))) {
            (_isSubmission(pending->method) ? outcomeUnknown : oversized).push_back(pending);
            if (pending->subscribe) --_subscribesInFlight;
            it = _pending.erase(it);
            continue;
        }
        pending->sent = false;  // a read: sent again on the next connection
        ++it;
    }
    if (_subscribesInFlight == 0) _early.clear();
    _endSubscriptions(_connectionLost());
    _scheduleReconnect();
    // Waiters are completed last: they may issue new requests at once, and by now the map, the
    // subscriptions and the timer are settled.
    for (auto& pending : oversized) {
        pending->done.setError(std::make_exception_ptr(ReplyTooLargeError(pending->method, _options.maxMessageSize)));
    }
    for (auto& pending : outcomeUnknown) {
        pending->done.setError(std::make_exception_ptr(SubmissionOutcomeUnknownError(pending->method)));
    }
}

void WebSocketRpcClient::_scheduleReconnect() {
    const auto delay = _nextDelay;
    // The delay doubles up to the maximum: with an initial 1 s and a maximum of 5 s, the waits are
    // 1, 2, 4, 5 and 5 s.
    _nextDelay = std::min(_nextDelay * 2, _options.reconnectMaxDelay);
    std::weak_ptr<WebSocketRpcClient> weak = weak_from_this();
    _reconnectTimer = _options.clock->callAfter(delay, [weak] {
        // A client closed while the timer was pending is not reopened.
        if (auto self = weak.lock(); self && !self->_closed) self->_open();
    });
}

void WebSocketRpcClient::_onMessage(QWebSocket* socket, const QString& text) {
    if (_closed || socket != _socket.get()) return;
    auto guard = shared_from_this();
    json::Value message;
    try {
        // Parsed from the UTF-8 form as it stands, not from a copy of it.
        const QByteArray utf8 = text.toUtf8();
        message = json::parse(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    } catch (const errors::Error&) {
        return;  // not JSON: nothing can be matched to it
    }
    if (!message.isMap()) return;
    auto& map = message.asMap();
    // A usable id marks a reply. A message with a null or absent id is handled as a notice if it
    // names a method, otherwise dropped.
    if (map.contains("id") && !map.at("id").isNull()) {
        _onReply(std::move(map));
    } else if (map.contains("method")) {
        _onNotice(map);
    }
}

void WebSocketRpcClient::_onReply(json::Map message) {
    const auto& idValue = message.at("id");
    // Ids are unsigned, so a negative one is refused before the cast could turn it into a large
    // valid-looking id.
    if (!idValue.isInt() || idValue.asInt() < 0) return;
    auto it = _pending.find(static_cast<uint64_t>(idValue.asInt()));
    // An id that is no longer pending is ignored, so a second reply to the same request has no
    // effect.
    if (it == _pending.end()) return;
    auto pending = it->second;
    _pending.erase(it);
    RpcReply reply = RpcReply::fromMessage(std::move(message));
    if (pending->subscribe) {
        --_subscribesInFlight;
        std::optional<std::string> id;
        if (!reply.hasError()) id = _subscriptionId(reply.result);
        if (id) {
            std::weak_ptr<WebSocketRpcClient> weak = weak_from_this();
            auto subscription = std::make_shared<Subscription>(
                *id, pending->noticeMethod,
                [weak, method = pending->unsubscribeMethod](std::string subId) -> QCoro::Task<> {
                    auto self = weak.lock();
                    if (!self) return []() -> QCoro::Task<> { co_return; }();
                    return self->_unsubscribe(method, std::move(subId));
                });
            // Registered before the early notices are replayed, because _onNotice finds the
            // subscription through this map. The entry is weak: the stream lives only as long as
            // its user holds it.
            _subscriptions[*id] = subscription;
            pending->subscription = subscription;
            if (auto early = _early.find(*id); early != _early.end()) {
                auto notices = std::move(early->second);
                _early.erase(early);
                // Replayed in arrival order and before the subscribe completes, so the caller's
                // first next() already finds them queued.
                for (const auto& notice : notices) _onNotice(notice);
            }
        } else if (!reply.hasError()) {
            reply.error = RpcError{0, "The subscription id in the reply is missing or malformed.", {}};
        }
        // With no subscribe left unanswered, nobody can claim the remaining early notices.
        if (_subscribesInFlight == 0) _early.clear();
    }
    pending->done.setValue(std::move(reply));
}

void WebSocketRpcClient::_onNotice(const json::Map& message) {
    const auto* method = message.find("method");
    const auto* params = message.find("params");
    if (!method || !method->isString() || !params || !params->isMap()) return;
    const auto* subValue = params->find("subscription");
    if (!subValue) return;
    auto id = _subscriptionId(*subValue);
    if (!id) return;
    auto it = _subscriptions.find(*id);
    if (it == _subscriptions.end()) {
        // Possibly ahead of its subscribe reply: keep it while a subscribe is unanswered.
        if (_subscribesInFlight > 0) _early[*id].push_back(message);
        return;
    }
    auto subscription = it->second.lock();
    // The user dropped or ended the stream, so its entry is removed on the first notice that finds
    // it so.
    if (!subscription || subscription->ended()) {
        _subscriptions.erase(it);
        return;
    }
    // The id alone is not enough; a notice under another method name than the one subscribed for
    // is dropped.
    if (method->asString() != subscription->noticeMethod()) return;
    SubscriptionNotice notice;
    notice.method = method->asString();
    notice.subscription = *id;
    if (const auto* error = params->find("error"); error && !error->isNull()) {
        notice.error = RpcError::fromJson(*error);
    } else if (const auto* result = params->find("result")) {
        notice.result = *result;
        if (notice.method == "author_extrinsicUpdate") notice.status = TransactionStatus::fromJson(*result);
    }
    subscription->push(std::move(notice));
}

QCoro::Task<> WebSocketRpcClient::_unsubscribe(std::string method, std::string id) {
    // Removed first, so notices still on their way no longer reach the stream.
    _subscriptions.erase(id);
    if (_closed || method.empty()) return []() -> QCoro::Task<> { co_return; }();
    auto reply = request(std::move(method), json::List{json::Value(std::move(id))});
    return [](QCoro::Task<RpcReply> r) -> QCoro::Task<> { co_await std::move(r); }(std::move(reply));
}

void WebSocketRpcClient::_endSubscriptions(std::exception_ptr error) {
    // The map is moved out because end() wakes readers, and their code may subscribe or
    // unsubscribe and change the map during the loop. Early notices go too, as their ids belonged
    // to the old connection.
    auto subscriptions = std::move(_subscriptions);
    _subscriptions.clear();
    _early.clear();
    for (auto& [id, weak] : subscriptions) {
        if (auto subscription = weak.lock()) subscription->end(error);
    }
}

void WebSocketRpcClient::_failAll(std::exception_ptr error) {
    // Moved out for the same reason: a completed waiter may call back into the client.
    auto pending = std::move(_pending);
    _pending.clear();
    _subscribesInFlight = 0;
    for (auto& [id, p] : pending) p->done.setError(error);
}

QCoro::Task<> WebSocketRpcClient::close() {
    if (_closed) co_return;
    // Keeps the client, and with it the socket, alive across the waits below even if the caller
    // lets go.
    auto guard = shared_from_this();
    // Set before anything is completed, so new requests fail at once and the socket's handlers do
    // nothing. A second close() returns immediately, without waiting for the first.
    _closed = true;
    _state = SocketState::closed;
    _reconnectTimer.cancel();
    _retired.reset();
    _endSubscriptions(nullptr);
    _failAll(std::make_exception_ptr(ClientClosedError()));
    if (!_socket) co_return;
    QWebSocket* socket = _socket.get();
    if (socket->state() == QAbstractSocket::UnconnectedState) co_return;
    socket->close();
    if (socket->state() != QAbstractSocket::UnconnectedState) {
        // Waits at most one second for the closing handshake; after that the reset below aborts
        // the socket.
        co_await qCoro(socket, &QWebSocket::disconnected, std::chrono::milliseconds(1000));
        // Resumed inside the socket's own signal: step out of it before the socket goes.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
    _socket.reset();
}

} // namespace zuvo::platform::rpc
