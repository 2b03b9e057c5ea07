#pragma once

#include "platform/rpc/rpc_client_options.h"
#include "platform/rpc/rpc_provider.h"

#include <functional>
#include <memory>
#include <string>

namespace zuvo::platform::rpc {

/// Makes the client for a node URI: ws and wss give the WebSocket client, http and https the
/// HTTP client; any other URI is a GeneralError "Invalid url: " + the URI.
std::shared_ptr<RpcProvider> makeRpcProvider(const std::string& uri, const RpcClientOptions& options = {});

using RpcProviderFactory = std::function<std::shared_ptr<RpcProvider>(const std::string& uri)>;

} // namespace zuvo::platform::rpc
