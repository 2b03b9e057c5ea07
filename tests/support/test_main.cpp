// Test entry point: a QApplication on the offscreen platform, then every GoogleTest case.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

/// Code under test that ends the process (exit, or returning from main's event loop by way of
/// exit) must not pass for a test that never finished: the run then ends with status 1.
void failAnUnfinishedTest() {
    const ::testing::TestInfo* running = ::testing::UnitTest::GetInstance()->current_test_info();
    if (running == nullptr) return;
    std::fprintf(stderr, "\nThe process ended inside %s.%s, before the test finished.\n", running->test_suite_name(),
                 running->name());
    std::fflush(stderr);
    _exit(1);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    std::atexit(failAnUnfinishedTest);
    return RUN_ALL_TESTS();
}
