#include "platform/rpc/rpc_provider.h"

namespace zuvo::platform::rpc {

const char* toString(SocketState state) {
    switch (state) {
    case SocketState::connecting: return "SocketState.connecting";
    case SocketState::connected: return "SocketState.connected";
    case SocketState::reconnecting: return "SocketState.reconnecting";
    case SocketState::closed: return "SocketState.closed";
    }
    return "SocketState.unknown";
}

QCoro::Task<SubscriptionReply> RpcProvider::submitAndWatchExtrinsic(std::string extrinsicHex) {
    return subscribe("author_submitAndWatchExtrinsic", json::List{json::Value(std::move(extrinsicHex))},
                     "author_extrinsicUpdate", "author_unwatchExtrinsic");
}

} // namespace zuvo::platform::rpc
