#pragma once

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

namespace zuvo::platform::async {

/// Cancels a scheduled callback when destroyed or reset.
class TimerHandle {
public:
    struct Impl {
        virtual ~Impl() = default;
    };

    TimerHandle() = default;
    explicit TimerHandle(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}

    void cancel() { _impl.reset(); }

private:
    std::unique_ptr<Impl> _impl;
};

/// Time as the wallet sees it: a monotonic clock for intervals, UTC for timestamps, and
/// delays. Tests replace it with a clock they move by hand.
class Clock {
public:
    using Duration = std::chrono::milliseconds;

    virtual ~Clock() = default;

    virtual std::chrono::steady_clock::time_point monotonicNow() const = 0;
    virtual std::chrono::system_clock::time_point utcNow() const = 0;
    /// Time since boot that keeps counting while the computer is suspended (the monotonic clock
    /// stops then): what measures how long the user was away. A clock moved by hand gives its
    /// monotonic time.
    virtual std::chrono::nanoseconds sinceBoot() const { return monotonicNow().time_since_epoch(); }

    /// Calls `callback` on the UI thread once `after` has passed, unless the handle is
    /// dropped first.
    [[nodiscard]] virtual TimerHandle callAfter(Duration after, std::function<void()> callback) = 0;

    /// Resumes the awaiting coroutine after `after`.
    QCoro::Task<> delay(Duration after);
};

/// The real clocks and Qt timers.
class SystemClock final : public Clock {
public:
    std::chrono::steady_clock::time_point monotonicNow() const override;
    std::chrono::system_clock::time_point utcNow() const override;
    /// CLOCK_BOOTTIME.
    std::chrono::nanoseconds sinceBoot() const override;
    TimerHandle callAfter(Duration after, std::function<void()> callback) override;
};

/// The process-wide system clock.
Clock& systemClock();

} // namespace zuvo::platform::async
