/*
 * Turns device authentication failures and kind lists into text. The error's constructor puts the
 * failure's code into the prefix, so noHardware reads "DeviceAuthException(NoHardware): " before
 * the message.
 */
#include "platform/auth/device_authenticator.h"

namespace zuvo::platform::auth {
namespace {

std::string _code(DeviceAuthFailure failure) {
    switch (failure) {
    case DeviceAuthFailure::noHardware:
        return "NoHardware";
    case DeviceAuthFailure::notEnrolled:
        return "NotEnrolled";
    case DeviceAuthFailure::busy:
        return "DeviceBusy";
    case DeviceAuthFailure::disabledByPolicy:
        return "DisabledByPolicy";
    case DeviceAuthFailure::unknownResult:
        return "UnknownError";
    }
    // Reached only by a value outside the enumerators, since each of those returns above.
    return "UnknownError";
}

} // namespace

// An empty list gives "[]".
std::string describeKinds(const std::vector<AuthKind>& kinds) {
    std::string text = "[";
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (i) text += ", ";
        text += kinds[i] == AuthKind::weak ? "weak" : "strong";
    }
    return text + "]";
}

DeviceAuthError::DeviceAuthError(DeviceAuthFailure failure, std::string message)
    : Error("DeviceAuthException(" + _code(failure) + "): ", std::move(message)), _failure(failure) {}

} // namespace zuvo::platform::auth
