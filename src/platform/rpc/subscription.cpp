/*
 * Queues the notices of one subscription between the client that pushes them and the one reader
 * that awaits next(). An empty queue parks the reader on a completion, which push() and end()
 * fulfil.
 */
#include "platform/rpc/subscription.h"

namespace zuvo::platform::rpc {

Subscription::Subscription(std::string id, std::string noticeMethod, Unsubscribe unsubscribe)
    : _id(std::move(id)), _noticeMethod(std::move(noticeMethod)), _unsubscribe(std::move(unsubscribe)) {}

QCoro::Task<std::optional<SubscriptionNotice>> Subscription::next() {
    while (_queue.empty() && !_ended) {
        auto waiter = std::make_shared<async::Completion<void>>();
        _waiter = waiter;
        co_await *waiter;
    }
    // Queued notices are delivered before the end is reported, so what arrived before a lost
    // connection can still be read.
    if (!_queue.empty()) {
        SubscriptionNotice notice = std::move(_queue.front());
        _queue.pop_front();
        co_return notice;
    }
    if (_error) std::rethrow_exception(_error);
    co_return std::nullopt;
}

QCoro::Task<> Subscription::cancel() {
    if (_cancelled) co_return;
    _cancelled = true;
    // Read before end() sets the flag: a stream that had already ended needs no unsubscribe
    // request.
    const bool wasLive = !_ended;
    end();
    if (!wasLive || !_unsubscribe) co_return;
    auto unsubscribe = std::move(_unsubscribe);
    try {
        co_await unsubscribe(_id);
    } catch (...) {
        // The node may already have forgotten the subscription; nothing to report.
    }
}

void Subscription::push(SubscriptionNotice notice) {
    if (_ended) return;
    _queue.push_back(std::move(notice));
    _wake();
}

void Subscription::end(std::exception_ptr error) {
    if (_ended) return;
    _ended = true;
    _error = std::move(error);
    _wake();
}

void Subscription::_wake() {
    // The waiter is moved out first, so a reader that resumes within setValue can install a new
    // one without it being cleared.
    if (auto waiter = std::move(_waiter)) waiter->setValue();
}

} // namespace zuvo::platform::rpc
