/*
 * Plays back scripted answers in place of a real device authenticator. The factory gives one
 * shared script to each instance it makes, so a test can change answers or read the recorded
 * reasons while the app holds the authenticator. An authentication records its reason, takes the
 * next queued answer or the default, and then returns, throws or waits.
 */
#include "support/auth/fake_device_authenticator.h"

namespace zuvo::testing {

using platform::auth::AuthKind;
using platform::auth::DeviceAuthError;

QCoro::Task<bool> FakeDeviceAuthenticator::canCheckBiometrics() {
    auto script = _script;
    if (script->queriesFail) throw DeviceAuthError(script->failure, "query failed");
    co_return script->canCheckBiometrics;
}

QCoro::Task<bool> FakeDeviceAuthenticator::isDeviceSupported() {
    co_return _script->isDeviceSupported;
}

QCoro::Task<std::vector<AuthKind>> FakeDeviceAuthenticator::availableBiometrics() {
    // A copy: QCoro moves from an lvalue given to co_return.
    std::vector<AuthKind> kinds = _script->kinds;
    co_return kinds;
}

QCoro::Task<bool> FakeDeviceAuthenticator::authenticate(std::string reason) {
    // Held by the coroutine itself, so the script survives a pending wait even if the
    // authenticator is destroyed meanwhile.
    auto script = _script;
    script->reasons.push_back(reason);
    auto answer = script->defaultAnswer;
    if (!script->answers.empty()) {
        answer = script->answers.front();
        script->answers.pop_front();
    }
    switch (answer) {
    case FakeDeviceAuthScript::Answer::verified:
        co_return true;
    case FakeDeviceAuthScript::Answer::refused:
        co_return false;
    case FakeDeviceAuthScript::Answer::fails:
        throw DeviceAuthError(script->failure, "scripted failure");
    case FakeDeviceAuthScript::Answer::pending: {
        script->pending = std::make_shared<platform::async::Completion<bool>>();
        // This second pointer keeps the awaited completion alive when a later pending answer
        // replaces the one in the script.
        auto waiting = script->pending;
        co_return co_await *waiting;
    }
    }
    co_return false;
}

platform::auth::DeviceAuthenticatorFactory fakeAuthenticatorFactory(std::shared_ptr<FakeDeviceAuthScript> script) {
    return [script]() -> std::unique_ptr<platform::auth::DeviceAuthenticator> {
        ++script->made;
        return std::make_unique<FakeDeviceAuthenticator>(script);
    };
}

} // namespace zuvo::testing
