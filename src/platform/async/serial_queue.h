#pragma once

#include "platform/async/completion.h"

#include <QCoroTask>

#include <memory>
#include <type_traits>

namespace zuvo::platform::async {

/// Runs asynchronous steps one at a time in the order they were queued. A step that fails
/// fails only its own caller; the steps after it still run.
class SerialQueue {
public:
    /// `step` is a callable giving a QCoro::Task<R>; it starts once every earlier step ended.
    template <class Step>
    auto run(Step step) -> std::invoke_result_t<Step> {
        auto previous = _tail;
        auto mine = std::make_shared<Completion<void>>();
        _tail = mine;
        return _runAfter(std::move(previous), std::move(mine), std::move(step));
    }

private:
    template <class Step>
    static auto _runAfter(std::shared_ptr<Completion<void>> previous, std::shared_ptr<Completion<void>> mine,
                          Step step) -> std::invoke_result_t<Step> {
        if (previous) co_await *previous;
        struct Done {
            std::shared_ptr<Completion<void>> completion;
            ~Done() { completion->setValue(); }
        } done{mine};
        co_return co_await step();
    }

    std::shared_ptr<Completion<void>> _tail;
};

} // namespace zuvo::platform::async
