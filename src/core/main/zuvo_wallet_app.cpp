#include "core/main/zuvo_wallet_app.h"

#include "core/main/account_manager.h"
#include "core/main/key_store.h"
#include "core/main/pin_screens.h"
#include "core/main/storage_keys.h"
#include "platform/async/detach.h"
#include "platform/errors/errors.h"
#include "platform/ui/app_scope.h"
#include "platform/ui/assets.h"
#include "platform/ui/navigator.h"
#include "platform/ui/scaffold.h"
#include "platform/ui/screen_slot.h"
#include "platform/ui/snack_bar.h"
#include "platform/ui/theme.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <utility>

namespace zuvo::core {
namespace ui = platform::ui;
using platform::async::startDetached;

namespace {
void _fillWith(QWidget* owner, QWidget* content) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

/// The page shown while the splash record is read: one centred spinner.
class _LoadingScreen final : public ui::Screen {
protected:
    void build() override {
        auto* layout = new QVBoxLayout(this);
        layout->addStretch(1);
        layout->addWidget(new ui::Spinner(QColor(), 36, this), 0, Qt::AlignCenter);
        layout->addStretch(1);
    }
};

/// The page shown when the first-run record cannot be read or written: what failed, the error's
/// text and a way to try again.
class _StoreFailureScreen final : public ui::Screen {
public:
    _StoreFailureScreen(QString error, std::function<void()> retry) : _error(std::move(error)), _retry(std::move(retry)) {}

protected:
    void build() override {
        auto* card = new ui::Card(this);
        card->setObjectName("storeFailure");
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(12);
        column->addWidget(ui::boldLabel("The wallet could not use its secure store.", card));
        auto* error = ui::plainLabel(_error, card);
        error->setObjectName("storeFailureText");
        error->setWordWrap(true);
        column->addWidget(error);
        auto* retry = new ui::FilledButton("Try again", card);
        connect(retry, &QPushButton::clicked, this, [this] {
            if (_retry) std::exchange(_retry, nullptr)();
        });
        column->addWidget(retry, 0, Qt::AlignRight);
        auto* layout = new QVBoxLayout(this);
        layout->addStretch(1);
        layout->addWidget(card);
        layout->addStretch(1);
    }

private:
    QString _error;
    std::function<void()> _retry;
};

} // namespace

ui::NavigatorKey& rootNavigatorKey() {
    static ui::NavigatorKey key;
    return key;
}

ZuvoWalletApp::ZuvoWalletApp(std::unique_ptr<KeyStore> keyStore, std::unique_ptr<AccountManager> accounts,
                             const ConnectionRegistration& registerConnection, WalletServices services, QWidget* parent)
    : QWidget(parent), _scope(new ui::AppScope(this)), _navigator(nullptr), _snackBars(nullptr),
      _clock(*services.settings.clock), _lockAfter(services.settings.autoLockAfter) {
    setWindowTitle("ZUVO Wallet");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) ui::applyTheme(*application);
    // The app-wide objects, in this order: key store, account manager, node connection.
    _scope->provide(std::move(keyStore));
    _scope->provide(std::move(accounts));
    if (registerConnection) registerConnection(*_scope);
    _scope->provide(std::make_unique<WalletServices>(std::move(services)));

    _navigator = new ui::Navigator(this);
    _fillWith(this, _navigator);
    _snackBars = new ui::SnackBarHost(this, _clock);
    rootNavigatorKey().attach(_navigator);
    _navigator->push(new SplashDecider);

    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { didChangeAppLifecycleState(ui::lifecycleStateFrom(state)); });
}

ZuvoWalletApp::~ZuvoWalletApp() {
    // Screens go first (some still talk to the stores as they leave), then the app-wide objects.
    _navigator->clear();
    delete _navigator;
    delete _snackBars;
    delete _scope;
}

void ZuvoWalletApp::didChangeAppLifecycleState(ui::AppLifecycleState state) {
    switch (state) {
    case ui::AppLifecycleState::paused:
    case ui::AppLifecycleState::inactive:
    case ui::AppLifecycleState::hidden:
        _backgroundedAt = _clock.sinceBoot();
        break;
    case ui::AppLifecycleState::resumed:
        _lockAfterLongAbsence();
        break;
    case ui::AppLifecycleState::detached:
        break;
    }
}

void ZuvoWalletApp::_lockAfterLongAbsence() {
    // An absence is measured once: a second "active" without going away in between is no absence.
    const std::optional<std::chrono::nanoseconds> away = std::exchange(_backgroundedAt, std::nullopt);
    // Measured on the boot clock: a computer that slept with the wallet open was away too.
    if (!away || _clock.sinceBoot() - *away <= _lockAfter) return;
    try {
        // 1-2. The key store through the root navigator (or the root itself).
        ui::Navigator* navigator = rootNavigatorKey().navigator();
        const QWidget* context = navigator ? static_cast<QWidget*>(navigator) : this;
        KeyStore& keyStore = ui::AppScope::of(context).get<KeyStore>();
        // 3. Only an unlocked wallet with a PIN locks; the unlock screen becomes the only route.
        if (!keyStore.hasPin() || !keyStore.isUnlocked()) return;
        keyStore.lock();
        if (navigator) navigator->removeAllAndPush(new PinUnlockScreen);
    } catch (...) {
        // The application stays as it was.
    }
}

