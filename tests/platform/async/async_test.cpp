#include "platform/async/await_all.h"
#include "platform/async/completion.h"
#include "platform/async/detach.h"
#include "platform/async/serial_queue.h"
#include "platform/async/single_flight.h"
#include "platform/async/timeout.h"
#include "support/fake_clock.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QProcess>

#include <optional>
#include <stdexcept>
#include <thread>

#include <time.h>

using namespace zuvo::platform;
using namespace zuvo::platform::async;
using zuvo::testing::FakeClock;
using zuvo::testing::runTask;
using namespace std::chrono_literals;

namespace {
QCoro::Task<int> waitFor(std::shared_ptr<Completion<int>> c) {
    co_return co_await *c;
}
} // namespace

TEST(Completion, WakesEveryWaiterOnceAndKeepsTheFirstValue) {
    auto c = std::make_shared<Completion<int>>();
    auto a = waitFor(c);
    auto b = waitFor(c);
    c->setValue(7);
    c->setValue(8);
    c->setError(std::make_exception_ptr(std::runtime_error("late")));
    EXPECT_EQ(runTask(std::move(a)), 7);
    EXPECT_EQ(runTask(std::move(b)), 7);
    // One that comes to it later finds the first value too, not what was set after it.
    EXPECT_EQ(runTask(waitFor(c)), 7);

    auto failed = std::make_shared<Completion<int>>();
    failed->setError(std::make_exception_ptr(std::runtime_error("first")));
    failed->setValue(9);
    EXPECT_THROW(runTask(waitFor(failed)), std::runtime_error);
}

TEST(Clock, FakeDelayResumesOnlyWhenTimeHasPassed) {
    FakeClock clock;
    bool done = false;
    auto task = [](FakeClock& c, bool& flag) -> QCoro::Task<> {
        co_await c.delay(2000ms);
        flag = true;
    }(clock, done);
    clock.advance(1999ms);
    EXPECT_FALSE(done);
    clock.advance(1ms);
    EXPECT_TRUE(done);
}

TEST(Timeout, GivesTheResultWhenInTime) {
    FakeClock clock;
    auto source = std::make_shared<Completion<int>>();
    auto guarded = withTimeout(waitFor(source), 8000ms, "slow", clock);
    source->setValue(42);
    EXPECT_EQ(runTask(std::move(guarded)), 42);
    EXPECT_EQ(clock.pending(), 0u);
}

TEST(Timeout, LateReplyAfterTheCallerGaveUpIsIgnoredSafely) {
    FakeClock clock;
    auto source = std::make_shared<Completion<int>>();
    auto guarded = withTimeout(waitFor(source), 8000ms, "Metadata response head", clock);
    clock.advance(8000ms);
    try {
        runTask(std::move(guarded));
        ADD_FAILURE() << "expected a time-out";
    } catch (const errors::TimeoutError& e) {
        EXPECT_STREQ(e.what(), "TimeoutException after 0:00:08.000000: Metadata response head");
    }
    source->setValue(1);  // the late reply: nobody listens, nothing breaks
    source.reset();
    clock.advance(1000ms);
}

TEST(Timeout, InnerErrorPassesThrough) {
    FakeClock clock;
    auto source = std::make_shared<Completion<int>>();
    auto guarded = withTimeout(waitFor(source), 8000ms, "x", clock);
    source->setError(std::make_exception_ptr(errors::StateError("gone")));
    EXPECT_THROW(runTask(std::move(guarded)), errors::StateError);
}

TEST(SingleFlight, AnAttemptThatEndsWithoutWaitingGivesItsOutcome) {
    SingleFlight<int> flight;
    auto value = []() -> QCoro::Task<int> { co_return 7; };
    EXPECT_EQ(runTask(flight.run(value)), 7);
    EXPECT_FALSE(flight.running());
    auto failure = []() -> QCoro::Task<int> {
        throw errors::StateError("refused");
        co_return 0;
    };
    EXPECT_THROW(runTask(flight.run(failure)), errors::StateError);
    EXPECT_FALSE(flight.running());
}

TEST(SingleFlight, ConcurrentCallersShareOneAttempt) {
    SingleFlight<int> flight;
    int starts = 0;
    auto gate = std::make_shared<Completion<int>>();
    auto start = [&]() -> QCoro::Task<int> {
        ++starts;
        return waitFor(gate);
    };
    auto a = flight.run(start);
    auto b = flight.run(start);
    EXPECT_TRUE(flight.running());
    gate->setValue(5);
    EXPECT_EQ(runTask(std::move(a)), 5);
    EXPECT_EQ(runTask(std::move(b)), 5);
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(flight.running());
    auto again = std::make_shared<Completion<int>>();
    gate = again;
    auto c = flight.run(start);
    again->setValue(6);
    EXPECT_EQ(runTask(std::move(c)), 6);
    EXPECT_EQ(starts, 2);
}

