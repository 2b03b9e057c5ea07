/*
 * Picks the RPC client from the URI's scheme. The URI is parsed only for this choice; the client
 * receives the original string and the options. A URI that matches no branch falls through to the
 * throw.
 */
#include "platform/rpc/rpc_provider_factory.h"

#include "platform/errors/errors.h"
#include "platform/rpc/http_rpc_client.h"
#include "platform/rpc/websocket_rpc_client.h"

#include <QUrl>

namespace zuvo::platform::rpc {

std::shared_ptr<RpcProvider> makeRpcProvider(const std::string& uri, const RpcClientOptions& options) {
    const QUrl url(QString::fromStdString(uri), QUrl::StrictMode);
    const QString scheme = url.scheme();
    // The host check rejects a URI such as "ws:node", which has a known scheme but names no host
    // to connect to.
    if (url.isValid() && !url.host().isEmpty()) {
        if (scheme == "ws" || scheme == "wss") return WebSocketRpcClient::create(uri, options);
        if (scheme == "http" || scheme == "https") return std::make_shared<HttpRpcClient>(uri, options);
    }
    throw errors::GeneralError("Invalid url: " + uri);
}

} // namespace zuvo::platform::rpc
