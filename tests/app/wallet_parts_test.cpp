// What the wallet program runs with. Every other test brings its own settings, store,
// authenticator and clock; this one holds the program's own choice of them.
#include "app/wallet_parts.h"
#include "app/wallet_program.h"
#include "chain/zuvo_wallet_provider.h"
#include "platform/async/clock.h"
#include "platform/auth/device_authenticator.h"
#include "platform/settings/settings.h"
#include "platform/store/keyring_protector.h"
#include "platform/store/secure_store_file.h"
#include "platform/ui/app_scope.h"
#include "platform/ui/screen.h"
#include "screens/wallet_home_screen.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace zuvo::platform;

/// The program's names and a data folder of the test's own for as long as it lives; the test
/// program's own names and data folder after.
class ProgramNames {
public:
    explicit ProgramNames(const QString& dataHome)
        : _organisation(QCoreApplication::organizationName()), _application(QCoreApplication::applicationName()),
          _displayName(QGuiApplication::applicationDisplayName()),
          _dataHome(qgetenv("XDG_DATA_HOME")), _hadDataHome(qEnvironmentVariableIsSet("XDG_DATA_HOME")) {
        qputenv("XDG_DATA_HOME", dataHome.toUtf8());
        zuvo::app::nameTheProgram();
    }
    ~ProgramNames() {
        QCoreApplication::setOrganizationName(_organisation);
        QCoreApplication::setApplicationName(_application);
        QGuiApplication::setApplicationDisplayName(_displayName);
        if (_hadDataHome) {
            qputenv("XDG_DATA_HOME", _dataHome);
        } else {
            qunsetenv("XDG_DATA_HOME");
        }
    }

private:
    QString _organisation;
    QString _application;
    QString _displayName;
    QByteArray _dataHome;
    bool _hadDataHome;
};

TEST(WalletParts, TheBuiltInSettingsThePlatformsAuthenticatorTheWalletsOwnStoreAndTheSystemClock) {
    QTemporaryDir dataHome;
    ASSERT_TRUE(dataHome.isValid());
    zuvo::app::WalletParts parts;
    {
        const ProgramNames names(dataHome.path());
        parts = zuvo::app::walletParts();
    }
    const settings::Settings& chosen = parts.services.settings;

    // The settings as built in, the auto-lock's 60 seconds among them.
    const settings::Settings builtIn = settings::builtIn();
    EXPECT_EQ(chosen.nodeEndpoint, builtIn.nodeEndpoint);
    EXPECT_EQ(chosen.metadataGatewayOrigin, builtIn.metadataGatewayOrigin);
    EXPECT_EQ(chosen.expectedChainName, builtIn.expectedChainName);
    EXPECT_EQ(chosen.approvedGenesisHash, builtIn.approvedGenesisHash);
    EXPECT_EQ(chosen.approvedMetadataSha256, builtIn.approvedMetadataSha256);
    EXPECT_EQ(chosen.approvedRuntimeCodeSha256, builtIn.approvedRuntimeCodeSha256);
    EXPECT_TRUE(chosen.approvedNftMetadata == builtIn.approvedNftMetadata);
    EXPECT_EQ(chosen.metadataGatewayTrustPem, builtIn.metadataGatewayTrustPem);
    EXPECT_EQ(chosen.nodeReadinessTimeout, builtIn.nodeReadinessTimeout);
    EXPECT_EQ(chosen.operationDeadline, builtIn.operationDeadline);
    EXPECT_EQ(chosen.metadataFetchPhaseTimeout, builtIn.metadataFetchPhaseTimeout);
    EXPECT_EQ(chosen.splashDuration, builtIn.splashDuration);
    EXPECT_EQ(chosen.autoLockAfter, builtIn.autoLockAfter);
    EXPECT_EQ(chosen.pollInterval, builtIn.pollInterval);
    EXPECT_EQ(chosen.autoLockAfter, 60s);

    // The real clock, whose time since boot goes on while the computer sleeps.
    EXPECT_EQ(chosen.clock, &async::systemClock());
    EXPECT_NE(dynamic_cast<async::SystemClock*>(chosen.clock), nullptr);

    // The platform's authenticator, made afresh for each use.
    using Factory = std::unique_ptr<auth::DeviceAuthenticator> (*)();
    const Factory* authenticators = parts.services.authenticators.target<Factory>();
    EXPECT_TRUE(authenticators != nullptr && *authenticators == &auth::makePlatformAuthenticator)
        << "not the platform's authenticator";

    // The wallet's store file in the user's data folder, sealed under the keyring's key; nothing
    // of it is made until the lock is taken.
    const fs::path expectedFile = fs::path(dataHome.path().toStdString()) / "ZUVO" / "ZUVO Wallet" / "secure_store.dat";
    EXPECT_EQ(parts.storeFile, expectedFile);
    EXPECT_EQ(parts.services.store, parts.store.get()) << "the core works on the store the program holds";
    const auto* file = dynamic_cast<const store::SecureStoreFile*>(parts.store.get());
    ASSERT_NE(file, nullptr) << "not the store file";
    EXPECT_EQ(file->path(), expectedFile);
    const auto* keyring = dynamic_cast<const store::KeyringProtector*>(&file->protector());
    ASSERT_NE(keyring, nullptr) << "not sealed by the keyring";
    EXPECT_EQ(keyring->keyName(), store::KeyringProtector::kDefaultKeyName);
    EXPECT_EQ(keyring->service(), store::KeyringProtector::kService);
    EXPECT_FALSE(fs::exists(expectedFile.parent_path().parent_path()));

    // The home screen, and the node connection registered to be made at its first lookup.
    ASSERT_TRUE(parts.services.makeHome);
    const std::unique_ptr<ui::Screen> home(parts.services.makeHome());
    EXPECT_NE(dynamic_cast<zuvo::screens::WalletHomeScreen*>(home.get()), nullptr);
    ui::AppScope scope;
    parts.registerConnection(scope);
    EXPECT_FALSE(scope.isMade<zuvo::chain::ZuvoWalletProvider>());
    EXPECT_NE(scope.find<zuvo::chain::ZuvoWalletProvider>(), nullptr);
}

} // namespace
