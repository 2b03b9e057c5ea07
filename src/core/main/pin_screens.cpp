/*
 * Builds the two PIN screens and runs their actions as detached coroutines. Set-up checks the two
 * entries, hands the PIN to the key store and moves on to the first account; unlock reaches the
 * home screen through device authentication or through the PIN, whichever succeeds. A coroutine
 * can outlive its screen, so each takes a shown guard before its first suspension and tests it
 * before touching the screen again. The busy flag and the button change together and keep a second
 * PIN attempt from starting while one is waiting.
 */
#include "core/main/pin_screens.h"

#include "core/main/add_account_screen.h"
#include "core/main/key_store.h"
#include "core/main/wallet_services.h"
#include "platform/async/detach.h"
#include "platform/auth/device_authenticator.h"
#include "platform/errors/errors.h"
#include "platform/ui/assets.h"
#include "platform/ui/focus.h"
#include "platform/ui/navigator.h"
#include "platform/ui/scaffold.h"
#include "platform/ui/widgets.h"

#include <QDebug>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zuvo::core {
namespace ui = platform::ui;
using platform::async::startDetached;
using platform::errors::errorText;

namespace {

/// The column both PIN screens share: the icon at 72 × 72, a gap of 12, then the bold text.
ui::ScrollColumn* _pinColumn(const QString& text, QWidget* parent) {
    auto* body = new ui::ScrollColumn(parent, ui::ScrollColumn::Surface::card);
    auto* column = body->column();
    column->addWidget(new ui::ImageLabel(ui::kIconAsset, 72, 72, body->content()), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    auto* label = ui::boldLabel(text, body->content());
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    return body;
}

// Without margins the scaffold covers the whole screen; adding it to the layout also makes it a
// child of the screen, which then owns it.
void _fill(ui::Screen* screen, ui::ZuvoScaffold* scaffold) {
    auto* layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
}

} // namespace

void PinSetupScreen::build() {
    auto* body = _pinColumn(
        "Create a PIN to protect your wallet. After this, you will create your first account and get its mnemonic.", this);
    auto* column = body->column();
    column->addSpacing(16);
    _pin = new ui::PinField("PIN", body->content());
    column->addWidget(_pin);
    column->addSpacing(10);
    _confirm = new ui::PinField("Confirm PIN", body->content());
    column->addWidget(_confirm);
    column->addSpacing(16);
    _create = new ui::FilledButton(ui::IconKind::check, "Create PIN", body->content());
    column->addWidget(_create);
    column->addStretch(1);
    _fill(this, new ui::ZuvoScaffold(new ui::AppBar("ZUVO Wallet — Setup PIN"), body));

    // A slot cannot await, so the coroutine runs detached under a name of its own.
    connect(_create, &QPushButton::clicked, this, [this] { startDetached(_createPin(), "PIN set-up"); });
    // Return goes through the button instead of starting the coroutine itself: click() does
    // nothing on a disabled button, so Return is ignored while busy.
    connect(_confirm->edit(), &QLineEdit::returnPressed, _create, &QPushButton::click);
    focusOnOpen(_pin);
}

void PinSetupScreen::_setBusy(bool busy) {
    _busy = busy;
    ui::setEnabledKeepingFocus(_create, !busy);
    _create->setText(busy ? "Setting up..." : "Create PIN");
}

QCoro::Task<> PinSetupScreen::_createPin() {
    if (_busy) co_return;
    // 1-2. Both fields trimmed; at least four characters and the same twice.
    const QString pin = _pin->text().trimmed();
    const QString confirmation = _confirm->text().trimmed();
    // The length is that of the trimmed text: " 1234 " and "1234" pass as the same PIN, while
    // "123" typed twice is refused because 3 is below 4. Nothing has been marked busy yet, so
    // returning here needs no clean-up.
    if (pin.size() < 4 || pin != confirmation) {
        showSnackBar("PINs must match and be at least 4 digits.");
        co_return;
    }
    const auto shown = shownGuard();
    KeyStore& keyStore = lookup<KeyStore>();
    // 3-5. Set it up, then on to the first account.
    _setBusy(true);
    try {
        co_await keyStore.setupPin(pin.toStdString());
        // The PIN is set by now even if the screen has gone; only the move to the next screen
        // depends on it still being shown.
        if (shown()) navigator().replace(new AddAccountScreen);
    } catch (const std::exception& e) {
        if (shown()) showSnackBar("Failed to setup PIN: " + QString::fromStdString(errorText(e)));
    }
    // 6. Busy ends in every case.
    if (shown()) _setBusy(false);
}

void PinUnlockScreen::build() {
    _authenticator = lookup<WalletServices>().authenticators();
    auto* body = _pinColumn("Use biometric/device authentication if available.\nOr enter your PIN to unlock.", this);
    auto* column = body->column();
    column->addSpacing(12);
    _pin = new ui::PinField("PIN", body->content());
    column->addWidget(_pin);
    column->addSpacing(16);
    _unlockButton = new ui::FilledButton(ui::IconKind::lockOpen, "Unlock", body->content());
    column->addWidget(_unlockButton);
    column->addStretch(1);
    _fill(this, new ui::ZuvoScaffold(new ui::AppBar("ZUVO Wallet — Unlock"), body));

    connect(_unlockButton, &QPushButton::clicked, this, [this] { startDetached(_unlock(), "PIN unlock"); });
    connect(_pin->edit(), &QLineEdit::returnPressed, _unlockButton, &QPushButton::click);
    focusOnOpen(_pin);
    // This attempt does not set the busy flag, so the PIN field and the button stay usable while
    // the system prompt is open.
    afterFirstFrame([this] { startDetached(_tryBiometricUnlock(), "Device unlock"); });
}

// The flag stops _unlock from running twice at once, and the disabled button shows the same state;
// change them only together.
void PinUnlockScreen::_setBusy(bool busy) {
    _busy = busy;
    ui::setEnabledKeepingFocus(_unlockButton, !busy);
    _unlockButton->setText(busy ? "Unlocking..." : "Unlock");
}

// Both ways of unlocking end here, and only while the screen is shown. `makeHome` must be set by
// then, because calling an empty std::function throws.
void PinUnlockScreen::_goHome() {
    navigator().replace(lookup<WalletServices>().makeHome());
}

QCoro::Task<> PinUnlockScreen::_tryBiometricUnlock() {
    const auto shown = shownGuard();
    // 1. The key store, without observing; the authenticator stays alive for this attempt.
    KeyStore& keyStore = lookup<KeyStore>();
    const auto authenticator = _authenticator;
    // One handler covers the queries and the prompt, so a query that throws also skips the prompt
    // and leaves the PIN as the way in.
    try {
        // 2. The capability queries, for the log only.
        const bool canCheck = co_await authenticator->canCheckBiometrics();
        const bool supported = co_await authenticator->isDeviceSupported();
        const auto kinds = co_await authenticator->availableBiometrics();
        qDebug().noquote() << QString("LocalAuth unlock: canCheck=%1, isSupported=%2, availableBiometrics=%3")
                                  .arg(canCheck ? "true" : "false", supported ? "true" : "false",
                                       QString::fromStdString(platform::auth::describeKinds(kinds)));
        // 3-4. Ask whatever they said; a yes unlocks even when this screen has gone meanwhile.
        if (co_await authenticator->authenticate("Authenticate to unlock ZUVO Wallet")) {
            // Works through the key store reference obtained before the first suspension, so it
            // needs nothing from the screen.
            keyStore.forceUnlock();
            if (shown()) _goHome();
        }
    } catch (const std::exception& e) {
        // 5. Never shown: the PIN stays available.
        qDebug().noquote() << "Biometric / device auth unlock failed: " + QString::fromStdString(errorText(e));
    }
}

QCoro::Task<> PinUnlockScreen::_unlock() {
    if (_busy) co_return;
    const auto shown = shownGuard();
    KeyStore& keyStore = lookup<KeyStore>();
    _setBusy(true);
    // Kept outside the try block so that the result is handled after it, and an error while going
    // home is not reported as a failed check.
    bool unlocked = false;
    try {
        // Trimmed as in the set-up, so blanks around the PIN do not make it differ from the one
        // that was set.
        unlocked = co_await keyStore.unlockWithPin(_pin->text().trimmed().toStdString());
    } catch (const std::exception& e) {
        // A failing check (the store cannot be read, a damaged salt) must not leave the button
        // disabled: busy ends and the error is shown.
        if (shown()) {
            _setBusy(false);
            showSnackBar("Failed to unlock: " + QString::fromStdString(errorText(e)));
        }
        co_return;
    }
    if (!shown()) co_return;
    // Busy ends before the branch: after a wrong PIN the button must work again, and _goHome
    // replaces this screen, so its widgets are not touched afterwards.
    _setBusy(false);
    if (unlocked) {
        _goHome();
    } else {
        showSnackBar("Invalid PIN");
    }
}

} // namespace zuvo::core
