#pragma once

#include "platform/auth/device_authenticator.h"
#include "platform/settings/settings.h"
#include "platform/store/secure_store.h"

#include <functional>

namespace zuvo::platform::ui {
class Screen;
}

namespace zuvo::core {

/// What the core's screens take from outside the core; start-up registers one in the app scope.
struct WalletServices {
    /// The process's secure store (the one KeyStore and AccountManager use).
    platform::store::SecureStore* store = nullptr;
    /// Makes the device authenticator each unlock screen and each sensitive action uses.
    platform::auth::DeviceAuthenticatorFactory authenticators = platform::auth::makePlatformAuthenticator;
    /// Makes the home screen (it belongs to the wallet screens, which build on the core).
    std::function<platform::ui::Screen*()> makeHome;
    /// Time limits and the clock.
    platform::settings::Settings settings;
};

} // namespace zuvo::core
