#include "app/first_frame_probe.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <time.h>

#include <cstdio>

namespace zuvo::app {

namespace {

long _residentKb() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

/// Waits for the window's first paint; the report runs from the event loop right after it, once
/// the painted frame was flushed to the display.
class _FirstPaint final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !_seen) {
            _seen = true;
            QTimer::singleShot(0, this, [this] { _report(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void _report() {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long nanoseconds = static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
        std::fprintf(stderr, "first-frame monotonic_ns=%lld rss_kb=%ld\n", nanoseconds, _residentKb());
        std::fflush(stderr);
        QApplication::exit(0);
    }

    bool _seen = false;
};

} // namespace

bool firstFrameProbeRequested() {
    return qEnvironmentVariableIsSet("ZUVO_FIRST_FRAME_PROBE");
}

void probeFirstFrame(QWidget& window) {
    window.installEventFilter(new _FirstPaint(&window));
}

} // namespace zuvo::app
