#pragma once

#include "platform/async/clock.h"
#include "platform/rpc/rpc_client_options.h"
#include "platform/rpc/rpc_provider.h"

#include <QWebSocket>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zuvo::platform::rpc {

/// The JSON-RPC client over one WebSocket (ws or wss). It connects at once, queues requests made
/// before the socket opens, reconnects with back-off after a drop and then sends pending reads
/// again; a submission that was on the wire when the socket dropped fails with
/// SubmissionOutcomeUnknownError instead of being sent twice.
class WebSocketRpcClient final : public RpcProvider, public std::enable_shared_from_this<WebSocketRpcClient> {
    struct _Token {};

public:
    static std::shared_ptr<WebSocketRpcClient> create(std::string uri, RpcClientOptions options = {});
    WebSocketRpcClient(_Token, std::string uri, RpcClientOptions options);
    ~WebSocketRpcClient() override;

    QCoro::Task<RpcReply> request(std::string method, json::List params = {}) override;
    QCoro::Task<SubscriptionReply> subscribe(std::string method, json::List params, std::string noticeMethod,
                                             std::string unsubscribeMethod) override;
    QCoro::Task<> close() override;
    SocketState socketState() const override { return _state; }

    const std::string& uri() const noexcept { return _uri; }
    /// The text of the last socket or TLS failure; empty when there was none.
    const std::string& lastSocketError() const noexcept { return _lastSocketError; }
    /// How many times a socket has opened (1 after the first connection).
    int openCount() const noexcept { return _openCount; }
    /// Requests waiting for their reply.
    size_t pendingCount() const noexcept { return _pending.size(); }

private:
    struct _Pending;
    struct _SocketDeleter {
        void operator()(QWebSocket* socket) const;
    };
    using _SocketPtr = std::unique_ptr<QWebSocket, _SocketDeleter>;

    /// Gives `pending` the next id and its request text, files it and sends it if the socket is open.
    void _enqueue(const std::shared_ptr<_Pending>& pending, std::string method, json::List params);
    void _open();
    void _onConnected(QWebSocket* socket);
    void _onDown(QWebSocket* socket);
    void _onMessage(QWebSocket* socket, const QString& text);
    void _onReply(json::Map message);
    void _onNotice(const json::Map& message);
    void _send(_Pending& pending);
    void _scheduleReconnect();
    void _endSubscriptions(std::exception_ptr error);
    void _failAll(std::exception_ptr error);
    QCoro::Task<> _unsubscribe(std::string method, std::string id);

    std::string _uri;
    RpcClientOptions _options;
    SocketState _state = SocketState::connecting;
    bool _closed = false;
    uint64_t _nextId = 0;
    int _openCount = 0;
    std::chrono::milliseconds _nextDelay;
    std::string _lastSocketError;
    bool _attemptFailed = false;
    _SocketPtr _socket;
    _SocketPtr _retired;
    async::TimerHandle _reconnectTimer;
    std::map<uint64_t, std::shared_ptr<_Pending>> _pending;
    std::map<std::string, std::weak_ptr<Subscription>> _subscriptions;
    /// Notices that arrived before their subscribe reply, kept while a subscribe is unanswered.
    std::map<std::string, std::vector<json::Map>> _early;
    int _subscribesInFlight = 0;
};

} // namespace zuvo::platform::rpc
