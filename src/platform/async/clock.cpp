/*
 * Reads the real clocks and turns timer callbacks into coroutine delays. Clock::delay suspends on
 * an awaiter that schedules its own resumption through callAfter, which SystemClock backs with a
 * single-shot QTimer owned by the returned handle.
 */
#include "platform/async/clock.h"

#include <QTimer>

#include <coroutine>
#include <ctime>

namespace zuvo::platform::async {
namespace {

struct _QtTimer final : TimerHandle::Impl {
    QTimer timer;
};

struct _DelayAwaiter {
    Clock& clock;
    Clock::Duration after;
    // Must live as long as the wait: dropping it cancels the timer, and the coroutine would never
    // resume.
    TimerHandle handle;

    // Even a zero delay suspends and goes through the timer.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
        handle = clock.callAfter(after, [waiting] { waiting.resume(); });
    }
    void await_resume() noexcept {}
};

} // namespace

QCoro::Task<> Clock::delay(Duration after) {
    co_await _DelayAwaiter{*this, after, {}};
}

std::chrono::steady_clock::time_point SystemClock::monotonicNow() const {
    return std::chrono::steady_clock::now();
}

std::chrono::system_clock::time_point SystemClock::utcNow() const {
    return std::chrono::system_clock::now();
}

std::chrono::nanoseconds SystemClock::sinceBoot() const {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

TimerHandle SystemClock::callAfter(Duration after, std::function<void()> callback) {
    auto impl = std::make_unique<_QtTimer>();
    impl->timer.setSingleShot(true);
    impl->timer.setTimerType(Qt::PreciseTimer);
    // With the timer as context object, destroying it also drops the callback.
    QObject::connect(&impl->timer, &QTimer::timeout, &impl->timer, std::move(callback));
    impl->timer.start(after);
    return TimerHandle(std::move(impl));
}

Clock& systemClock() {
    static SystemClock clock;
    return clock;
}

} // namespace zuvo::platform::async
