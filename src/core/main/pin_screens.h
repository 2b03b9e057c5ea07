#pragma once

#include "platform/ui/screen.h"

// moc cannot parse the coroutine headers; it does not need them.
#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

#include <memory>

namespace zuvo::platform::auth {
class DeviceAuthenticator;
}
namespace zuvo::platform::ui {
class FilledButton;
class PinField;
}

namespace zuvo::core {

/// Sets the wallet's PIN (shown by the gate while there is none), then leads to the first account.
class PinSetupScreen : public platform::ui::Screen {
    Q_OBJECT
public:
    PinSetupScreen() = default;

protected:
    void build() override;

private:
    QCoro::Task<> _createPin();
    void _setBusy(bool busy);

    bool _busy = false;
    platform::ui::PinField* _pin = nullptr;
    platform::ui::PinField* _confirm = nullptr;
    platform::ui::FilledButton* _create = nullptr;
};

/// Unlocks the wallet with device authentication (tried once after the first frame) or the PIN.
class PinUnlockScreen : public platform::ui::Screen {
    Q_OBJECT
public:
    PinUnlockScreen() = default;

protected:
    void build() override;

private:
    QCoro::Task<> _tryBiometricUnlock();
    QCoro::Task<> _unlock();
    void _setBusy(bool busy);
    void _goHome();

    bool _busy = false;
    std::shared_ptr<platform::auth::DeviceAuthenticator> _authenticator;
    platform::ui::PinField* _pin = nullptr;
    platform::ui::FilledButton* _unlockButton = nullptr;
};

} // namespace zuvo::core
