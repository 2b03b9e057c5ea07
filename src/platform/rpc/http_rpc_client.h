#pragma once

#include "platform/rpc/rpc_client_options.h"
#include "platform/rpc/rpc_provider.h"

#include <QNetworkAccessManager>

#include <cstdint>
#include <memory>
#include <string>

namespace zuvo::platform::rpc {

/// The JSON-RPC client over HTTP(S): one POST per request, no subscriptions, no redirects.
class HttpRpcClient final : public RpcProvider {
public:
    explicit HttpRpcClient(std::string uri, RpcClientOptions options = {});
    ~HttpRpcClient() override;

    QCoro::Task<RpcReply> request(std::string method, json::List params = {}) override;
    /// Always fails: HTTP carries no subscriptions.
    QCoro::Task<SubscriptionReply> subscribe(std::string method, json::List params, std::string noticeMethod,
                                             std::string unsubscribeMethod) override;
    QCoro::Task<> close() override;
    SocketState socketState() const override { return _closed ? SocketState::closed : SocketState::connected; }

private:
    std::string _uri;
    RpcClientOptions _options;
    bool _closed = false;
    uint64_t _nextId = 0;
    std::unique_ptr<QNetworkAccessManager> _network;
};

} // namespace zuvo::platform::rpc
