/*
 * Qt's application states are mapped one to one onto the app's own; a value outside the four cases
 * gives inactive, and detached is never returned.
 */
#include "platform/ui/lifecycle.h"

namespace zuvo::platform::ui {

AppLifecycleState lifecycleStateFrom(Qt::ApplicationState state) {
    switch (state) {
    case Qt::ApplicationActive:
        return AppLifecycleState::resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::inactive;
    case Qt::ApplicationHidden:
        return AppLifecycleState::hidden;
    case Qt::ApplicationSuspended:
        return AppLifecycleState::paused;
    }
    return AppLifecycleState::inactive;
}

} // namespace zuvo::platform::ui
