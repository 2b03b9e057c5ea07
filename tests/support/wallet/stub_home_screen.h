#pragma once

#include "platform/ui/screen.h"

namespace zuvo::testing {

/// The page the core's tests put where the home screen goes.
class StubHomeScreen : public platform::ui::Screen {
    Q_OBJECT
protected:
    void build() override;
};

} // namespace zuvo::testing
