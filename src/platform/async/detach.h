#pragma once

#include "platform/errors/errors.h"

#include <QCoroTask>
#include <QDebug>

#include <string>

namespace zuvo::platform::async {

/// Starts a task without awaiting it; what it throws is logged with `what` in front.
template <class T>
void startDetached(QCoro::Task<T> task, std::string what) {
    [](QCoro::Task<T> running, std::string label) -> QCoro::Task<> {
        try {
            co_await std::move(running);
        } catch (const std::exception& e) {
            qWarning().noquote() << QString::fromStdString(label + ": " + errors::errorText(e));
        } catch (...) {
            qWarning().noquote() << QString::fromStdString(label + ": unknown error");
        }
    }(std::move(task), std::move(what));
}

} // namespace zuvo::platform::async
