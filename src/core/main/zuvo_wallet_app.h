#pragma once

// moc cannot parse the coroutine headers; it does not need them.
#ifndef Q_MOC_RUN
#include "core/main/wallet_services.h"
#include "platform/async/clock.h"

#include <QCoroTask>
#endif
#include "platform/ui/lifecycle.h"
#include "platform/ui/screen.h"

#include <QTimer>
#include <QWidget>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace zuvo::platform::ui {
class AppScope;
class Navigator;
class NavigatorKey;
class ScreenSlot;
class SnackBarHost;
}

namespace zuvo::core {

class AccountManager;
class KeyStore;

/// The process-wide key of the root navigator, made at its first use.
platform::ui::NavigatorKey& rootNavigatorKey();

/// Registers the node connection in the scope (made lazily at its first lookup); start-up
/// passes it in because the connection lives in a layer above the core.
using ConnectionRegistration = std::function<void(platform::ui::AppScope&)>;

/// The root of the screen tree: the window titled "ZUVO Wallet" that owns the app-wide objects
/// (key store, account manager, node connection) and the root navigator, shows the snack bars,
/// and locks the wallet when it comes back after more than 60 seconds in the background.
class ZuvoWalletApp : public QWidget {
    Q_OBJECT
public:
    /// The window's size when it first opens.
    static constexpr QSize kDefaultSize{460, 820};

    ZuvoWalletApp(std::unique_ptr<KeyStore> keyStore, std::unique_ptr<AccountManager> accounts,
                  const ConnectionRegistration& registerConnection, WalletServices services, QWidget* parent = nullptr);
    ~ZuvoWalletApp() override;

    /// Paused, inactive and hidden note the time; resumed locks after a long absence.
    void didChangeAppLifecycleState(platform::ui::AppLifecycleState state);

    platform::ui::AppScope& scope() const { return *_scope; }
    platform::ui::Navigator& navigator() const { return *_navigator; }
    platform::ui::SnackBarHost& snackBars() const { return *_snackBars; }

private:
    void _lockAfterLongAbsence();

    platform::ui::AppScope* _scope;
    platform::ui::Navigator* _navigator;
    platform::ui::SnackBarHost* _snackBars;
    platform::async::Clock& _clock;
    std::chrono::milliseconds _lockAfter;
    /// On the clock's boot time, which counts through suspend.
    std::optional<std::chrono::nanoseconds> _backgroundedAt;
};

/// The home of the root navigator: a spinner while "has_seen_splash" is read, the first-run
/// splash unless it is "true", then the gate. A failed read or write of the record shows its
/// error with a way to try again.
class SplashDecider : public platform::ui::Screen {
    Q_OBJECT
public:
    SplashDecider() = default;

protected:
    void build() override;
    void render() override;

private:
    enum class Showing { none, spinner, splash, gate, failure };

    QCoro::Task<> _checkFirstStart();
    QCoro::Task<> _onDone();
    /// Shows the store's error and a way to try the failed step again.
    void _fail(const std::exception& error);

    /// The error text of the last failed read or write of the record, while it is shown.
    std::optional<QString> _failure;
    /// A failed step runs again (a spinner is shown meanwhile).
    bool _retrying = false;
    bool _loading = true;
    bool _showSplash = false;
    Showing _showing = Showing::none;
    platform::ui::ScreenSlot* _slot = nullptr;
};

/// The first-run splash: the beach picture, the icon, the title and a spinner for 3 seconds,
/// then `onDone` once (unless the splash was removed before).
class FirstRunSplashScreen : public platform::ui::Screen {
    Q_OBJECT
public:
    explicit FirstRunSplashScreen(std::function<void()> onDone) : _onDone(std::move(onDone)) {}

protected:
    void build() override;

private:
    std::function<void()> _onDone;
    platform::async::TimerHandle _delay;
};

/// Follows the key store: PIN set-up while there is no PIN, home while unlocked, else unlock.
class GateScreen : public platform::ui::Screen {
    Q_OBJECT
public:
    GateScreen() = default;

protected:
    void build() override;
    void render() override;

private:
    enum class Showing { none, setup, home, unlock };

    Showing _showing = Showing::none;
    platform::ui::ScreenSlot* _slot = nullptr;
};

} // namespace zuvo::core
