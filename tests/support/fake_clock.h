#pragma once

#include "platform/async/clock.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>

namespace zuvo::testing {

/// A clock that moves only when the test says so. Callbacks fire, in time order, during
/// advance().
class FakeClock final : public platform::async::Clock {
public:
    FakeClock();

    std::chrono::steady_clock::time_point monotonicNow() const override { return _monotonic; }
    std::chrono::system_clock::time_point utcNow() const override { return _utc; }
    platform::async::TimerHandle callAfter(Duration after, std::function<void()> callback) override;

    /// Moves both clocks forward, firing every callback that falls due on the way.
    void advance(std::chrono::milliseconds by);
    void setUtc(std::chrono::system_clock::time_point utc) { _utc = utc; }
    /// Callbacks still waiting.
    size_t pending() const;

private:
    struct Entry {
        std::function<void()> callback;
        bool cancelled = false;
    };
    std::chrono::steady_clock::time_point _monotonic;
    std::chrono::system_clock::time_point _utc;
    std::multimap<std::chrono::steady_clock::time_point, std::shared_ptr<Entry>> _timers;
};

} // namespace zuvo::testing
