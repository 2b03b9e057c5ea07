#pragma once

#include <Qt>

namespace zuvo::platform::ui {

/// Where the application stands with respect to the user.
enum class AppLifecycleState { resumed, inactive, hidden, paused, detached };

/// Qt's application state in these terms: active is resumed, inactive is inactive, hidden is
/// hidden and suspended is paused.
AppLifecycleState lifecycleStateFrom(Qt::ApplicationState state);

} // namespace zuvo::platform::ui
