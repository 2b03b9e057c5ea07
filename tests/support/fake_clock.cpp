/*
 * Keeps timers in a multimap ordered by monotonic due time and lets time pass only inside
 * advance(). The map owns each entry, while the handle given to the caller holds a weak link that
 * marks the entry cancelled when the handle's Impl is destroyed. Cancelled entries stay in the map
 * until their due time, where advance() drops them without a call.
 */
#include "support/fake_clock.h"

namespace zuvo::testing {
namespace {
struct _Handle final : platform::async::TimerHandle::Impl {
    std::function<void()> onCancel;
    ~_Handle() override {
        if (onCancel) onCancel();
    }
};
} // namespace

FakeClock::FakeClock()
    : _monotonic(std::chrono::steady_clock::time_point{} + std::chrono::hours(1)),
      _utc(std::chrono::system_clock::time_point{} + std::chrono::seconds(1'700'000'000)) {}

platform::async::TimerHandle FakeClock::callAfter(Duration after, std::function<void()> callback) {
    auto entry = std::make_shared<Entry>();
    entry->callback = std::move(callback);
    _timers.emplace(_monotonic + after, entry);
    auto handle = std::make_unique<_Handle>();
    std::weak_ptr<Entry> weak = entry;
    handle->onCancel = [weak] {
        if (auto e = weak.lock()) e->cancelled = true;
    };
    return platform::async::TimerHandle(std::move(handle));
}

void FakeClock::advance(std::chrono::milliseconds by) {
    const auto target = _monotonic + by;
    while (!_timers.empty() && _timers.begin()->first <= target) {
        auto it = _timers.begin();
        const auto due = it->first;
        auto entry = it->second;
        // The entry leaves the map before its callback runs, so the callback may add timers. One
        // that falls due by `target` fires in the same call: in advance(100 ms), a timer at 30
        // that sets another for 50 later sees it fire at 80.
        _timers.erase(it);
        // UTC is shifted by the elapsed time, not computed from the monotonic clock, so a jump
        // made with setUtc() lasts.
        _utc += std::chrono::duration_cast<std::chrono::system_clock::duration>(due - _monotonic);
        _monotonic = due;
        if (!entry->cancelled) {
            entry->cancelled = true;
            entry->callback();
        }
    }
    _utc += std::chrono::duration_cast<std::chrono::system_clock::duration>(target - _monotonic);
    _monotonic = target;
}

size_t FakeClock::pending() const {
    size_t n = 0;
    for (const auto& [due, entry] : _timers) {
        if (!entry->cancelled) ++n;
    }
    return n;
}

} // namespace zuvo::testing
