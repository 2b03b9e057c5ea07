/*
 * Drives the wallet's start-up, PIN screens, authentication of sensitive actions and auto-lock
 * through the real screens, with a scripted store, clock and device authenticator behind them. The
 * usual order is to fill the store and choose the device's answer, start the WalletHarness, wait
 * for a screen, act on it, and then check the route, the KeyStore and the stored records. Work
 * goes on in coroutines on the event loop, so spinUntil and settle must let it run before a result
 * is read. Later tests swap in the real store file, the platform's authenticator or the system
 * clock.
 */
#include "core/main/account_manager.h"
#include "core/main/add_account_screen.h"
#include "core/main/key_store.h"
#include "core/main/pin_screens.h"
#include "core/main/sensitive_auth.h"
#include "core/main/start_up.h"
#include "core/main/zuvo_wallet_app.h"
#include "platform/store/memory_protector.h"
#include "platform/store/secure_store_file.h"
#include "platform/store/store_lock.h"
#include "platform/ui/navigator.h"

#include "support/debug_lines.h"
#include "support/wallet/wallet_harness.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>
#include <thread>

namespace zuvo::core {
namespace {

using namespace std::chrono_literals;
using namespace zuvo::testing;
using Answer = FakeDeviceAuthScript::Answer;
using platform::ui::AppLifecycleState;

// ---- Start-up, splash and gate ----

TEST(StartUpTest, AnEmptyStoreShowsTheSplashForThreeSecondsThenPinSetUp) {
    WalletHarness wallet;
    wallet.start();
    EXPECT_EQ(wallet.app().windowTitle(), "ZUVO Wallet");
    // The splash has to be on screen before the clock is moved, so that the three seconds are
    // counted from its start.
    ASSERT_NE(wallet.waitFor<FirstRunSplashScreen>(), nullptr);
    EXPECT_TRUE(hasLabel(&wallet.app(), "ZUVO Wallet"));
    EXPECT_TRUE(hasLabel(&wallet.app(), "Your private island for digital assets."));
    saveScreenshot(&wallet.app(), "core_first_run_splash");
    // The delay's border is tried on both sides. At 2,999 ms the splash must still stand and
    // nothing be written; one more millisecond makes 3,000, which writes the flag and opens the
    // gate.
    wallet.clock.advance(2'999ms);
    settle();
    EXPECT_NE(wallet.shown<FirstRunSplashScreen>(), nullptr);
    EXPECT_FALSE(wallet.store.peek("has_seen_splash"));
    wallet.clock.advance(1ms);
    ASSERT_NE(wallet.waitFor<PinSetupScreen>(), nullptr);
    EXPECT_EQ(wallet.store.peek("has_seen_splash"), "true");
    // A depth of 1 shows that no splash is left underneath for a "back" to return to.
    EXPECT_EQ(wallet.navigator().depth(), 1);
}

TEST(StartUpTest, OnlyTheExactTextTrueSkipsTheSplash) {
    // Near misses of "true": nothing stored, empty text, other capitals, a space on either side,
    // and another common way to say yes. The comparison must neither trim nor fold case.
    const std::vector<std::optional<std::string>> shows{std::nullopt, "", "TRUE", "True", " true", "true ", "1"};
    for (const auto& value : shows) {
        // A new wallet for each value, because the round before it ended by writing "true" to its
        // own store.
        WalletHarness wallet;
        if (value) wallet.store.put("has_seen_splash", *value);
        wallet.start();
        EXPECT_NE(wallet.waitFor<FirstRunSplashScreen>(), nullptr) << (value ? *value : "(absent)");
        wallet.clock.advance(3'000ms);
        EXPECT_NE(wallet.waitFor<PinSetupScreen>(), nullptr);
        EXPECT_EQ(wallet.store.peek("has_seen_splash"), "true");
    }
    WalletHarness seen;
    seen.store.put("has_seen_splash", "true");
    seen.start();
    ASSERT_NE(seen.waitFor<PinSetupScreen>(), nullptr);
    EXPECT_EQ(seen.shown<FirstRunSplashScreen>(), nullptr);
    EXPECT_EQ(seen.clock.pending(), 0u) << "no splash delay was started";
}

TEST(StartUpTest, ASplashRemovedBeforeItsDelayEndsCallsNothing) {
    WalletHarness wallet;
    wallet.start();
    ASSERT_NE(wallet.waitFor<FirstRunSplashScreen>(), nullptr);
    // The settle() after this lets the event loop delete the replaced splash, so the clock reaches
    // the end of the delay with no screen left to answer it.
    wallet.navigator().replace(new StubHomeScreen);
    settle();
    wallet.clock.advance(3'000ms);
    settle();
    EXPECT_FALSE(wallet.store.peek("has_seen_splash")) << "the splash end never ran";

    // Removed in the same turn as its delay ends: gone, though not yet deleted.
    WalletHarness sameTurn;
    sameTurn.start();
    ASSERT_NE(sameTurn.waitFor<FirstRunSplashScreen>(), nullptr);
    sameTurn.navigator().replace(new StubHomeScreen);
    // With no settle() since the replacement, the event loop has had no turn to delete the splash.
    // The delay may thus end on an object that still exists, and its being alive is not enough
    // reason to write the flag.
    sameTurn.clock.advance(3'000ms);
    settle();
    EXPECT_FALSE(sameTurn.store.peek("has_seen_splash")) << "a removed splash ends nothing";
}

TEST(StartUpTest, AFailedSplashWriteShowsTheErrorAndTryingAgainGoesOn) {
    WalletHarness wallet;
    wallet.store.failWritesOf("has_seen_splash");
    wallet.start();
    ASSERT_NE(wallet.waitFor<FirstRunSplashScreen>(), nullptr);
    wallet.clock.advance(3'000ms);
    QLabel* error = nullptr;
    ASSERT_TRUE(spinUntil([&] {
        error = wallet.app().findChild<QLabel*>("storeFailureText");
        return error && error->isVisible();
    }));
    EXPECT_TRUE(error->text().contains("has_seen_splash")) << error->text().toStdString();
    saveScreenshot(&wallet.app(), "core_splash_store_failure");
    EXPECT_EQ(wallet.shown<PinSetupScreen>(), nullptr);
    // The one thing start-up may have tried to change is the flag. A record written for any other
    // key would mean that it went on past the failed write.
    for (const auto& call : wallet.store.calls()) {
        if (call.kind != FakeSecureStore::Call::Kind::Read) {
            EXPECT_EQ(call.key, "has_seen_splash");
        }
    }
    EXPECT_FALSE(wallet.store.peek("has_seen_splash"));

    // Trying again while the store still fails shows the new error; once it works, the gate.
    const auto writes = [&] {
        return std::count_if(wallet.store.calls().begin(), wallet.store.calls().end(),
                             [](const auto& call) { return call.kind != FakeSecureStore::Call::Kind::Read; });
    };
    click(findButton(&wallet.app(), "Try again"));
    // Failed writes are recorded as calls too. The first failure made the count 1, so 2 proves
    // that the press on "Try again" reached the store, and that the button found next belongs to
    // the second failure.
    ASSERT_TRUE(spinUntil([&] { return writes() == 2; }));
    ASSERT_TRUE(spinUntil([&] { return findButton(&wallet.app(), "Try again") != nullptr; }));
    // An empty rule ends the failures, so the next press goes through to the gate.
    wallet.store.failWhen({});
    click(findButton(&wallet.app(), "Try again"));
    ASSERT_NE(wallet.waitFor<PinSetupScreen>(), nullptr);
    EXPECT_EQ(wallet.store.peek("has_seen_splash"), "true");
}

TEST(StartUpTest, AFailingStoreEndsStartUpWithAMessageAndWritesNothing) {
    struct Case {
        const char* what;
        std::function<void(FakeSecureStore&)> arrange;
    };
    // Three ways for the start to fail before there is a wallet window: the store cannot be read
    // at all, the list is not JSON, and the list is well-formed JSON that does not describe an
    // account.
    const std::vector<Case> cases{
        {"store unreadable", [](FakeSecureStore& s) { s.failEverything(); }},
        {"account list not JSON", [](FakeSecureStore& s) { s.put("accounts_list", "not json"); }},
        {"account list of the wrong shape", [](FakeSecureStore& s) { s.put("accounts_list", R"([{"id":1,"name":"a","address":"b"}])"); }},
    };
    for (const auto& c : cases) {
        WalletHarness wallet;
        c.arrange(wallet.store);
        // -1 stands for "no exit asked for yet" and cannot be mistaken for the code 1 expected
        // later. The variable is declared before the launcher because the slot below holds a
        // reference to it, so it has to outlive the sender.
        int exitCode = -1;
        WalletLauncher launcher(wallet.services(), {});
        QObject::connect(&launcher, &WalletLauncher::exitRequested, [&](int code) { exitCode = code; });
        launcher.start();
        ASSERT_TRUE(spinUntil([&] { return launcher.failureBox() != nullptr; })) << c.what;
        QDialog* box = launcher.failureBox();
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(hasLabel(box, "ZUVO Wallet"));
        EXPECT_TRUE(labelTexts(box).join("\n").contains("The wallet could not start.\n\n")) << c.what;
        EXPECT_EQ(launcher.app(), nullptr) << c.what;
        // A start that could not read the wallet must leave the store as it was. Any write here
        // could replace records that a later start might still be able to read.
        for (const auto& call : wallet.store.calls()) {
            EXPECT_EQ(call.kind, FakeSecureStore::Call::Kind::Read) << c.what << ": " << call.key;
        }
        EXPECT_EQ(exitCode, -1) << "the message is shown before the program ends";
        // Closing the message is what ends the program: the exit code goes from -1 to 1 after this
        // and not before.
        box->accept();
        settle();
        EXPECT_EQ(exitCode, 1);
    }
}

TEST(StartUpTest, AStoreFileThatCannotBeOpenedEndsStartUpAndIsLeftAlone) {
    // A symbolic link at the store's name that leads to no regular file: the store file exists,
    // but it cannot be opened. It must never be taken for an absent file, which would start a first run
    // and write a new store over it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path root = dir.path().toStdString();
    // The mount point of the disk the store moved to, which is not mounted now.
    const std::filesystem::path disk = root / "Disk";
    std::filesystem::create_directories(disk);
    struct Case {
        const char* what;
        std::filesystem::path target;
        const char* why;  ///< what the message says of it
    };
    // A link's relative target is looked up from the folder of the link, so "store.dat" leads back
    // to the link itself. The second target names a file missing from an existing folder, and the
    // third is that folder. Each fails to open with a different system error, which the message
    // has to pass on.
    const std::vector<Case> cases{
        {"a link to itself", "store.dat", "Too many levels of symbolic links"},
        {"a link to a disk not mounted now", disk / "store.dat", "No such file or directory"},
        {"a link to a folder", disk, "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path folder = root / c.what;
        const std::filesystem::path file = folder / "store.dat";
        std::filesystem::create_directories(folder);
        std::filesystem::create_symlink(c.target, file);
        // As the wallet starts: its store, then the store's lock.
        platform::store::SecureStoreFile fileStore(file, std::make_shared<platform::store::MemoryProtector>(
                                                             std::array<uint8_t, 32>{}));
        // The lock must be had although the store cannot be opened; otherwise the test would see a
        // failure to lock and not the message about the link. It is held until the end of the
        // round.
        const auto lock = platform::store::StoreLock::tryAcquire(file);
        ASSERT_TRUE(lock);
        WalletHarness wallet;
        auto services = wallet.services();
        // Only the store is exchanged; the clock, the authenticator and the rest still come from
        // the harness.
        services.store = &fileStore;
        int exitCode = -1;
        WalletLauncher launcher(std::move(services), {});
        QObject::connect(&launcher, &WalletLauncher::exitRequested, [&](int code) { exitCode = code; });
        launcher.start();
        ASSERT_TRUE(spinUntil([&] { return launcher.failureBox() != nullptr; }));
        EXPECT_EQ(launcher.app(), nullptr);
        const QString said = labelTexts(launcher.failureBox()).join("\n");
        // Where the link leads (from the store's folder) and why that cannot be opened: nothing
        // that reads as though a link were not allowed there, for one to a regular file is.
        const std::filesystem::path named = std::filesystem::canonical(folder) / "store.dat";
        // Joining a folder with an absolute path gives the absolute path alone. One expression
        // therefore serves both kinds of target: "store.dat" is put behind the folder, while the
        // two paths on the disk stay as they are.
        const std::string error = "FileSystemException: Cannot open the secure store file " + named.string() +
                                  ": it is a link to " + (named.parent_path() / c.target).string() +
                                  ", which cannot be opened: " + c.why;
        EXPECT_TRUE(said.contains(QString::fromStdString("The wallet could not start.\n\n" + error))) << said.toStdString();
        std::error_code notALink;
        // Reads the link itself without following it. Had a store been written over it, this would
        // be a regular file, and the call would set the error code and give an empty path, which
        // equals none of the targets.
        EXPECT_EQ(std::filesystem::read_symlink(file, notALink), c.target) << "the store file was replaced";
        // The single entry is the link. A second one would be something left beside it, such as a
        // new store or a lock file.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
        EXPECT_TRUE(std::filesystem::is_empty(disk)) << "a store was made where the link leads";
        launcher.failureBox()->accept();
        settle();
        EXPECT_EQ(exitCode, 1);
    }
}

/// What a start-up that fails tells: its message's texts and what went to standard error.
struct FailedStart {
    std::string said;
    std::string standardError;
};

/// Starts `wallet`, which must fail to start; reads and closes its message.
FailedStart failedStartOf(WalletHarness& wallet) {
    WalletLauncher launcher(wallet.services(), {});
    ::testing::internal::CaptureStderr();
    launcher.start();
    const bool shown = spinUntil([&] { return launcher.failureBox() != nullptr; });
    // The capture is closed before anything is checked, since GoogleTest allows one capture of
    // standard error at a time and an early return would leave it open for the next test. The
    // message is read only after the box is known to exist; without a box `said` stays empty.
    FailedStart told{{}, ::testing::internal::GetCapturedStderr()};
    EXPECT_TRUE(shown) << "start-up went on";
    if (!shown) return told;
    told.said = labelTexts(launcher.failureBox()).join("\n").toStdString();
    launcher.failureBox()->accept();
    settle();
    return told;
}

TEST(StartUpTest, TheMessageCarriesTheErrorTextAndStandardErrorTheSame) {
    WalletHarness wallet;
    // Valid JSON, but an object where the account list is expected, so the start fails on the
    // shape and not on the syntax.
    wallet.store.put("accounts_list", "{}");
    const FailedStart told = failedStartOf(wallet);
    std::string expected;
    try {
        wallet.store.clearCalls();
        // Runs the same start on the same store without the launcher, to catch the exception
        // itself. The expected message is built from its text, so the test does not depend on the
        // exact wording.
        runTask(startWallet(wallet.services(), {}));
    } catch (const std::exception& e) {
        expected = platform::errors::errorText(e);
    }
    // Guards the checks below. If nothing had been thrown, `expected` would be empty and the bare
    // "could not start" heading would be found in any failure message.
    ASSERT_FALSE(expected.empty());
    const std::string message = "The wallet could not start.\n\n" + expected;
    EXPECT_NE(told.said.find(message), std::string::npos) << told.said;
    // Searching backwards from position 0 can match only at the beginning. Standard error must
    // start with the message and a line break, and may go on after that.
    EXPECT_EQ(told.standardError.rfind(message + "\n", 0), 0u) << told.standardError;
}

TEST(StartUpTest, AnUnreadableAccountListIsToldByItsCauseNeverByWhatItHolds) {
    // Standard error often ends in a login manager's log: what a failed start says there and on
    // screen names no account.
    const std::string name = "Savings of Ada";
    const std::string address = "5GrwvaEF5zXb26Fz9rcQpDWS57CtERHpNehXCPcNoHGKutQY";
    struct Case {
        const char* what;
        std::string list;
        const char* cause;
    };
    // Each list goes wrong right beside the name or the address, which is the text a parser would
    // quote when it says where it stopped. The expected cause is a fixed sentence that says what
    // is wrong without showing any of the list.
    const std::vector<Case> cases{
        {"cut short after an address", R"([{"id":"1","name":")" + name + R"(","address":")" + address + R"(")",
         "The account list is not valid JSON."},
        {"a stray word after a name", R"([{"id":"1","name":")" + name + R"(" )" + address + "]",
         "The account list is not valid JSON."},
        {"a bad escape inside a name", R"([{"id":"1","name":")" + name + R"(\q","address":")" + address + R"("}])",
         "The account list is not valid JSON."},
        {"an account of the wrong shape", R"([{"id":"1","name":")" + name + R"(","address":7}])",
         "An account's \"address\" is not a text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WalletHarness wallet;
        wallet.store.put("accounts_list", c.list);
        const FailedStart told = failedStartOf(wallet);
        for (const std::string& text : {told.said, told.standardError}) {
            EXPECT_NE(text.find(c.cause), std::string::npos) << text;
            // Looks for a piece of the name and the first eight characters of the address, so that
            // a quotation cut short is found as well.
            EXPECT_EQ(text.find("Ada"), std::string::npos) << text;
            EXPECT_EQ(text.find(address.substr(0, 8)), std::string::npos) << text;
            // These words would show that a parser's own message, with the text it had reached,
            // was passed on in place of the fixed sentence.
            EXPECT_EQ(text.find("last read"), std::string::npos) << text;
        }
    }
}

// ---- PIN set-up ----

PinSetupScreen* openSetup(WalletHarness& wallet) {
    // The flag has to be stored before the start, so that the splash and its delay are skipped.
    // The result is null if the set-up screen does not come up, which callers check before using
    // it.
    wallet.store.put("has_seen_splash", "true");
    wallet.start();
    return wallet.waitFor<PinSetupScreen>();
}

TEST(PinSetupTest, RefusesShortOrDifferentPinsAndTrimsTheOneItSets) {
    struct Case {
        QString pin, confirmation;
        bool accepted;
        const char* what;
    };
    // Both fields are trimmed before they are measured and compared, so " 1234 " agrees with
    // "1234" while three spaces count as nothing. The length rule counts characters of any kind:
    // "abcd" passes.
    const std::vector<Case> cases{
        {"123", "123", false, "three characters"},
        {"1234", "1235", false, "two different PINs"},
        {"", "", false, "nothing typed"},
        {"   ", "   ", false, "only spaces"},
        {" 1234 ", "1234", true, "spaces around one of them"},
        {"abcd", "abcd", true, "four letters"},
    };
    for (const auto& c : cases) {
        WalletHarness wallet;
        auto* setup = openSetup(wallet);
        ASSERT_NE(setup, nullptr);
        typeInto(findField(setup, "PIN"), c.pin);
        typeInto(findField(setup, "Confirm PIN"), c.confirmation);
        click(findButton(setup, "Create PIN"));
        if (!c.accepted) {
            // Gives a wrongly accepted PIN the time to be stored; without this, the check for a
            // missing salt could pass merely by being too early.
            settle();
            EXPECT_EQ(wallet.lastSnackBar(), "PINs must match and be at least 4 digits.") << c.what;
            EXPECT_FALSE(wallet.store.peek("pin_salt")) << c.what;
            continue;
        }
        ASSERT_TRUE(spinUntil([&] { return wallet.shown<PinSetupScreen>() == nullptr; })) << c.what;
        auto& keys = wallet.app().scope().get<KeyStore>();
        EXPECT_TRUE(keys.hasPin() && keys.isUnlocked()) << c.what;
        // A second KeyStore on the same store knows nothing but the written records. That it
        // unlocks with the trimmed PIN proves that set-up stored all it needs, and stored it for
        // the PIN without its spaces.
        KeyStore fresh(wallet.store);
        runTask(fresh.init());
        EXPECT_TRUE(runTask(fresh.unlockWithPin(c.pin.trimmed().toStdString()))) << c.what;
    }
}

TEST(PinSetupTest, AFailedSetUpShowsTheErrorAndFreesTheButton) {
    WalletHarness wallet;
    auto* setup = openSetup(wallet);
    ASSERT_NE(setup, nullptr);
    // Set once the screen is open, and for one record alone, so that the failure falls in the
    // middle of storing the PIN and not in start-up.
    wallet.store.failWritesOf("pin_verifier");
    typeInto(findField(setup, "PIN"), "2468");
    typeInto(findField(setup, "Confirm PIN"), "2468");
    auto* button = findButton(setup, "Create PIN");
    click(button);
    // Read straight after the click, with no wait in between: the button must show that it is busy
    // and refuse a second press before the slow work begins.
    EXPECT_EQ(button->text(), "Setting up...");
    EXPECT_FALSE(button->isEnabled());
    ASSERT_TRUE(spinUntil([&] { return button->isEnabled(); }));
    EXPECT_TRUE(wallet.lastSnackBar().startsWith("Failed to setup PIN: ")) << wallet.lastSnackBar().toStdString();
    EXPECT_EQ(button->text(), "Create PIN");
    // The same object as before, so the user is still on the screen where the PIN was typed and
    // can try again.
    EXPECT_EQ(wallet.shown<PinSetupScreen>(), setup);
}

// ---- Unlock ----

class UnlockTest : public ::testing::Test {
protected:
    // The answer is chosen before the start because the unlock screen asks the device by itself as
    // soon as it opens. With a device that says yes, the screen may be gone before waitFor sees
    // it, so this helper suits the answers that leave it standing.
    PinUnlockScreen* openUnlock(Answer device) {
        wallet.auth->defaultAnswer = device;
        wallet.storeWithPin("1357");
        wallet.start();
        return wallet.waitFor<PinUnlockScreen>();
    }
    WalletHarness wallet;
};

TEST_F(UnlockTest, DeviceAuthenticationOpensHomeWithoutTyping) {
    // The unlock screen gives way to home by itself: no wait for it, which may be over already.
    wallet.auth->defaultAnswer = Answer::verified;
    wallet.storeWithPin("1357");
    wallet.start();
    ASSERT_NE(wallet.waitFor<StubHomeScreen>(), nullptr);
    // A single entry shows that the device was asked once, and with the text meant for unlocking.
    EXPECT_EQ(wallet.auth->reasons, (std::vector<std::string>{"Authenticate to unlock ZUVO Wallet"}));
    EXPECT_TRUE(wallet.app().scope().get<KeyStore>().isUnlocked());
    settle();
    EXPECT_EQ(wallet.navigator().depth(), 1);
    EXPECT_EQ(wallet.navigator().top(), wallet.shown<StubHomeScreen>()) << "home replaced the gate's route";
}

TEST_F(UnlockTest, ADeviceYesAfterTheScreenWentStillUnlocksAndNavigatesNowhere) {
    ASSERT_NE(openUnlock(Answer::pending), nullptr);
    ASSERT_TRUE(spinUntil([&] { return wallet.auth->pending != nullptr; }));
    auto* elsewhere = new StubHomeScreen;
    wallet.navigator().replace(elsewhere);
    settle();
    // The answer reaches a coroutine whose screen has been replaced. The KeyStore belongs to the
    // app's scope and can still be unlocked, but opening home now would push aside the route that
    // has taken the screen's place.
    wallet.auth->pending->setValue(true);
    settle();
    EXPECT_TRUE(wallet.app().scope().get<KeyStore>().isUnlocked());
    EXPECT_EQ(wallet.navigator().depth(), 1);
    EXPECT_EQ(wallet.navigator().top(), elsewhere) << "no route change from the screen that went";
}

TEST_F(UnlockTest, ARefusalOrFailureWaitsForThePin) {
    for (Answer answer : {Answer::refused, Answer::fails}) {
        WalletHarness w;
        w.auth->defaultAnswer = answer;
        w.storeWithPin("1357");
        w.start();
        auto* unlock = w.waitFor<PinUnlockScreen>();
        ASSERT_NE(unlock, nullptr);
        // First waits until the device has been asked, then lets the answer run its course.
        // Without this wait the checks below could pass before the refusal had happened at all.
        ASSERT_TRUE(spinUntil([&] { return w.auth->reasons.size() == 1; }));
        settle();
        EXPECT_EQ(w.shown<PinUnlockScreen>(), unlock);
        EXPECT_TRUE(w.snackBars().isEmpty()) << "device authentication problems are never shown";
        EXPECT_EQ(w.auth->reasons.size(), 1u) << "tried once";
    }
}

TEST_F(UnlockTest, AWrongPinSaysSoAndKeepsTheTextTheRightOneOpensHome) {
    auto* unlock = openUnlock(Answer::refused);
    ASSERT_NE(unlock, nullptr);
    QLineEdit* field = findField(unlock, "PIN");
    typeInto(field, "0000");
    auto* button = findButton(unlock, "Unlock");
    click(button);
    EXPECT_EQ(button->text(), "Unlocking...");
    ASSERT_TRUE(spinUntil([&] { return wallet.lastSnackBar() == "Invalid PIN"; }));
    EXPECT_TRUE(button->isEnabled());
    // A wrong PIN leaves the typed text in place, still hidden behind the password mode, so a slip
    // can be corrected.
    EXPECT_EQ(field->text(), "0000");
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);

    // The spaces are trimmed here just as at set-up; otherwise a PIN set with spaces around it
    // could not be entered the same way again.
    typeInto(field, " 1357 ");
    click(button);
    ASSERT_NE(wallet.waitFor<StubHomeScreen>(), nullptr);
}

TEST_F(UnlockTest, AFailingPinCheckEndsBusyAndShowsTheError) {
    auto* unlock = openUnlock(Answer::refused);
    ASSERT_NE(unlock, nullptr);
    // The rule matches any call on this key, reads included, so the check itself breaks rather
    // than finding a wrong PIN. It is set only once the unlock screen stands, which keeps start-up
    // out of its reach.
    wallet.store.failWhen([](const FakeSecureStore::Call& call) { return call.key == "pin_salt"; });
    typeInto(findField(unlock, "PIN"), "1357");
    auto* button = findButton(unlock, "Unlock");
    click(button);
    ASSERT_TRUE(spinUntil([&] { return button->isEnabled(); })) << "the button must not stay disabled";
    EXPECT_EQ(button->text(), "Unlock");
    EXPECT_TRUE(wallet.lastSnackBar().startsWith("Failed to unlock: ")) << wallet.lastSnackBar().toStdString();
    EXPECT_EQ(wallet.shown<PinUnlockScreen>(), unlock);

    wallet.store.failWhen({});
    // Nothing is typed again: the PIN must still be in the field after the failure for this press
    // to open home.
    click(button);
    ASSERT_NE(wallet.waitFor<StubHomeScreen>(), nullptr) << "the next attempt works";
}

// ---- Sensitive-action authentication ----

class SensitiveAuthTest : public ::testing::Test {
protected:
    // Brings the wallet to an unlocked home and pushes a page over it, which plays the screen that
    // asks for the sensitive action. A test can then pop that page and still have a route below
    // it.
    void SetUp() override {
        wallet.storeWithPin("8642");
        wallet.auth->defaultAnswer = Answer::verified;
        wallet.start();
        ASSERT_NE(wallet.waitFor<StubHomeScreen>(), nullptr);
        settle();
        caller = new StubHomeScreen;
        wallet.navigator().push(caller);
        settle();
        // Drops the request made while unlocking, so that the tests count just the ones made by
        // the sensitive action.
        wallet.auth->reasons.clear();
    }

    /// Starts the authentication; `result` is set when it ends.
    QCoro::Task<> authenticate(std::optional<AuthResult>& result) {
        // `result` is a reference used after the coroutine has been suspended, so it has to
        // outlive the coroutine. The tests declare it before the task and wait until it holds a
        // value.
        result = co_await authenticateWalletForSensitiveAction(caller, "Authenticate to view seed phrase");
    }

    // Gives null when no dialog opens in time, so each caller has to check the result before using
    // it.
    QDialog* waitForPrompt() {
        QDialog* dialog = nullptr;
        spinUntil([&] { return (dialog = openDialog()) != nullptr; });
        return dialog;
    }

    WalletHarness wallet;
    StubHomeScreen* caller = nullptr;
};

TEST_F(SensitiveAuthTest, DeviceVerificationIsEnoughAndGivesNoPin) {
    wallet.auth->answers = {Answer::verified};
    std::optional<AuthResult> result;
    auto task = authenticate(result);
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->ok);
    // A yes from the device carries no PIN. Code that takes an AuthResult must look at `ok` for
    // the answer and cannot count on `pin` being there.
    EXPECT_FALSE(result->pin);
    EXPECT_EQ(wallet.auth->reasons, (std::vector<std::string>{"Authenticate to view seed phrase"}));
    EXPECT_EQ(openDialog(), nullptr);
}

TEST_F(SensitiveAuthTest, TheMatrixOfDeviceAnswersAndPromptAnswers) {
    enum class Prompt { none, cancel, dismiss, rightPin, rightPinWithSpaces, wrongPin, emptyPin };
    struct Case {
        Answer device;
        Prompt prompt;
        bool ok;
        std::optional<std::string> pin;
        QString message;
    };
    // A refusal and a failure of the device both lead to the PIN prompt. Cancelling or dismissing
    // it ends without a message, while a wrong or empty PIN says "Invalid PIN". A right PIN comes
    // back trimmed: "  8642 " is returned as "8642".
    const std::vector<Case> cases{
        {Answer::refused, Prompt::cancel, false, std::nullopt, ""},
        {Answer::refused, Prompt::dismiss, false, std::nullopt, ""},
        {Answer::refused, Prompt::rightPin, true, "8642", ""},
        {Answer::fails, Prompt::rightPin, true, "8642", ""},
        {Answer::refused, Prompt::rightPinWithSpaces, true, "8642", ""},
        {Answer::refused, Prompt::wrongPin, false, std::nullopt, "Invalid PIN"},
        {Answer::fails, Prompt::emptyPin, false, std::nullopt, "Invalid PIN"},
    };
    for (const auto& c : cases) {
        // One wallet serves all the cases and its messages pile up, so only those after this count
        // belong to the current case. The last case starts with one "Invalid PIN" already in the
        // list and must add exactly one more.
        const int messagesBefore = wallet.snackBars().size();
        wallet.auth->answers = {c.device};
        std::optional<AuthResult> result;
        auto task = authenticate(result);
        QDialog* prompt = waitForPrompt();
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->windowTitle(), "Enter PIN");
        QLineEdit* field = findField(prompt, "PIN");
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->echoMode(), QLineEdit::Password);
        switch (c.prompt) {
        case Prompt::cancel:
            click(findButton(prompt, "Cancel"));
            break;
        case Prompt::dismiss:
            // Closes the dialog without a button, as Escape does in a QDialog.
            prompt->reject();
            break;
        case Prompt::rightPin:
            typeInto(field, "8642");
            click(findButton(prompt, "OK"));
            break;
        case Prompt::rightPinWithSpaces:
            typeInto(field, "  8642 ");
            click(findButton(prompt, "OK"));
            break;
        case Prompt::wrongPin:
            typeInto(field, "1111");
            click(findButton(prompt, "OK"));
            break;
        case Prompt::emptyPin:
            // Pressing "OK" on an empty field is an attempt that fails, not a cancellation, and so
            // it has to give the message.
            click(findButton(prompt, "OK"));
            break;
        case Prompt::none:
            break;
        }
        ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
        EXPECT_EQ(result->ok, c.ok);
        EXPECT_EQ(result->pin, c.pin);
        const auto messages = wallet.snackBars().mid(messagesBefore);
        EXPECT_EQ(messages, c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        // Lets the closed prompt go before the next round looks for an open dialog, so that it
        // does not find the old one.
        settle();
    }
}

TEST_F(SensitiveAuthTest, ACallerThatLeavesDuringDeviceAuthenticationGetsNoPrompt) {
    wallet.auth->answers = {Answer::pending};
    std::optional<AuthResult> result;
    auto task = authenticate(result);
    ASSERT_TRUE(spinUntil([&] { return wallet.auth->pending != nullptr; }));
    wallet.navigator().pop();
    // A no is the answer that would normally open the PIN prompt. The page it would open over has
    // just been popped, so the action must end as not authenticated.
    wallet.auth->pending->setValue(false);
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->ok);
    settle();
    EXPECT_EQ(openDialog(), nullptr);
}

TEST_F(SensitiveAuthTest, APromptTakenAwayWithItsScreenAnswersNothing) {
    wallet.auth->answers = {Answer::refused};
    std::optional<AuthResult> result;
    auto task = authenticate(result);
    ASSERT_NE(waitForPrompt(), nullptr);
    // Popping the page takes the open prompt with it. The coroutine waiting for the prompt must
    // still finish, for a caller would otherwise wait forever, and it must not treat the vanished
    // prompt as a wrong PIN.
    wallet.navigator().pop();
    ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->ok);
    EXPECT_TRUE(wallet.snackBars().isEmpty());
}

/// Runs the PIN prompt over `caller`; `answer` is set when it closes.
QCoro::Task<> promptForPin(platform::ui::Screen* caller, std::optional<std::optional<std::string>>& answer) {
    auto prompting = showPinPrompt(caller, "Authenticate to view seed phrase");
    // Two questions are kept apart: an empty outer optional means that the prompt is still open,
    // while an outer one holding an empty inner one means that it closed without a PIN.
    answer = co_await std::move(prompting);
}

TEST_F(SensitiveAuthTest, EnterInThePromptsFieldPressesOkAndEnterOnAFocusedCancelCancels) {
    // At the keyboard alone. From the PIN field Enter is the prompt's "OK", with the PIN as typed
    // less the white space around it; on a focused "Cancel" it cancels, and "OK", the prompt's
    // default, is not pressed.
    struct Case {
        const char* what;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool onCancel;
        std::optional<std::string> answer;
    };
    const Case cases[] = {
        {"Return in the field", Qt::Key_Return, Qt::NoModifier, false, "8642"},
        {"keypad Enter in the field", Qt::Key_Enter, Qt::KeypadModifier, false, "8642"},
        {"Return on Cancel", Qt::Key_Return, Qt::NoModifier, true, std::nullopt},
        {"keypad Enter on Cancel", Qt::Key_Enter, Qt::KeypadModifier, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<std::optional<std::string>> answer;
        QCoro::Task<> prompting = promptForPin(caller, answer);
        QDialog* prompt = waitForPrompt();
        ASSERT_NE(prompt, nullptr);
        // Typed keys go to whatever has the focus, so the test waits for the prompt to put it in
        // the PIN field and does not click there.
        ASSERT_TRUE(spinUntil([&] { return focusedWidget() == findField(prompt, "PIN"); }))
            << describeWidget(focusedWidget());
        typeKeys(" 8642 ");
        // The right PIN has been typed in these cases as well. If Enter pressed the default "OK"
        // instead of the focused button, the answer would be "8642" and not an empty one.
        if (c.onCancel) {
            ASSERT_TRUE(tabTo(findButton(prompt, "Cancel"))) << describeWidget(focusedWidget());
        }
        pressKey(c.key, c.modifiers);
        ASSERT_TRUE(spinUntil([&] { return answer.has_value(); })) << "the prompt is still open";
        EXPECT_EQ(*answer, c.answer);
        giveActivationBack();
    }
}

TEST(OnThisPlatform, TheUnlockScreenAndEverySensitiveActionAskForThePin) {
    // Created before the wallet so that the lines written during start-up are collected too.
    DebugLines debug;
    WalletHarness wallet;
    // Has the wallet use the platform's own authenticator. The scripted one stays in place but
    // must not be asked, which the last check of the test confirms by its empty list of reasons.
    wallet.platformAuthenticator = true;
    wallet.storeWithPin("8642");
    wallet.start();
    auto* unlock = wallet.waitFor<PinUnlockScreen>();
    ASSERT_NE(unlock, nullptr);
    // The unlock screen's device attempt fails with no hardware and waits for the PIN.
    ASSERT_TRUE(spinUntil([&] { return debug.countStartingWith("Biometric / device auth unlock failed: ") == 1; }));
    EXPECT_TRUE(debug.anyContains("LocalAuth unlock: canCheck=false, isSupported=false, availableBiometrics=[]"));
    EXPECT_TRUE(debug.anyContains("Biometric / device auth unlock failed: DeviceAuthException(NoHardware): "));
    settle();
    EXPECT_EQ(wallet.shown<PinUnlockScreen>(), unlock) << "no unlock without the PIN";
    EXPECT_FALSE(wallet.app().scope().get<KeyStore>().isUnlocked());
    EXPECT_TRUE(wallet.snackBars().isEmpty());
    typeInto(findField(unlock, "PIN"), "8642");
    click(findButton(unlock, "Unlock"));
    ASSERT_NE(wallet.waitFor<StubHomeScreen>(), nullptr);

    // A sensitive action: the PIN prompt every time.
    auto* caller = new StubHomeScreen;
    wallet.navigator().push(caller);
    settle();

    // A wrong PIN and then the right one, on the same page. Neither the earlier unlock nor the
    // attempt before may spare the user the prompt.
    for (const char* pin : {"1111", "8642"}) {
        std::optional<AuthResult> result;
        // The page and the result are passed as parameters and not captured. A coroutine keeps its
        // parameters in its own frame, whereas captures live in the lambda object, which is gone
        // at the end of this statement while the coroutine is still waiting.
        auto task = [](platform::ui::Screen* screen, std::optional<AuthResult>& out) -> QCoro::Task<> {
            out = co_await authenticateWalletForSensitiveAction(screen, "Authenticate to send ZUVO");
        }(caller, result);
        QDialog* prompt = nullptr;
        ASSERT_TRUE(spinUntil([&] { return (prompt = openDialog()) != nullptr; })) << "the PIN is asked for";
        EXPECT_EQ(prompt->windowTitle(), "Enter PIN");
        typeInto(findField(prompt, "PIN"), pin);
        click(findButton(prompt, "OK"));
        ASSERT_TRUE(spinUntil([&] { return result.has_value(); }));
        EXPECT_EQ(result->ok, std::string(pin) == "8642") << pin;
        EXPECT_EQ(result->pin, result->ok ? std::optional<std::string>(pin) : std::nullopt);
        settle();
    }
    EXPECT_EQ(wallet.snackBars(), QStringList{"Invalid PIN"});
    // One line for each of the two sensitive actions. The failed attempt of the unlock screen
    // begins with other words, "auth unlock failed", and is not counted here.
    EXPECT_EQ(debug.countStartingWith("Biometric / device auth error: DeviceAuthException(NoHardware): "), 2u);
    EXPECT_TRUE(wallet.auth->reasons.empty()) << "the scripted authenticator was never asked";
}

// ---- On the real store file ----

TEST(OnTheStoreFile, AFirstRunKeepsEverythingInTheFileAndTheNextStartFindsIt) {
    // Every other test of the core runs on a fake store; this one on the store file itself
    // (sealed with a key held in memory in place of the keyring's).
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "ZUVO" / "store.dat";
    const auto protector = std::make_shared<platform::store::MemoryProtector>(std::array<uint8_t, 32>{9});
    {
        // The block stands for one run of the program. The store is declared before the harness
        // that points to it, so the wallet is taken down first and the file can afterwards be
        // opened anew.
        platform::store::SecureStoreFile fileStore(file, protector);
        runTask(fileStore.write("has_seen_splash", std::string("true")));
        WalletHarness wallet;
        wallet.storeOverride = &fileStore;
        wallet.start();
        auto* setup = wallet.waitFor<PinSetupScreen>();
        ASSERT_NE(setup, nullptr);
        typeInto(findField(setup, "PIN"), "1590");
        typeInto(findField(setup, "Confirm PIN"), "1590");
        click(findButton(setup, "Create PIN"));
        auto* add = wallet.waitFor<AddAccountScreen>();
        ASSERT_NE(add, nullptr);
        typeInto(findField(add, "Account Name"), "Savings");
        click(findButton(add, "Create Account"));
        ASSERT_NE(wallet.waitFor<StubHomeScreen>(), nullptr);
        settle();
    }
    // Needs the same protector as before, since the records were sealed with its key. Nothing held
    // in memory by the first store is carried over, so what is read now was really in the file.
    platform::store::SecureStoreFile reopened(file, protector);
    const auto records = runTask(reopened.readMany({"pin_salt", "pin_verifier", "accounts_list", "active_account_id"}));
    for (const auto& record : records) EXPECT_TRUE(record.has_value());
    // The results come in the order of the keys asked for: 2 is the account list and 3 the active
    // account's id. That id is also the end of the key under which the account's phrase is kept.
    const std::string id = records[3].value_or("");
    EXPECT_NE(records[2].value_or("").find("\"name\":\"Savings\""), std::string::npos) << records[2].value_or("");
    EXPECT_TRUE(runTask(reopened.read("acc_mnemonic_" + id)).has_value()) << "the account's phrase record";

    // The next start reads it all from the file: locked, the account active, the PIN working.
    WalletHarness next;
    next.storeOverride = &reopened;
    // A device that refuses leaves the PIN as the one way in, so reaching home proves that the
    // stored PIN records work.
    next.auth->defaultAnswer = Answer::refused;
    next.start();
    auto* unlock = next.waitFor<PinUnlockScreen>();
    ASSERT_NE(unlock, nullptr);
    ASSERT_TRUE(next.app().scope().get<AccountManager>().activeAccount().has_value());
    EXPECT_EQ(next.app().scope().get<AccountManager>().activeAccount()->name, "Savings");
    typeInto(findField(unlock, "PIN"), "1590");
    click(findButton(unlock, "Unlock"));
    ASSERT_NE(next.waitFor<StubHomeScreen>(), nullptr);
}

// ---- Where typing goes ----

/// Whether the keyboard focus is in `field` (its line edit), in the active window.
bool typingGoesInto(QLineEdit* field) {
    // A missing field counts as a failure. The wait is needed because the focus may be set a few
    // turns of the event loop after the screen appears.
    return field != nullptr && spinUntil([&] { return QApplication::focusWidget() == field; });
}

/// A sensitive action started on a page of its own, and how it ended.
struct SensitiveAction {
    // Declared before `task`, so the task is destroyed first. The coroutine writes through a
    // reference to this member, so the object has to stay where it is, neither moved nor copied,
    // until a result has come.
    std::optional<AuthResult> result;
    std::optional<QCoro::Task<>> task;
};

/// From `unlock` (PIN "2468", a device that refuses): unlocks with the PIN, then starts a
/// sensitive action on a new page; gives the PIN prompt it opens, or null.
QDialog* unlockAndOpenThePrompt(WalletHarness& wallet, PinUnlockScreen* unlock, SensitiveAction& action) {
    QLineEdit* field = findField(unlock, "PIN");
    // The field may still hold text from an earlier step, such as the "ab12" typed by the mask
    // test, which would spoil the PIN.
    field->clear();
    typeInto(field, "2468");
    click(findButton(unlock, "Unlock"));
    // Without home there is nothing to push the page onto; the null sends the caller to its own
    // check.
    if (wallet.waitFor<StubHomeScreen>() == nullptr) return nullptr;
    auto* caller = new StubHomeScreen;
    wallet.navigator().push(caller);
    settle();
    action.task.emplace([](platform::ui::Screen* screen, std::optional<AuthResult>& out) -> QCoro::Task<> {
        out = co_await authenticateWalletForSensitiveAction(screen, "Authenticate to view seed phrase");
    }(caller, action.result));
    QDialog* prompt = nullptr;
    spinUntil([&] { return (prompt = openDialog()) != nullptr; });
    return prompt;
}

TEST(FocusOnOpen, EveryScreenAndDialogThatAsksForTextOpensWithItsFirstFieldFocused) {
    {
        // First run: PIN set-up, then the first account.
        WalletHarness wallet;
        wallet.store.put("has_seen_splash", "true");
        wallet.start();
        // QApplication reports a focus widget only while one of its windows is active, so without
        // this the focus checks would fail however well the screens behave.
        QApplication::setActiveWindow(&wallet.app());
        auto* setup = wallet.waitFor<PinSetupScreen>();
        ASSERT_NE(setup, nullptr);
        EXPECT_TRUE(typingGoesInto(findField(setup, "PIN"))) << "PIN set-up";
        typeInto(findField(setup, "PIN"), "2468");
        typeInto(findField(setup, "Confirm PIN"), "2468");
        click(findButton(setup, "Create PIN"));
        auto* add = wallet.waitFor<AddAccountScreen>();
        ASSERT_NE(add, nullptr);
        EXPECT_TRUE(typingGoesInto(findField(add, "Account Name"))) << "Create Account";
    }
    {
        // A later run: the unlock screen, then the PIN prompt of a sensitive action.
        WalletHarness wallet;
        wallet.auth->defaultAnswer = Answer::refused;
        wallet.storeWithPin("2468");
        wallet.start();
        QApplication::setActiveWindow(&wallet.app());
        auto* unlock = wallet.waitFor<PinUnlockScreen>();
        ASSERT_NE(unlock, nullptr);
        EXPECT_TRUE(typingGoesInto(findField(unlock, "PIN"))) << "Unlock";
        SensitiveAction action;
        QDialog* prompt = unlockAndOpenThePrompt(wallet, unlock, action);
        ASSERT_NE(prompt, nullptr);
        EXPECT_TRUE(typingGoesInto(findField(prompt, "PIN"))) << "Enter PIN";
        // Ends the waiting coroutine while `action` and the wallet still exist. The check below
        // makes sure that it has finished before the block takes both away.
        click(findButton(prompt, "Cancel"));
        ASSERT_TRUE(spinUntil([&] { return action.result.has_value(); }));
    }
}

TEST(PinMask, EveryPinFieldShowsOneBulletPerCharacter) {
    // What a person sees of a typed PIN, on each screen and in the prompt alike: "•" (U+2022).
    const auto expectBullets = [](QLineEdit* field, const char* where) {
        // A failed ASSERT returns from this lambda alone, and the test goes on with the next
        // field.
        ASSERT_NE(field, nullptr) << where;
        typeInto(field, "ab12");
        // displayText() is what the field paints, whereas text() would give the PIN itself. Four
        // typed characters must appear as four bullets, letters and digits alike.
        EXPECT_EQ(field->displayText(), QString(4, QChar(0x2022))) << where;
    };
    {
        WalletHarness wallet;
        wallet.store.put("has_seen_splash", "true");
        wallet.start();
        auto* setup = wallet.waitFor<PinSetupScreen>();
        ASSERT_NE(setup, nullptr);
        expectBullets(findField(setup, "PIN"), "PIN set-up, \"PIN\"");
        expectBullets(findField(setup, "Confirm PIN"), "PIN set-up, \"Confirm PIN\"");
    }
    WalletHarness wallet;
    wallet.auth->defaultAnswer = Answer::refused;
    wallet.storeWithPin("2468");
    wallet.start();
    auto* unlock = wallet.waitFor<PinUnlockScreen>();
    ASSERT_NE(unlock, nullptr);
    expectBullets(findField(unlock, "PIN"), "Unlock");
    SensitiveAction action;
    QDialog* prompt = unlockAndOpenThePrompt(wallet, unlock, action);
    ASSERT_NE(prompt, nullptr);
    expectBullets(findField(prompt, "PIN"), "Enter PIN");
    click(findButton(prompt, "Cancel"));
    ASSERT_TRUE(spinUntil([&] { return action.result.has_value(); }));
}

// ---- Background auto-lock ----

/// A clock whose monotonic time moves in microseconds; `asleep` is time the computer spent
/// suspended, which only the boot time counts.
class StepClock final : public platform::async::Clock {
public:
    std::chrono::steady_clock::time_point monotonicNow() const override { return now; }
    std::chrono::system_clock::time_point utcNow() const override { return {}; }
    // A step of `now` moves both times, while a step of `asleep` moves this one alone. That lets a
    // test tell which of the two the auto-lock reads.
    std::chrono::nanoseconds sinceBoot() const override { return now.time_since_epoch() + asleep; }
    // Drops the function and never runs it, so anything that waits for a delay on this clock does
    // not happen. A test that uses it has to store the splash flag or a PIN first.
    platform::async::TimerHandle callAfter(Duration, std::function<void()>) override { return {}; }
    std::chrono::steady_clock::time_point now{};
    std::chrono::nanoseconds asleep{};
};

class AutoLockTest : public ::testing::Test {
protected:
    // Set before any test starts the wallet. The clock is declared ahead of the harness and so
    // outlives it.
    void SetUp() override { wallet.clockOverride = &clock; }

    /// A wallet at home (unlocked, a PIN set) with a dialog open over a pushed page.
    void openUnlockedWithDialog() {
        wallet.storeWithPin("9753");
        wallet.auth->defaultAnswer = Answer::verified;
        wallet.start();
        ASSERT_NE(wallet.waitFor<StubHomeScreen>(), nullptr);
        settle();
        auto* page = new StubHomeScreen;
        nav().push(page);
        // The dialog is a child of the pushed page and should go when the lock removes that page's
        // route.
        dialog = new QDialog(page);
        dialog->open();
        settle();
    }
    ZuvoWalletApp* app() { return &wallet.app(); }
    platform::ui::Navigator& nav() { return wallet.navigator(); }
    KeyStore& keys() { return wallet.app().scope().get<KeyStore>(); }

    StepClock clock;
    WalletHarness wallet;
    // Becomes null by itself when the dialog is deleted, so it can still be asked after the lock
    // has removed the page.
    QPointer<QDialog> dialog;
};

TEST_F(AutoLockTest, MoreThanSixtySecondsAwayLocksAndLeavesOnlyTheUnlockScreen) {
    openUnlockedWithDialog();
    ASSERT_EQ(nav().depth(), 2);
    // The limit has to be passed, not just reached: 60,000,000 µs is exactly 60 s and keeps the
    // wallet unlocked. The 1 s absence after it shows that each one is measured from its own
    // beginning.
    for (auto away : {std::chrono::microseconds(60'000'000), std::chrono::microseconds(1'000'000)}) {
        app()->didChangeAppLifecycleState(AppLifecycleState::inactive);
        clock.now += away;
        app()->didChangeAppLifecycleState(AppLifecycleState::resumed);
        EXPECT_TRUE(keys().isUnlocked()) << "60 s exactly, or a short absence, does not lock";
        EXPECT_EQ(nav().depth(), 2);
    }
    // Three notices with no time between them, as when a window loses the focus and is then
    // hidden. They make up one absence.
    for (auto state : {AppLifecycleState::paused, AppLifecycleState::hidden, AppLifecycleState::inactive}) {
        app()->didChangeAppLifecycleState(state);
    }
    // One microsecond over 60 s, the smallest step past the limit that this clock takes.
    clock.now += std::chrono::microseconds(60'000'001);
    // Has to change before the wallet resumes: the unlock screen asks the device by itself, and
    // the yes used so far would open home again at once.
    wallet.auth->defaultAnswer = Answer::refused;
    app()->didChangeAppLifecycleState(AppLifecycleState::resumed);
    // Checked with no settle() in between. The keys must be locked and the routes replaced by the
    // time the call returns, so that home is not shown for a moment to whoever comes back.
    EXPECT_FALSE(keys().isUnlocked());
    ASSERT_EQ(nav().depth(), 1);
    EXPECT_NE(qobject_cast<PinUnlockScreen*>(nav().top()), nullptr);
    EXPECT_FALSE(nav().canPop()) << "back cannot reach home";
    // The routes change at once, but deleting the page with its dialog may take a turn of the
    // event loop.
    settle();
    EXPECT_FALSE(dialog) << "the open dialog went with its route";
    saveScreenshot(app(), "core_unlock_after_auto_lock");

    // Unlocking again replaces the lone route by home.
    auto* unlock = qobject_cast<PinUnlockScreen*>(nav().top());
    typeInto(findField(unlock, "PIN"), "9753");
    click(findButton(unlock, "Unlock"));
    ASSERT_TRUE(spinUntil([&] { return qobject_cast<StubHomeScreen*>(nav().top()) != nullptr; }));
    EXPECT_EQ(nav().depth(), 1);
}

TEST_F(AutoLockTest, QtsApplicationStateDrivesTheLockAndTimeAsleepCounts) {
    openUnlockedWithDialog();
    for (auto away : {Qt::ApplicationInactive, Qt::ApplicationHidden, Qt::ApplicationSuspended}) {
        SCOPED_TRACE(static_cast<int>(away));
        // A short absence first: it must be timed from this state's own notification, not from
        // an earlier absence hours ago.
        Q_EMIT qGuiApp->applicationStateChanged(away);
        EXPECT_TRUE(keys().isUnlocked()) << "going away does not lock";
        clock.now += std::chrono::seconds(5);
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        EXPECT_TRUE(keys().isUnlocked()) << "5 s away does not lock";

        Q_EMIT qGuiApp->applicationStateChanged(away);
        // Monotonic time moves by 5 s, far below the limit, but the time since boot moves by 5 +
        // 10,800 = 10,805 s. Locking here shows that the time asleep is counted.
        clock.now += std::chrono::seconds(5);
        clock.asleep += std::chrono::hours(3);  // the lid was shut meanwhile
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        EXPECT_FALSE(keys().isUnlocked());
        EXPECT_NE(qobject_cast<PinUnlockScreen*>(nav().top()), nullptr);
        // Unlocks straight through the KeyStore, so that the next state in the loop starts from an
        // unlocked wallet again.
        ASSERT_TRUE(runTask(keys().unlockWithPin("9753")));
    }
}

TEST_F(AutoLockTest, NothingHappensWithoutAnEarlierAbsenceADetachOrWhenThereIsNothingToLock) {
    openUnlockedWithDialog();
    // An hour passes with no notice of going away before it, so the resume has no starting point
    // to measure from.
    clock.now += std::chrono::hours(1);
    app()->didChangeAppLifecycleState(AppLifecycleState::resumed);
    app()->didChangeAppLifecycleState(AppLifecycleState::detached);
    clock.now += std::chrono::hours(1);
    app()->didChangeAppLifecycleState(AppLifecycleState::resumed);
    EXPECT_TRUE(keys().isUnlocked()) << "no paused, inactive or hidden came first; detached sets nothing";
    EXPECT_EQ(nav().depth(), 2);
}

// Each absence is measured once: an "active" notice after a short absence ends it, so a later
// "active" without going away in between does not reach back to it.
TEST_F(AutoLockTest, ASecondResumeWithoutAnAbsenceBetweenDoesNotLock) {
    openUnlockedWithDialog();
    app()->didChangeAppLifecycleState(AppLifecycleState::hidden);
    clock.now += std::chrono::seconds(5);
    app()->didChangeAppLifecycleState(AppLifecycleState::resumed);
    // Counted from the earlier notice this would be 5 + 120 = 125 s and would lock, so the first
    // resume must have cleared the starting point.
    clock.now += std::chrono::minutes(2);
    app()->didChangeAppLifecycleState(AppLifecycleState::resumed);
    EXPECT_TRUE(keys().isUnlocked());
    EXPECT_EQ(nav().depth(), 2);
}

TEST_F(AutoLockTest, NoPinOrAlreadyLockedNeitherLocksNorChangesRoutes) {
    // No PIN: the set-up screen stays.
    wallet.store.put("has_seen_splash", "true");
    wallet.start();
    ASSERT_NE(wallet.waitFor<PinSetupScreen>(), nullptr);
    app()->didChangeAppLifecycleState(AppLifecycleState::hidden);
    clock.now += std::chrono::minutes(5);
    app()->didChangeAppLifecycleState(AppLifecycleState::resumed);
    settle();
    EXPECT_NE(wallet.shown<PinSetupScreen>(), nullptr);
    EXPECT_EQ(nav().depth(), 1);
    EXPECT_EQ(qobject_cast<PinUnlockScreen*>(nav().top()), nullptr);

    // Unlocked without a PIN: still nothing to lock.
    keys().forceUnlock();
    settle();
    app()->didChangeAppLifecycleState(AppLifecycleState::paused);
    clock.now += std::chrono::minutes(5);
    app()->didChangeAppLifecycleState(AppLifecycleState::resumed);
    settle();
    EXPECT_TRUE(keys().isUnlocked());
    EXPECT_EQ(nav().depth(), 1);
    EXPECT_EQ(qobject_cast<PinUnlockScreen*>(nav().top()), nullptr);
}

TEST_F(AutoLockTest, AnAlreadyLockedWalletStaysAsItIs) {
    wallet.storeWithPin("9753");
    wallet.auth->defaultAnswer = Answer::refused;
    wallet.start();
    auto* unlock = wallet.waitFor<PinUnlockScreen>();
    ASSERT_NE(unlock, nullptr);
    // Kept as a pointer because a type check could not tell this route from a second unlock
    // screen. Replacing it would lose any text already typed and ask the device again.
    platform::ui::Screen* route = nav().top();
    app()->didChangeAppLifecycleState(AppLifecycleState::paused);
    clock.now += std::chrono::minutes(5);
    app()->didChangeAppLifecycleState(AppLifecycleState::resumed);
    settle();
    EXPECT_EQ(nav().top(), route) << "the gate's route stays";
    EXPECT_EQ(wallet.shown<PinUnlockScreen>(), unlock);
}

TEST(AutoLockOnTheSystemClock, TimeAwayIsMeasuredInRealTime) {
    // The real clock, with a short limit in place of 60 s: a short absence keeps the wallet
    // unlocked, one past the limit locks it. The short one stays far enough below the limit
    // that a busy machine, slow to wake the test, does not carry it past.
    WalletHarness wallet;
    wallet.clockOverride = &platform::async::systemClock();
    wallet.adjustSettings = [](platform::settings::Settings& s) { s.autoLockAfter = 2s; };
    wallet.storeWithPin("9753");
    wallet.auth->defaultAnswer = Answer::verified;
    wallet.start();
    ASSERT_NE(wallet.waitFor<StubHomeScreen>(), nullptr);
    KeyStore& keys = wallet.app().scope().get<KeyStore>();

    wallet.app().didChangeAppLifecycleState(AppLifecycleState::hidden);
    // Leaves about 1.9 s to spare below the limit of 2 s.
    std::this_thread::sleep_for(100ms);
    wallet.app().didChangeAppLifecycleState(AppLifecycleState::resumed);
    EXPECT_TRUE(keys.isUnlocked()) << "100 ms away";

    wallet.app().didChangeAppLifecycleState(AppLifecycleState::hidden);
    // sleep_for lasts at least as long as asked, so a slow machine can only move this absence
    // further past the limit.
    std::this_thread::sleep_for(2100ms);
    wallet.app().didChangeAppLifecycleState(AppLifecycleState::resumed);
    EXPECT_FALSE(keys.isUnlocked()) << "2.1 s away, past the limit";
    EXPECT_NE(qobject_cast<PinUnlockScreen*>(wallet.navigator().top()), nullptr);
}

// At the keyboard: the PIN screens' buttons rest while the check runs and keep the focus, so
// that a failed set-up or a wrong PIN leaves it where the next try starts.
TEST(PinKeyboardTest, AFailedSetUpAndAWrongPinLeaveTheFocusOnTheirButtons) {
    {
        WalletHarness wallet;
        auto* setup = openSetup(wallet);
        ASSERT_NE(setup, nullptr);
        ASSERT_TRUE(activate(&wallet.app()));
        ASSERT_TRUE(spinUntil([&] { return focusedWidget() == findField(setup, "PIN"); })) << describeWidget(focusedWidget());
        wallet.store.failWritesOf("pin_verifier");
        typeKeys("2468");
        pressKey(Qt::Key_Tab);
        typeKeys("2468");
        auto* create = findButton(setup, "Create PIN");
        ASSERT_TRUE(tabTo(create)) << describeWidget(focusedWidget());
        pressKey(Qt::Key_Space);
        // Waits for the message and for the button to be enabled again, so that the focus is
        // looked at after the attempt is over and not while it runs.
        ASSERT_TRUE(spinUntil([&] { return !wallet.snackBars().isEmpty() && create->isEnabled(); }));
        EXPECT_TRUE(wallet.lastSnackBar().startsWith("Failed to setup PIN: ")) << wallet.lastSnackBar().toStdString();
        settle();
        // Qt moves the focus on from a widget that gets disabled, so a screen that simply disabled
        // its button would fail here.
        EXPECT_EQ(focusedWidget(), create) << describeWidget(focusedWidget());
    }
    {
        WalletHarness wallet;
        wallet.auth->defaultAnswer = Answer::refused;
        wallet.storeWithPin("1357");
        wallet.start();
        auto* unlock = wallet.waitFor<PinUnlockScreen>();
        ASSERT_NE(unlock, nullptr);
        ASSERT_TRUE(activate(&wallet.app()));
        // Waits for the device request as well as the focus, so that typing starts only after the
        // screen has asked the device.
        ASSERT_TRUE(spinUntil([&] { return focusedWidget() == findField(unlock, "PIN") && wallet.auth->reasons.size() == 1; }))
            << describeWidget(focusedWidget());
        typeKeys("0000");
        auto* button = findButton(unlock, "Unlock");
        ASSERT_TRUE(tabTo(button)) << describeWidget(focusedWidget());
        pressKey(Qt::Key_Space);
        ASSERT_TRUE(spinUntil([&] { return wallet.lastSnackBar() == "Invalid PIN" && button->isEnabled(); }));
        settle();
        EXPECT_EQ(focusedWidget(), button) << describeWidget(focusedWidget());
        // Enter presses it too: the right PIN opens home.
        ASSERT_TRUE(tabTo(findField(unlock, "PIN"))) << describeWidget(focusedWidget());
        // Ctrl+A selects the wrong PIN still in the field, so the keys typed next replace it;
        // otherwise the field would hold "00001357".
        QTest::keyClick(focusedWidget(), Qt::Key_A, Qt::ControlModifier);
        typeKeys("1357");
        ASSERT_TRUE(tabTo(button)) << describeWidget(focusedWidget());
        pressKey(Qt::Key_Enter);
        ASSERT_NE(wallet.waitFor<StubHomeScreen>(), nullptr);
    }
}

} // namespace
} // namespace zuvo::core
