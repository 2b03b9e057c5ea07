#pragma once

#include "platform/errors/errors.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zuvo::platform::auth {

/// A kind of device user verification the device offers.
enum class AuthKind { weak, strong };

/// The text form of a kind list, as diagnostics print it: "[weak, strong]".
std::string describeKinds(const std::vector<AuthKind>& kinds);

/// Why device authentication could not be attempted at all.
enum class DeviceAuthFailure { noHardware, notEnrolled, busy, disabledByPolicy, unknownResult };

/// Device authentication could not run: "DeviceAuthException(<code>): " + message.
class DeviceAuthError : public errors::Error {
public:
    DeviceAuthError(DeviceAuthFailure failure, std::string message);
    DeviceAuthFailure failure() const noexcept { return _failure; }

private:
    DeviceAuthFailure _failure;
};

/// Device user verification (the operating system's own prompt). The three queries serve
/// diagnostics only.
class DeviceAuthenticator {
public:
    virtual ~DeviceAuthenticator() = default;

    /// Whether biometric verification is possible.
    virtual QCoro::Task<bool> canCheckBiometrics() = 0;
    /// Whether the device supports device authentication at all.
    virtual QCoro::Task<bool> isDeviceSupported() = 0;
    virtual QCoro::Task<std::vector<AuthKind>> availableBiometrics() = 0;

    /// Asks the user to verify with `reason` shown in the prompt. True when verified, false when
    /// not (cancelled or failed); a DeviceAuthError when there is no hardware, nothing is
    /// enrolled, the device is busy, it is disabled by policy, or the answer is of an unknown kind.
    /// The request asks for no platform error dialogs, stays across the app leaving the
    /// foreground, marks a sensitive transaction and accepts a device PIN as well as biometrics.
    virtual QCoro::Task<bool> authenticate(std::string reason) = 0;
};

/// Makes a fresh authenticator for each screen or action that needs one.
using DeviceAuthenticatorFactory = std::function<std::unique_ptr<DeviceAuthenticator>()>;

/// The authenticator of this platform. On Linux there is no device authentication: the queries
/// answer no and `authenticate` fails with noHardware, so the PIN path runs.
std::unique_ptr<DeviceAuthenticator> makePlatformAuthenticator();

} // namespace zuvo::platform::auth
