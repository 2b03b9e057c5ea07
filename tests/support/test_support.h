#pragma once

#include "platform/errors/errors.h"

#include <QCoroTask>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <optional>
#include <stdexcept>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zuvo::testing {

/// Runs the event loop until `done()` holds or `limitMs` passed; false on the time limit. The
/// loop sleeps until an event comes (processEvents with a time limit would ignore
/// WaitForMoreEvents and spin); a 10 ms tick wakes it, so that a condition another thread changes
/// without an event, and the time limit, are still seen.
template <class Pred>
bool spinUntil(Pred done, int limitMs = 30'000) {
    QDeadlineTimer deadline(limitMs);
    QTimer tick;
    tick.start(10);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

/// Runs a task to its end on the test's event loop and gives its result or throws its error.
/// A task that does not end within `limitMs` fails the test with a runtime_error.
template <class T>
T runTask(QCoro::Task<T> task, int limitMs = 30'000) {
    bool finished = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, int, T>> result;
    auto runner = [](QCoro::Task<T> t, bool& f, std::exception_ptr& e, auto& r) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                r.emplace(0);
            } else {
                r.emplace(co_await std::move(t));
            }
        } catch (...) {
            e = std::current_exception();
        }
        f = true;
    }(std::move(task), finished, error, result);
    if (!spinUntil([&] { return finished; }, limitMs)) {
        throw std::runtime_error("runTask: the task did not finish in time");
    }
    if (error) std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

/// The text form of the error a task ends with ("" when it succeeds).
template <class T>
std::string failureOf(QCoro::Task<T> task, int limitMs = 20'000) {
    try {
        runTask(std::move(task), limitMs);
    } catch (const platform::errors::Error& e) {
        return e.text();
    }
    return "";
}

/// The shared folder with test vectors and fixtures (beside the repository).
inline std::filesystem::path sharedDir() {
    return std::filesystem::path(ZUVO_SHARED_DIR);
}

inline std::filesystem::path sourceDir() {
    return std::filesystem::path(ZUVO_SOURCE_DIR);
}

inline std::vector<uint8_t> readFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string readFileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace zuvo::testing
