// The authenticator the wallet runs with on this platform; every other test scripts a fake one.
#include "platform/auth/device_authenticator.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace zuvo::platform::auth;
using zuvo::testing::runTask;

QCoro::Task<bool> authenticateOnce(std::unique_ptr<DeviceAuthenticator> authenticator, std::string reason) {
    co_return co_await authenticator->authenticate(std::move(reason));
}

TEST(PlatformAuthenticator, OffersNoDeviceAuthenticationAndFailsWithNoHardware) {
    // Never "verified": an answer of true here would let every unlock and sensitive action pass
    // without the PIN.
    const std::unique_ptr<DeviceAuthenticator> authenticator = makePlatformAuthenticator();
    ASSERT_NE(authenticator, nullptr);
    EXPECT_FALSE(runTask(authenticator->canCheckBiometrics()));
    EXPECT_FALSE(runTask(authenticator->isDeviceSupported()));
    EXPECT_TRUE(runTask(authenticator->availableBiometrics()).empty());

    for (const char* reason : {"Authenticate to unlock ZUVO Wallet", "Authenticate to send ZUVO"}) {
        try {
            const bool verified = runTask(authenticateOnce(makePlatformAuthenticator(), reason));
            ADD_FAILURE() << "answered " << verified << " instead of failing";
        } catch (const DeviceAuthError& e) {
            EXPECT_EQ(e.failure(), DeviceAuthFailure::noHardware);
            EXPECT_EQ(zuvo::platform::errors::errorText(e).rfind("DeviceAuthException(NoHardware): ", 0), 0u)
                << zuvo::platform::errors::errorText(e);
        }
    }
}

} // namespace