TEST(AwaitAll, ResultsInOrderAndFirstFailureAfterAll) {
    auto a = std::make_shared<Completion<int>>();
    auto b = std::make_shared<Completion<int>>();
    std::vector<QCoro::Task<int>> tasks;
    tasks.push_back(waitFor(a));
    tasks.push_back(waitFor(b));
    auto all = awaitAll(std::move(tasks));
    b->setValue(2);
    a->setValue(1);
    EXPECT_EQ(runTask(std::move(all)), (std::vector<int>{1, 2}));

    auto c = std::make_shared<Completion<int>>();
    auto d = std::make_shared<Completion<int>>();
    std::vector<QCoro::Task<int>> more;
    more.push_back(waitFor(c));
    more.push_back(waitFor(d));
    auto failing = awaitAll(std::move(more));
    c->setError(std::make_exception_ptr(errors::FormatError("first")));
    d->setError(std::make_exception_ptr(errors::StateError("second")));
    EXPECT_THROW(runTask(std::move(failing)), errors::FormatError);
}

TEST(SerialQueue, RunsInOrderAndAFailingStepDoesNotStopTheRest) {
    SerialQueue queue;
    std::vector<std::string> log;
    auto gate = std::make_shared<Completion<int>>();
    auto first = queue.run([&]() -> QCoro::Task<int> {
        log.push_back("first:start");
        const int v = co_await *gate;
        log.push_back("first:end");
        co_return v;
    });
    auto second = queue.run([&]() -> QCoro::Task<int> {
        log.push_back("second");
        throw errors::StateError("step failed");
        co_return 0;
    });
    auto third = queue.run([&]() -> QCoro::Task<int> {
        log.push_back("third");
        co_return 3;
    });
    EXPECT_EQ(log, (std::vector<std::string>{"first:start"}));
    gate->setValue(1);
    EXPECT_EQ(runTask(std::move(first)), 1);
    EXPECT_THROW(runTask(std::move(second)), errors::StateError);
    EXPECT_EQ(runTask(std::move(third)), 3);
    EXPECT_EQ(log, (std::vector<std::string>{"first:start", "first:end", "second", "third"}));
}

TEST(Detach, LogsWhatTheTaskThrows) {
    static std::string captured;
    captured.clear();
    auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& msg) {
        captured += msg.toStdString();
    });
    startDetached([]() -> QCoro::Task<> {
        throw errors::StateError("background");
        co_return;
    }(), "refresh");
    qInstallMessageHandler(previous);
    EXPECT_EQ(captured, "refresh: Bad state: background");
}

TEST(Clock, SystemClockDelayRunsOnTheEventLoop) {
    const auto before = systemClock().monotonicNow();
    runTask(systemClock().delay(20ms));
    EXPECT_GE(systemClock().monotonicNow() - before, 15ms);
}

// The real clock, which every other test replaces with a fake one.

TEST(SystemClock, SinceBootIsTheBootClockInNanoseconds) {
    const auto bootNow = [] {
        timespec now{};
        ::clock_gettime(CLOCK_BOOTTIME, &now);
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    };
    const std::chrono::nanoseconds before = bootNow();
    const std::chrono::nanoseconds read = systemClock().sinceBoot();
    const std::chrono::nanoseconds after = bootNow();
    EXPECT_LE(before, read);
    EXPECT_LE(read, after);

    // It moves at the pace of real time: 100 ms asleep are 100 ms more, not a tenth or a
    // thousandth of it, and no more than the monotonic clock saw around them, however long a busy
    // machine took to wake this thread.
    const auto outerStart = std::chrono::steady_clock::now();
    const std::chrono::nanoseconds start = systemClock().sinceBoot();
    std::this_thread::sleep_for(100ms);
    const std::chrono::nanoseconds moved = systemClock().sinceBoot() - start;
    const auto outer = std::chrono::steady_clock::now() - outerStart;
    EXPECT_GE(moved, 100ms);
    EXPECT_LE(moved, outer + 1ms);
}

