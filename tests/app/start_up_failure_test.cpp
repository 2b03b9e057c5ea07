// What the program shows before start-up proper when the store cannot be had: a store held by
// another wallet, or a folder that cannot be made or locked. Both are the wallet's own themed
// message, a line on standard error, and the end of the program with status 1 once it is read.
#include "app/single_wallet.h"
#include "platform/store/store_lock.h"
#include "platform/ui/theme.h"
#include "platform/ui/widgets.h"
#include "support/test_support.h"
#include "support/ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace zuvo::testing;

struct Outcome {
    bool locked = false;
    std::string standardError;
    QStringList shown;
    bool themedOk = false;
    int exitStatus = -1;
};

/// Runs the program's first step on `storeFile` as main does: the lock, then the event loop
/// until the program is asked to end; the message is read and closed with its OK button.
Outcome startOn(const fs::path& storeFile, const QString& screenshot) {
    zuvo::platform::ui::applyTheme(*qApp);
    Outcome outcome;
    ::testing::internal::CaptureStderr();
    std::optional<zuvo::platform::store::StoreLock> lock = zuvo::app::lockStoreForThisRun(storeFile);
    outcome.standardError = ::testing::internal::GetCapturedStderr();
    outcome.locked = lock.has_value();
    if (outcome.locked) return outcome;
    QTimer::singleShot(0, [&outcome, screenshot] {
        QDialog* box = openDialog();
        if (box == nullptr) {
            QApplication::exit(-2);
            return;
        }
        box->adjustSize();
        saveScreenshot(box, screenshot);
        outcome.shown = labelTexts(box);
        QAbstractButton* ok = findButton(box, "OK");
        outcome.themedOk = qobject_cast<zuvo::platform::ui::FilledButton*>(ok) != nullptr && box->windowTitle() == "ZUVO Wallet";
        if (ok == nullptr) {
            QApplication::exit(-3);
            return;
        }
        ok->click();
    });
    outcome.exitStatus = QApplication::exec();
    return outcome;
}

TEST(StartUpFailure, AStoreFolderThatCannotBeMadeIsShownSaidOnStandardErrorAndEndsWithStatusOne) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The data folder is a file: the store's folder below it can never be made.
    const fs::path dataRoot = fs::path(home.path().toStdString()) / "data";
    std::ofstream(dataRoot) << "a file, not a folder";
    const fs::path storeFile = dataRoot / "ZUVO" / "ZUVO Wallet" / "secure_store.dat";

    const Outcome outcome = startOn(storeFile, "app_start_up_failed");
    EXPECT_FALSE(outcome.locked);
    EXPECT_EQ(outcome.standardError.substr(0, 29), "The wallet could not start.\n\n") << outcome.standardError;
    EXPECT_NE(outcome.standardError.find("FileSystemException: Cannot create the folder"), std::string::npos)
        << outcome.standardError;
    ASSERT_EQ(outcome.shown.size(), 2) << outcome.shown.join(" | ").toStdString();
    EXPECT_EQ(outcome.shown[0], "ZUVO Wallet");
    EXPECT_EQ(outcome.standardError.rfind(outcome.shown[1].toStdString() + "\n", 0), 0u)
        << "the box says what standard error says: " << outcome.standardError;
    EXPECT_TRUE(outcome.themedOk) << "the wallet's own dialog with its filled OK";
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_TRUE(fs::is_regular_file(dataRoot)) << "nothing was made in its place";
}

TEST(StartUpFailure, AStoreHeldByAnotherWalletSaysSoInTheThemeAndEndsWithStatusOne) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const fs::path storeFile = fs::path(home.path().toStdString()) / "ZUVO Wallet" / "secure_store.dat";
    // Another holder of the folder's lock (a lock of this process counts as another holder).
    auto other = zuvo::platform::store::StoreLock::tryAcquire(storeFile);
    ASSERT_TRUE(other.has_value());

    const Outcome outcome = startOn(storeFile, "app_already_running");
    EXPECT_FALSE(outcome.locked);
    EXPECT_EQ(outcome.standardError.rfind("ZUVO Wallet is already running.\n", 0), 0u) << outcome.standardError;
    EXPECT_EQ(outcome.shown, (QStringList{"ZUVO Wallet", "ZUVO Wallet is already running."}));
    EXPECT_TRUE(outcome.themedOk) << "the wallet's own dialog with its filled OK";
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_FALSE(fs::exists(storeFile));
}

} // namespace
