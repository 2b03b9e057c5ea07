/*
 * Serves a start-up measurement: the first function tells whether it was asked for, the second
 * prints clock and memory readings to standard error and asks the event loop to end.
 */
#include "app/first_frame_probe.h"

#include <QApplication>
#include <QFile>

#include <time.h>

#include <cstdio>

namespace zuvo::app {

namespace {

long _residentKb() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    // A blank line inside the file still holds its newline, so an empty one means the end or a
    // read error.
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        // "VmRSS:  5120 kB" becomes "5120 kB" once label and padding go, then 5120.
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

} // namespace

bool firstFrameProbeRequested() {
    return qEnvironmentVariableIsSet("ZUVO_FIRST_FRAME_PROBE");
}

void reportFirstFrame(bool rootShown) {
    if (!rootShown) {
        std::fputs("first-frame: start-up failed\n", stderr);
        QApplication::exit(1);
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long nanoseconds = static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
    std::fprintf(stderr, "first-frame monotonic_ns=%lld rss_kb=%ld\n", nanoseconds, _residentKb());
    std::fflush(stderr);
    QApplication::exit(0);
}

} // namespace zuvo::app
