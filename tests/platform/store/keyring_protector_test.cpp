#include "platform/errors/errors.h"
#include "platform/hex/hex.h"
#include "platform/store/keyring_protector.h"
#include "platform/store/secure_store_file.h"
#include "platform/store/wallet_store.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <filesystem>

using namespace zuvo::platform;
using namespace zuvo::platform::store;
using zuvo::testing::readFileBytes;
using zuvo::testing::runTask;

namespace {

/// The cause of the ProtectorError that `task` fails with.
template <class T>
std::optional<ProtectorError::Cause> failureCause(QCoro::Task<T> task) {
    try {
        runTask(std::move(task));
    } catch (const ProtectorError& e) {
        return e.cause();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "not a protector error: " << e.what();
    }
    return std::nullopt;
}

bool lockDefaultCollection() {
    auto call = QDBusMessage::createMethodCall("org.freedesktop.secrets", "/org/freedesktop/secrets",
                                               "org.freedesktop.Secret.Service", "Lock");
    call << QVariant::fromValue(QList<QDBusObjectPath>{QDBusObjectPath("/org/freedesktop/secrets/aliases/default")});
    return QDBusConnection::sessionBus().call(call).type() == QDBusMessage::ReplyMessage;
}

} // namespace

// Runs against a real gnome-keyring. ZUVO_TEST_KEYRING=1 says that a throwaway keyring runs in a
// private D-Bus session (scripts/test starts one); the test locks that keyring at its end, so it
// is one test and never runs against a person's own keyring.
TEST(KeyringProtector, KeepsTheKeyInTheKeyringAndNamesEachFailure) {
    if (qEnvironmentVariable("ZUVO_TEST_KEYRING") != "1") {
        GTEST_SKIP() << "ZUVO_TEST_KEYRING is not 1: no private D-Bus session with a gnome-keyring was started "
                        "for this run (scripts/test starts one when dbus-run-session and gnome-keyring-daemon "
                        "are installed)";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "w" / "store.dat";
    const std::string keyName = "test-key-" + hex::encodeBare(crypto::randomBytes(8));

    // 1. A first write makes the key; a new protector of the same name finds it in the keyring.
    {
        SecureStoreFile store(file, std::make_shared<KeyringProtector>(keyName));
        runTask(store.write("pin_verifier", std::string("a-secret-looking-value")));
    }
    {
        SecureStoreFile store(file, std::make_shared<KeyringProtector>(keyName));
        EXPECT_EQ(runTask(store.read("pin_verifier")), "a-secret-looking-value");
    }
    const auto sealed = readFileBytes(file);
    const std::string raw(sealed.begin(), sealed.end());
    EXPECT_EQ(raw.find("a-secret-looking-value"), std::string::npos);
    EXPECT_EQ(raw.find("pin_verifier"), std::string::npos);

    // The wallet's own store: sealed with its own key in the keyring, found again by a new one.
    {
        const std::filesystem::path walletFile = file.parent_path() / "wallet" / "secure_store.dat";
        runTask(makeWalletStore(walletFile)->write("accounts_list", std::string("[]")));
        EXPECT_EQ(runTask(makeWalletStore(walletFile)->read("accounts_list")), "[]");
        SecureStoreFile byName(walletFile, std::make_shared<KeyringProtector>(KeyringProtector::kDefaultKeyName));
        EXPECT_EQ(runTask(byName.read("accounts_list")), "[]");
        const auto walletSealed = readFileBytes(walletFile);
        EXPECT_EQ(std::string(walletSealed.begin(), walletSealed.end()).find("accounts_list"), std::string::npos);
    }

    // 2. The file without its key: an error, and a write never starts an empty store over it.
    {
        SecureStoreFile store(file, std::make_shared<KeyringProtector>(keyName + "-other"));
        EXPECT_EQ(failureCause(store.read("pin_verifier")), ProtectorError::Cause::KeyMissing);
        EXPECT_EQ(failureCause(store.write("x", std::string("y"))), ProtectorError::Cause::KeyMissing);
    }
    {
        auto protector = std::make_shared<KeyringProtector>(keyName);
        runTask(protector->forgetKey());
        SecureStoreFile store(file, protector);
        EXPECT_EQ(failureCause(store.read("pin_verifier")), ProtectorError::Cause::KeyMissing);
    }
    EXPECT_EQ(readFileBytes(file), sealed);

    // 3. A locked keyring: reading an existing file and starting a new one both say so.
    ASSERT_TRUE(lockDefaultCollection());
    {
        SecureStoreFile store(file, std::make_shared<KeyringProtector>(keyName));
        EXPECT_EQ(failureCause(store.read("pin_verifier")), ProtectorError::Cause::KeyringLocked);
        SecureStoreFile fresh(file.parent_path() / "fresh.dat", std::make_shared<KeyringProtector>(keyName + "-new"));
        EXPECT_EQ(failureCause(fresh.write("a", std::string("1"))), ProtectorError::Cause::KeyringLocked);
        EXPECT_FALSE(std::filesystem::exists(file.parent_path() / "fresh.dat"));
    }
    EXPECT_EQ(readFileBytes(file), sealed);
}

TEST(KeyringProtector, WithoutASessionBusAWriteFailsNamingTheMissingKeyring) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("store.dat");
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + dir.filePath("no-bus"));
    process.setProcessEnvironment(environment);
    process.start(ZUVO_STORE_TEST_CHILD, {"keyring-write", file});
    ASSERT_TRUE(process.waitForFinished(60'000));
    const std::string output = process.readAllStandardOutput().trimmed().toStdString();
    EXPECT_EQ(output.rfind(std::to_string(static_cast<int>(ProtectorError::Cause::NoKeyring)) + " ProtectorException: ", 0),
              0u)
        << output;
    EXPECT_NE(output.find("keyring"), std::string::npos) << output;
    EXPECT_FALSE(QFile::exists(file));
}
