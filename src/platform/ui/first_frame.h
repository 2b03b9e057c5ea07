#pragma once

#include <chrono>
#include <functional>

class QWidget;

namespace zuvo::platform::ui {

/// Runs `then` once, from the event loop right after the first frame of `window` (of any
/// top-level window when it is null) was painted and flushed to the display, or after `latest`
/// when no such frame came by then (a window that starts minimised is not painted). Calls
/// waiting on the same frame run in the order they were asked for.
void afterFirstFrame(QWidget* window, std::function<void()> then,
                     std::chrono::milliseconds latest = std::chrono::milliseconds::max());

} // namespace zuvo::platform::ui
