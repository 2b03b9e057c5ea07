// Child process for the clock tests: prints the system clock's time since boot and the
// monotonic clock's time, in nanoseconds, on one line. Run inside a time namespace, it shows
// which of the two clocks sinceBoot reads.
#include "platform/async/clock.h"

#include <time.h>

#include <cstdio>

int main() {
    const long long sinceBoot = zuvo::platform::async::systemClock().sinceBoot().count();
    timespec monotonic{};
    ::clock_gettime(CLOCK_MONOTONIC, &monotonic);
    std::printf("%lld %lld\n", sinceBoot, static_cast<long long>(monotonic.tv_sec) * 1'000'000'000LL + monotonic.tv_nsec);
    return 0;
}
