#include "platform/auth/device_authenticator.h"

namespace zuvo::platform::auth {
namespace {

/// Linux desktops offer the wallet no device user verification it could rely on.
class _NoDeviceAuthenticator final : public DeviceAuthenticator {
public:
    QCoro::Task<bool> canCheckBiometrics() override { co_return false; }
    QCoro::Task<bool> isDeviceSupported() override { co_return false; }
    QCoro::Task<std::vector<AuthKind>> availableBiometrics() override { co_return std::vector<AuthKind>{}; }
    QCoro::Task<bool> authenticate(std::string) override {
        throw DeviceAuthError(DeviceAuthFailure::noHardware, "No device authentication hardware on this computer.");
        co_return false;
    }
};

} // namespace

std::unique_ptr<DeviceAuthenticator> makePlatformAuthenticator() {
    return std::make_unique<_NoDeviceAuthenticator>();
}

} // namespace zuvo::platform::auth
