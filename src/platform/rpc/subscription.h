#pragma once

#include "platform/async/completion.h"
#include "platform/json/json.h"
#include "platform/rpc/rpc_reply.h"
#include "platform/rpc/transaction_status.h"

#include <QCoroTask>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zuvo::platform::rpc {

/// One notice of a subscription, in the order the node sent it.
struct SubscriptionNotice {
    std::string method;
    std::string subscription;
    json::Value result;
    /// Set when the notice carried an error member in place of a result.
    std::optional<RpcError> error;
    /// The watched transaction's status, for "author_extrinsicUpdate" notices with a result.
    std::optional<TransactionStatus> status;
};

/// The stream of one subscription. Notices queue up until read; the stream ends when it is
/// cancelled or its client closes (next gives none), or with an error when the connection under
/// it was lost (the node forgets subscriptions with the connection).
class Subscription {
public:
    using Unsubscribe = std::function<QCoro::Task<>(std::string id)>;

    Subscription(std::string id, std::string noticeMethod, Unsubscribe unsubscribe);
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    const std::string& id() const noexcept { return _id; }
    const std::string& noticeMethod() const noexcept { return _noticeMethod; }

    /// The next notice; none once the stream ended normally. One reader at a time.
    QCoro::Task<std::optional<SubscriptionNotice>> next();

    bool ended() const noexcept { return _ended; }

    /// Ends the stream and tells the node to stop it; never fails.
    QCoro::Task<> cancel();

    // Used by the client that owns the subscription.
    void push(SubscriptionNotice notice);
    void end(std::exception_ptr error = nullptr);

private:
    void _wake();

    std::string _id;
    std::string _noticeMethod;
    Unsubscribe _unsubscribe;
    std::deque<SubscriptionNotice> _queue;
    bool _ended = false;
    bool _cancelled = false;
    std::exception_ptr _error;
    std::shared_ptr<async::Completion<void>> _waiter;
};

} // namespace zuvo::platform::rpc
