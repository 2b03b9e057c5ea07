#pragma once

#include "platform/async/completion.h"
#include "platform/auth/device_authenticator.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zuvo::testing {

/// What the fake device authenticator answers, shared by every instance its factory makes.
/// Answers to `authenticate` are taken from `answers` in order; when it is empty,
/// `defaultAnswer` is used.
struct FakeDeviceAuthScript {
    enum class Answer { verified, refused, fails, pending };

    bool canCheckBiometrics = true;
    bool isDeviceSupported = true;
    std::vector<platform::auth::AuthKind> kinds{platform::auth::AuthKind::weak, platform::auth::AuthKind::strong};
    /// Makes the first query fail (an error before the prompt).
    bool queriesFail = false;

    std::deque<Answer> answers;
    Answer defaultAnswer = Answer::refused;
    platform::auth::DeviceAuthFailure failure = platform::auth::DeviceAuthFailure::noHardware;

    /// Reasons passed to authenticate, in call order.
    std::vector<std::string> reasons;
    /// How many authenticators the factory made.
    int made = 0;

    /// An answer of `pending` waits here until the test sets it (true verified, false refused).
    std::shared_ptr<platform::async::Completion<bool>> pending;
};

/// A device authenticator that follows its script.
class FakeDeviceAuthenticator final : public platform::auth::DeviceAuthenticator {
public:
    explicit FakeDeviceAuthenticator(std::shared_ptr<FakeDeviceAuthScript> script) : _script(std::move(script)) {}

    QCoro::Task<bool> canCheckBiometrics() override;
    QCoro::Task<bool> isDeviceSupported() override;
    QCoro::Task<std::vector<platform::auth::AuthKind>> availableBiometrics() override;
    QCoro::Task<bool> authenticate(std::string reason) override;

private:
    std::shared_ptr<FakeDeviceAuthScript> _script;
};

/// A factory whose authenticators all follow `script`.
platform::auth::DeviceAuthenticatorFactory fakeAuthenticatorFactory(std::shared_ptr<FakeDeviceAuthScript> script);

} // namespace zuvo::testing
