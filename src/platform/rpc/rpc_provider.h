#pragma once

#include "platform/json/json.h"
#include "platform/rpc/rpc_reply.h"
#include "platform/rpc/subscription.h"

#include <QCoroTask>

#include <memory>
#include <string>

namespace zuvo::platform::rpc {

/// Where a client's connection stands.
enum class SocketState { connecting, connected, reconnecting, closed };

/// The reply to a subscribe request; `subscription` is set exactly when the reply carries no error.
struct SubscriptionReply {
    RpcReply reply;
    std::shared_ptr<Subscription> subscription;
};

/// A JSON-RPC 2.0 client of one node. Error replies are returned in the reply, never thrown;
/// what is thrown is a failure of the request itself (the client was closed, a submission's
/// outcome became unknown, the transport failed).
class RpcProvider {
public:
    virtual ~RpcProvider() = default;

    virtual QCoro::Task<RpcReply> request(std::string method, json::List params = {}) = 0;

    /// Sends a subscribe request; notices named `noticeMethod` for the returned id feed the
    /// subscription, which is stopped with `unsubscribeMethod`.
    virtual QCoro::Task<SubscriptionReply> subscribe(std::string method, json::List params, std::string noticeMethod,
                                                     std::string unsubscribeMethod) = 0;

    /// Watches a transaction: "author_submitAndWatchExtrinsic" with its "author_extrinsicUpdate"
    /// notices, stopped with "author_unwatchExtrinsic".
    QCoro::Task<SubscriptionReply> submitAndWatchExtrinsic(std::string extrinsicHex);

    /// Fails what is pending, ends the subscriptions and stops reconnecting. Never fails.
    virtual QCoro::Task<> close() = 0;

    virtual SocketState socketState() const = 0;
};

} // namespace zuvo::platform::rpc
