#pragma once

#include "core/main/wallet_services.h"
#include "core/main/zuvo_wallet_app.h"
#include "platform/ui/navigator.h"
#include "platform/ui/screen.h"
#include "platform/ui/snack_bar.h"

#include "support/auth/fake_device_authenticator.h"
#include "support/wallet/stub_home_screen.h"
#include "support/fake_clock.h"
#include "support/store/fake_secure_store.h"
#include "support/test_support.h"
#include "support/ui/ui_test_support.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace zuvo::testing {

/// The whole wallet on a fake store, a fake clock and a scripted device authenticator.
class WalletHarness {
public:
    WalletHarness();
    ~WalletHarness();

    FakeClock clock;
    FakeSecureStore store;
    std::shared_ptr<FakeDeviceAuthScript> auth = std::make_shared<FakeDeviceAuthScript>();
    /// The store the wallet runs on, when not `store`.
    platform::store::SecureStore* storeOverride = nullptr;
    /// Runs the platform's own device authenticator in place of the scripted one.
    bool platformAuthenticator = false;
    /// What the gate and the PIN screens show as home; a stub unless a test sets it.
    std::function<platform::ui::Screen*()> makeHome;
    /// The clock the wallet runs on, when not `clock`.
    platform::async::Clock* clockOverride = nullptr;
    /// Changes the settings the wallet runs with (the clock is set apart, above).
    std::function<void(platform::settings::Settings&)> adjustSettings;
    /// Registers the node connection (none unless a test sets it).
    core::ConnectionRegistration registerConnection;

    core::WalletServices services();
    /// Start-up to its end, then the window is shown.
    void start();
    core::ZuvoWalletApp& app() { return *_app; }
    platform::ui::Navigator& navigator() { return _app->navigator(); }
    QStringList snackBars() const { return _app->snackBars().history(); }
    QString lastSnackBar() const;

    /// The visible screen of type T (the innermost one when screens nest); null when none.
    template <class T>
    T* shown() const {
        for (T* screen : _app->findChildren<T*>()) {
            if (screen->isShown() && screen->isVisible()) return screen;
        }
        return nullptr;
    }
    template <class T>
    T* waitFor(int limitMs = 20'000) const {
        T* found = nullptr;
        spinUntil([&] { return (found = shown<T>()) != nullptr; }, limitMs);
        return found;
    }

    /// A store holding a PIN (set up through the key store) and nothing else.
    void storeWithPin(const std::string& pin);

private:
    std::unique_ptr<core::ZuvoWalletApp> _app;
};

} // namespace zuvo::testing
