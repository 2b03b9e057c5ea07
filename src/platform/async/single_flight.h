/*
 * Shares one running attempt among its callers. The first call to run starts the attempt and
 * stores its Completion as current; calls made meanwhile await that Completion, and their own
 * start is not used. A finished attempt is not cached, so the next call starts a new one.
 */
#pragma once

#include "platform/async/completion.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace zuvo::platform::async {

/// At most one attempt at a time: a call while an attempt runs awaits that same attempt.
template <class T>
class SingleFlight {
public:
    bool running() const noexcept { return _state->current != nullptr; }

    QCoro::Task<T> run(std::function<QCoro::Task<T>()> start) {
        // Held here: an attempt that ends without suspending has already left `current` again.
        auto completion = _state->current;
        if (!completion) {
            completion = std::make_shared<Completion<T>>();
            _state->current = completion;
            _launch(start(), completion, _state);
        }
        co_return co_await *completion;
    }

private:
    struct State {
        std::shared_ptr<Completion<T>> current;
    };

    static void _launch(QCoro::Task<T> attempt, std::shared_ptr<Completion<T>> completion,
                        std::weak_ptr<State> owner) {
        [](QCoro::Task<T> running, std::shared_ptr<Completion<T>> c, std::weak_ptr<State> weak) -> QCoro::Task<> {
            std::exception_ptr error;
            ValueOf<T> value{};
            try {
                if constexpr (std::is_void_v<T>) {
                    co_await std::move(running);
                } else {
                    value = co_await std::move(running);
                }
            } catch (...) {
                error = std::current_exception();
            }
            // Cleared before the result is set, because setting it resumes the waiters at once,
            // and one that calls run again must start a new attempt, not join this ended one. The
            // weak pointer lets waiters still get their result when the SingleFlight is gone.
            if (auto s = weak.lock(); s && s->current == c) s->current.reset();
            if (error) {
                c->setError(error);
            } else {
                c->setValue(std::move(value));
            }
        }(std::move(attempt), std::move(completion), std::move(owner));
    }

    std::shared_ptr<State> _state = std::make_shared<State>();
};

} // namespace zuvo::platform::async