// On a computer that never slept the boot clock and the monotonic clock differ by less than a
// microsecond, so nothing above tells them apart. A time namespace whose boot clock runs an hour
// ahead does: there, time since boot must read an hour more than the monotonic clock, as after
// an hour asleep.
TEST(SystemClock, SinceBootCountsTheTimeTheMonotonicClockLeavesOut) {
    constexpr auto kOffset = 3600s;
    const QStringList inNamespace = {"--time", "--boottime", QString::number(kOffset.count())};
    {
        QProcess probe;
        probe.start("unshare", inNamespace + QStringList{"true"});
        if (!probe.waitForStarted(30'000)) GTEST_SKIP() << "unshare cannot be run here: " << probe.errorString().toStdString();
        if (!probe.waitForFinished(30'000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
            GTEST_SKIP() << "no time namespace can be made here (it takes root and a kernel with time namespaces): "
                         << probe.readAllStandardError().trimmed().toStdString();
        }
    }
    // Whatever this computer did sleep since it booted is in the child's difference too.
    const auto nowOf = [](clockid_t id) {
        timespec now{};
        ::clock_gettime(id, &now);
        return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    };
    const std::chrono::nanoseconds slept = nowOf(CLOCK_BOOTTIME) - nowOf(CLOCK_MONOTONIC);

    QProcess child;
    child.start("unshare", inNamespace + QStringList{ZUVO_BOOT_CLOCK_CHILD});
    ASSERT_TRUE(child.waitForFinished(30'000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    const QStringList read = QString::fromLatin1(child.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
    ASSERT_EQ(read.size(), 2);
    const std::chrono::nanoseconds sinceBoot(read[0].trimmed().toLongLong());
    const std::chrono::nanoseconds monotonic(read[1].trimmed().toLongLong());
    const std::chrono::nanoseconds away = sinceBoot - monotonic - slept;
    EXPECT_GT(away, kOffset - 1s) << "time since boot read " << sinceBoot.count() << " ns, the monotonic clock "
                                  << monotonic.count() << " ns";
    EXPECT_LT(away, kOffset + 1s);
}

TEST(SystemClock, MonotonicAndUtcTimeAreTheSystemsOwn) {
    const auto steadyBefore = std::chrono::steady_clock::now();
    const auto monotonic = systemClock().monotonicNow();
    const auto steadyAfter = std::chrono::steady_clock::now();
    EXPECT_LE(steadyBefore, monotonic);
    EXPECT_LE(monotonic, steadyAfter);

    const auto utcBefore = std::chrono::system_clock::now();
    const auto utc = systemClock().utcNow();
    const auto utcAfter = std::chrono::system_clock::now();
    EXPECT_LE(utcBefore, utc);
    EXPECT_LE(utc, utcAfter);
}

namespace {

/// A Qt timer on the test's event loop that notes when it has fired: what "late" is measured
/// against. Due after the clock's timer, it fires after it, however a busy machine delays both.
class LaterTimer {
public:
    explicit LaterTimer(std::chrono::milliseconds after) {
        _timer.setSingleShot(true);
        _timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_timer, &QTimer::timeout, [this] { fired = true; });
        _timer.start(after);
    }
    bool fired = false;

private:
    QTimer _timer;
};

/// Waits for the clock's delay and tells whether `later` had not fired by its end.
QCoro::Task<bool> delayEndsFirst(std::chrono::milliseconds after, const LaterTimer& later) {
    co_await systemClock().delay(after);
    co_return !later.fired;
}

} // namespace

TEST(SystemClock, ACallbackAndADelayEndNearTheirTimeAndADroppedHandleNeverFires) {
    // Every real limit of the wallet (the node's readiness, an operation's deadline, the metadata
    // fetch's phases, the polls, the snack bar) is a callAfter of this clock: it must fire neither
    // early nor late. Late is against a Qt timer due 300 ms after it: room for a slow turn of the
    // event loop, not for twice the time.
    constexpr auto kAfter = 400ms;
    constexpr auto kLate = kAfter + 300ms;
    const auto start = std::chrono::steady_clock::now();
    LaterTimer late(kLate);
    std::optional<std::chrono::steady_clock::duration> firedAfter;
    bool firedFirst = false;
    TimerHandle handle = systemClock().callAfter(kAfter, [&] {
        firedAfter = std::chrono::steady_clock::now() - start;
        firedFirst = !late.fired;
    });
    bool droppedFired = false;
    TimerHandle dropped = systemClock().callAfter(100ms, [&] { droppedFired = true; });
    dropped.cancel();
    ASSERT_TRUE(zuvo::testing::spinUntil([&] { return firedAfter.has_value() && late.fired; }));
    EXPECT_GE(*firedAfter, kAfter);
    EXPECT_TRUE(firedFirst) << "fired after a timer due " << kLate.count() << " ms after the start";
    EXPECT_FALSE(droppedFired);

    const auto delayStart = std::chrono::steady_clock::now();
    const LaterTimer delayLate(kLate);
    QCoro::Task<bool> delaying = delayEndsFirst(kAfter, delayLate);
    EXPECT_TRUE(runTask(std::move(delaying))) << "ended after a timer due " << kLate.count() << " ms after the start";
    EXPECT_GE(std::chrono::steady_clock::now() - delayStart, kAfter);
}
