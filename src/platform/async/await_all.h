#pragma once

#include <QCoroTask>

#include <exception>
#include <vector>

namespace zuvo::platform::async {

/// Awaits every task (they already run side by side, tasks start eagerly) and gives their
/// results in order; when any failed, the first failure in order is thrown after all ended.
template <class T>
QCoro::Task<std::vector<T>> awaitAll(std::vector<QCoro::Task<T>> tasks) {
    std::vector<T> results;
    results.reserve(tasks.size());
    std::exception_ptr firstError;
    for (auto& task : tasks) {
        try {
            results.push_back(co_await std::move(task));
        } catch (...) {
            if (!firstError) firstError = std::current_exception();
        }
    }
    if (firstError) std::rethrow_exception(firstError);
    co_return results;
}

} // namespace zuvo::platform::async