void SplashDecider::build() {
    _slot = new ui::ScreenSlot(this);
    _fillWith(this, _slot);
    render();
    startDetached(_checkFirstStart(), "First-run check");
}

void SplashDecider::render() {
    const Showing wanted = _failure         ? Showing::failure
                           : _loading || _retrying ? Showing::spinner
                           : _showSplash    ? Showing::splash
                                            : Showing::gate;
    if (wanted == _showing) return;
    _showing = wanted;
    switch (wanted) {
    case Showing::failure:
        _slot->setContent(new _StoreFailureScreen(*_failure, [this] {
            // Try the step that failed again, from its start.
            // A spinner meanwhile: a splash made again would start its delay again.
            _failure.reset();
            _retrying = true;
            render();
            if (_loading) {
                startDetached(_checkFirstStart(), "First-run check");
            } else {
                startDetached(_onDone(), "First-run splash");
            }
        }));
        break;
    case Showing::spinner:
        _slot->setContent(new _LoadingScreen);
        break;
    case Showing::splash:
        _slot->setContent(new FirstRunSplashScreen([this] { startDetached(_onDone(), "First-run splash"); }));
        break;
    case Showing::gate:
        _slot->setContent(new GateScreen);
        break;
    case Showing::none:
        break;
    }
}

QCoro::Task<> SplashDecider::_checkFirstStart() {
    const auto shown = shownGuard();
    platform::store::SecureStore& store = *lookup<WalletServices>().store;
    std::optional<std::string> value;
    try {
        value = co_await store.read(StorageKeys::hasSeenSplash);
    } catch (const std::exception& e) {
        if (shown()) _fail(e);
        co_return;
    }
    if (!shown()) co_return;
    _loading = false;
    _retrying = false;
    _showSplash = value != std::optional<std::string>("true");
    render();
}

QCoro::Task<> SplashDecider::_onDone() {
    const auto shown = shownGuard();
    platform::store::SecureStore& store = *lookup<WalletServices>().store;
    // Often the first touch of the keyring: a missing Secret Service or a dismissed prompt
    // fails here, and the user sees why and can try again; the splash stays behind the message.
    try {
        co_await store.write(StorageKeys::hasSeenSplash, std::string("true"));
    } catch (const std::exception& e) {
        if (shown()) _fail(e);
        co_return;
    }
    if (!shown()) co_return;
    _retrying = false;
    _showSplash = false;
    render();
}

void SplashDecider::_fail(const std::exception& error) {
    _retrying = false;
    _failure = QString::fromStdString(platform::errors::errorText(error));
    render();
}

void FirstRunSplashScreen::build() {
    auto* background = new ui::ImageBackground(this);
    _fillWith(this, background);
    auto* column = new QVBoxLayout(background);
    column->addStretch(1);
    column->addWidget(new ui::ImageLabel(ui::kIconAsset, 96, 96, background), 0, Qt::AlignHCenter);
    column->addSpacing(24);
    auto* title = ui::plainLabel("ZUVO Wallet", background);
    QFont headline = title->font();
    headline.setPointSizeF(headline.pointSizeF() * 2.2);
    headline.setBold(true);
    title->setFont(headline);
    title->setStyleSheet("color: white;");
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(8);
    auto* tagline = ui::plainLabel("Your private island for digital assets.", background);
    tagline->setAlignment(Qt::AlignCenter);
    tagline->setWordWrap(true);
    tagline->setStyleSheet("color: rgba(255, 255, 255, 0.7);");
    column->addWidget(tagline);
    column->addSpacing(40);
    column->addWidget(new ui::Spinner(Qt::white, 36, background), 0, Qt::AlignHCenter);
    column->addStretch(1);

    // One delay from the moment the splash is made; a removed splash calls nothing.
    auto& services = lookup<WalletServices>();
    _delay = services.settings.clock->callAfter(services.settings.splashDuration, [this] {
        if (isShown() && _onDone) std::exchange(_onDone, nullptr)();
    });
}

void GateScreen::build() {
    watch<KeyStore>();
    _slot = new ui::ScreenSlot(this);
    _fillWith(this, _slot);
    render();
}

void GateScreen::render() {
    const KeyStore& keyStore = lookup<KeyStore>();
    const Showing wanted = !keyStore.hasPin() ? Showing::setup : keyStore.isUnlocked() ? Showing::home : Showing::unlock;
    if (wanted == _showing) return;
    _showing = wanted;
    switch (wanted) {
    case Showing::setup:
        _slot->setContent(new PinSetupScreen);
        break;
    case Showing::home:
        _slot->setContent(lookup<WalletServices>().makeHome());
        break;
    case Showing::unlock:
        _slot->setContent(new PinUnlockScreen);
        break;
    case Showing::none:
        break;
    }
}

} // namespace zuvo::core
