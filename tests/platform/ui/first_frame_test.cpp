/*
 * Checks when callbacks given to afterFirstFrame run, by writing paints and calls into one shared
 * log and comparing their order. A callback may be tied to one window, or to none, in which case
 * the first frame of whichever window is shown sets it off. One with a latest time runs at that
 * time if no frame came. Each test registers its callbacks before showing a window, then lets
 * events settle before it reads the log.
 */
#include "platform/ui/first_frame.h"

#include "support/test_support.h"
#include "support/ui/ui_test_support.h"

#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace zuvo::platform::ui {
namespace {

using namespace std::chrono_literals;
using zuvo::testing::settle;

/// A window that notes each of its paints in a shared log.
class _LoggingWindow final : public QWidget {
public:
    explicit _LoggingWindow(QStringList& log) : _log(log) { resize(120, 80); }

protected:
    void paintEvent(QPaintEvent*) override { _log << "paint"; }

private:
    // Held by reference, so the log must outlive the window; the tests declare it first.
    QStringList& _log;
};

TEST(FirstFrameTest, TheCallFollowsTheWindowsFirstPaintOnce) {
    QStringList log;
    _LoggingWindow window(log);
    afterFirstFrame(&window, [&log] { log << "call"; });
    settle();
    EXPECT_TRUE(log.isEmpty()) << "nothing before the window is shown";

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30'000));
    settle();
    EXPECT_EQ(log, (QStringList{"paint", "call"})) << "after the paint, not at show or before the frame is drawn";

    // Forces a second paint, which would expose a callback that stayed registered after its run.
    window.update();
    settle();
    EXPECT_EQ(log, (QStringList{"paint", "call", "paint"})) << "a later frame calls nothing";
}

TEST(FirstFrameTest, WithoutAWindowNamedAnyWindowsFirstFrameRunsTheCallsInTheirOrder) {
    QStringList log;
    _LoggingWindow hidden(log);
    afterFirstFrame(nullptr, [&log] { log << "first"; }, 10s);
    // Has no latest time, unlike its neighbours, yet must keep its place between them.
    afterFirstFrame(nullptr, [&log] { log << "second"; });
    afterFirstFrame(nullptr, [&log] { log << "third"; }, 10s);
    settle();
    EXPECT_TRUE(log.isEmpty()) << "a window never shown has no frame";

    _LoggingWindow shown(log);
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown, 30'000));
    settle();
    EXPECT_EQ(log, (QStringList{"paint", "first", "second", "third"}));
}

TEST(FirstFrameTest, ACallWithoutAFrameByItsLatestTimeRunsThenAndOnlyThen) {
    QStringList log;
    // What "then" is measured against: a Qt timer due 50 ms after the latest time, which fires
    // after it however a busy machine delays both.
    QTimer later;
    later.setSingleShot(true);
    later.setTimerType(Qt::PreciseTimer);
    // 30 ms latest time plus the 50 ms margin.
    later.start(80ms);
    // Taken before the callback is registered, so the measured wait cannot come out shorter than
    // the real one.
    const auto start = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::duration> ranAfter;
    bool beforeLater = false;
    afterFirstFrame(nullptr, [&] {
        log << "early";
        ranAfter = std::chrono::steady_clock::now() - start;
        // A single-shot timer is inactive once it has fired, so true here means the callback came
        // first.
        beforeLater = later.isActive();
    }, 30ms);
    afterFirstFrame(nullptr, [&log] { log << "at the frame"; });
    ASSERT_TRUE(zuvo::testing::spinUntil([&] { return ranAfter.has_value() && !later.isActive(); }));
    EXPECT_GE(*ranAfter, 30ms) << "not before the latest time";
    EXPECT_TRUE(beforeLater) << "at the latest time, not only later";
    EXPECT_EQ(log, QStringList{"early"}) << "the other call still waits for a frame";

    _LoggingWindow window(log);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30'000));
    settle();
    // The second paint shows that neither callback runs again, the one that ran without a frame
    // included.
    window.update();
    settle();
    EXPECT_EQ(log, (QStringList{"early", "paint", "at the frame", "paint"}));
}

} // namespace
} // namespace zuvo::platform::ui
