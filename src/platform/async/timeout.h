/*
 * Races a task against a timer. Both report into one Completion, where the first result wins. The
 * caller awaits that result while a detached coroutine drives the task and holds the shared state
 * until the task ends, so a late result still has somewhere to land.
 */
#pragma once

#include "platform/async/clock.h"
#include "platform/async/completion.h"
#include "platform/errors/errors.h"

#include <QCoroTask>

#include <memory>
#include <string>

namespace zuvo::platform::async {

/// Awaits `task` for at most `limit`; past it, a TimeoutError with `message`. The task keeps
/// running after a time-out and its late result (or error) is dropped safely.
template <class T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, Clock::Duration limit, std::string message,
                           Clock& clock = systemClock()) {
    struct State {
        Completion<T> result;
        TimerHandle timer;
    };
    auto state = std::make_shared<State>();
    std::weak_ptr<State> weak = state;
    // The state owns the timer handle, so the callback holds it only weakly; a shared pointer here
    // could keep the two alive through each other.
    state->timer = clock.callAfter(limit, [weak, limit, message] {
        if (auto s = weak.lock()) {
            s->result.setError(std::make_exception_ptr(
                errors::TimeoutError(std::chrono::duration_cast<std::chrono::microseconds>(limit), message)));
        }
    });
    [](QCoro::Task<T> running, std::shared_ptr<State> s) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(running);
                s->result.setValue();
            } else {
                // Resumes the waiting caller inside this call, before the cancel below is reached.
                s->result.setValue(co_await std::move(running));
            }
        } catch (...) {
            s->result.setError(std::current_exception());
        }
        s->timer.cancel();
    }(std::move(task), state);
    if constexpr (std::is_void_v<T>) {
        co_await state->result;
        state->timer.cancel();
    } else {
        auto value = co_await state->result;
        state->timer.cancel();
        co_return value;
    }
}

} // namespace zuvo::platform::async
