/*
 * Drives the whole wallet window along three paths: a first run, a later run unlocked by PIN, and
 * adding an account from the list. The fixture swaps in the real home screen and a chain provider
 * aimed at a loopback node; stored PINs, accounts and device answers are set before the app
 * starts, because they decide which screen comes first. From there the tests type and click
 * through widgets they look up, let the event loop settle, and judge the outcome by the
 * navigator's stack and the labels on screen. A created account leaves a pending phrase, which
 * home offers by opening Accounts on top of itself.
 */
#include "chain/zuvo_wallet_provider.h"
#include "core/main/account_manager.h"
#include "core/main/accounts_screen.h"
#include "core/account_qr_dialog/account_qr_dialog.h"
#include "core/main/add_account_screen.h"
#include "core/main/key_store.h"
#include "core/main/pin_screens.h"
#include "core/main/zuvo_wallet_app.h"
#include "platform/settings/settings.h"
#include "platform/ui/navigator.h"
#include "screens/wallet_home_screen.h"

#include "screens_rig.h"
#include "support/dev_node/funded_chain.h"
#include "support/node/test_node.h"
#include "support/wallet/wallet_harness.h"

#include <QApplication>
#include <QClipboard>

#include <gtest/gtest.h>

namespace zuvo::screens {
namespace {

using namespace std::chrono_literals;
using namespace zuvo::testing;
using Answer = FakeDeviceAuthScript::Answer;
using core::AccountManager;
using core::AccountsScreen;
using testing::LogCapture;

/// The wallet with the real home screen and the node connection made at its first lookup.
class RoadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Home connects after its first frame: a loopback node that serves the wallet's runtime.
        serveWalletRuntime(node);
        wallet.makeHome = [] { return new WalletHomeScreen; };
        // Nothing connects here. The inner lambda runs at the first lookup of the provider, which
        // is why the first-run test can assert that none is made during PIN set-up and that one
        // exists once home is built. The node's URL is also read only then.
        wallet.registerConnection = [this](platform::ui::AppScope& scope) {
            scope.provideLazy<chain::ZuvoWalletProvider>([this] {
                auto settings = platform::settings::builtIn();
                // Only the endpoint differs from the built-in settings, so the loopback node has
                // to satisfy the rest of them as they stand.
                settings.nodeEndpoint = node.url();
                return std::make_unique<chain::ZuvoWalletProvider>(settings);
            });
        };
    }
    AccountManager& accounts() { return wallet.app().scope().get<AccountManager>(); }
    platform::ui::Navigator& nav() { return wallet.navigator(); }
    template <class T>
    T* topAs() {
        // The cast gives null when another kind of screen is on top, so callers use the result
        // both to reach a screen and to check which one is in front.
        return qobject_cast<T*>(nav().top());
    }

    // Declared before the wallet and so destroyed after it: the provider and the lambda that reads
    // node.url() belong to the wallet's side and must not outlast the node.
    TestNode node;
    WalletHarness wallet;
};

TEST_F(RoadsTest, FirstRunFromTheSplashToTheOneTimePhraseWithoutLoggingSecrets) {
    // Capturing starts before the app does, so the search for secrets at the end covers start-up
    // too.
    LogCapture log;
    const QString pin = "73915";
    wallet.start();

    // The splash for three seconds, then PIN set-up under the gate.
    ASSERT_NE(wallet.waitFor<core::FirstRunSplashScreen>(), nullptr);
    saveScreenshot(&wallet.app(), "road_1_splash");
    // Time is moved on the harness clock, so the splash runs out without a real three-second wait.
    wallet.clock.advance(3'000ms);
    auto* setup = wallet.waitFor<core::PinSetupScreen>();
    ASSERT_NE(setup, nullptr);
    saveScreenshot(&wallet.app(), "road_2_pin_setup");
    EXPECT_FALSE(wallet.app().scope().isMade<chain::ZuvoWalletProvider>());

    typeInto(findField(setup, "PIN"), pin);
    typeInto(findField(setup, "Confirm PIN"), pin);
    click(findButton(setup, "Create PIN"));

    // Add account replaces the splash route.
    auto* add = wallet.waitFor<core::AddAccountScreen>();
    ASSERT_NE(add, nullptr);
    settle();
    EXPECT_EQ(nav().depth(), 1);
    EXPECT_EQ(topAs<core::AddAccountScreen>(), add);
    typeInto(findField(add, "Account Name"), "Main");
    saveScreenshot(&wallet.app(), "road_3_add_account");
    click(findButton(add, "Create Account"));

    // Home replaces it, then opens Accounts once for the new phrase.
    ASSERT_TRUE(spinUntil([&] { return topAs<AccountsScreen>() != nullptr; }));
    settle();
    ASSERT_EQ(nav().depth(), 2);
    EXPECT_NE(qobject_cast<WalletHomeScreen*>(nav().routes()[0]), nullptr);
    EXPECT_TRUE(wallet.app().scope().isMade<chain::ZuvoWalletProvider>()) << "made by the first home build";
    const auto active = accounts().activeAccount();
    ASSERT_TRUE(active);
    EXPECT_EQ(active->name, "Main");
    // The app makes up the phrase itself, so the test has to fetch it from the account manager.
    // The copy kept here is what the label, clipboard and log checks below compare with.
    const auto phrase = accounts().getPendingRevealMnemonic(active->id);
    ASSERT_TRUE(phrase);
    const QString phraseText = QString::fromStdString(*phrase);
    EXPECT_TRUE(hasLabel(&wallet.app(), phraseText));
    saveScreenshot(&wallet.app(), "road_4_accounts_with_phrase");

    auto* copy = findButton(nav().top(), "Copy seed phrase");
    click(copy);
    EXPECT_EQ(QApplication::clipboard()->text(), phraseText);
    // Copying also takes the phrase off the screen. The event loop must run before the labels are
    // searched, or the old one could still be found.
    settle();
    EXPECT_FALSE(hasLabel(&wallet.app(), phraseText));
    EXPECT_EQ(wallet.lastSnackBar(), "Mnemonic copied for \"Main\". Keep it safe!");

    // Back home: the account card with its QR button.
    click(findButton(nav().top(), "Back"));
    settle();
    auto* home = topAs<WalletHomeScreen>();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(nav().depth(), 1);
    auto* qr = home->findChild<core::AccountQrButton*>();
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->iconSize(), QSize(18, 18));
    EXPECT_EQ(qr->address().toStdString(), active->address);
    EXPECT_TRUE(hasLabel(home, QString::fromStdString(active->address)));
    saveScreenshot(&wallet.app(), "road_5_home");
    // Gives home another chance to open Accounts again before the check, so that a second offer of
    // the phrase would show up here.
    settle();
    EXPECT_EQ(topAs<WalletHomeScreen>(), home) << "the phrase is offered only once";

    // Nothing secret was written to the log on the way.
    const QStringList words = phraseText.split(' ');
    // The opening three words are searched for on their own as well, so a log line that holds only
    // the start of the phrase is still caught.
    const QString firstWords = words.mid(0, 3).join(' ');
    for (const QString& line : log.lines()) {
        EXPECT_FALSE(line.contains(phraseText)) << line.toStdString();
        EXPECT_FALSE(line.contains(firstWords)) << line.toStdString();
        EXPECT_FALSE(line.contains(pin)) << line.toStdString();
    }
}

TEST_F(RoadsTest, ALaterRunWithTheDeviceRefusedUnlocksWithThePin) {
    wallet.storeWithPin("4826");
    {
        // A separate manager on the same store plays the part of an earlier run. It is gone before
        // the app starts, so the wallet must load the account from the store, and the test later
        // expects no pending phrase to have come with it.
        core::AccountManager seed(wallet.store);
        runTask(seed.loadAccounts());
        runTask(seed.addAccount("Main", std::nullopt));
    }
    wallet.auth->defaultAnswer = Answer::refused;
    wallet.start();
    auto* unlock = wallet.waitFor<core::PinUnlockScreen>();
    ASSERT_NE(unlock, nullptr);
    // Waits until the device has been asked once before the PIN is typed. The scripted refusal
    // then comes first, and the PIN is a true fallback that does not race the prompt.
    ASSERT_TRUE(spinUntil([&] { return wallet.auth->reasons.size() == 1; }));
    settle();
    saveScreenshot(&wallet.app(), "road_later_unlock");
    typeInto(findField(unlock, "PIN"), "4826");
    click(findButton(unlock, "Unlock"));
    auto* home = wallet.waitFor<WalletHomeScreen>();
    ASSERT_NE(home, nullptr);
    settle();
    EXPECT_EQ(nav().depth(), 1);
    EXPECT_EQ(topAs<WalletHomeScreen>(), home);
    EXPECT_TRUE(hasLabel(home, "Main"));
    EXPECT_EQ(wallet.shown<AccountsScreen>(), nullptr) << "no phrase waits on a later run";

    // "Accounts" opens the list.
    click(findButton(home, "Accounts"));
    settle();
    EXPECT_NE(topAs<AccountsScreen>(), nullptr);
}

TEST_F(RoadsTest, AddingFromAccountsLeadsToANewHomeThatShowsTheNewPhrase) {
    wallet.storeWithPin("4826");
    // A verified answer from the device gets past the stored PIN, so this test reaches home
    // without typing it.
    wallet.auth->defaultAnswer = Answer::verified;
    wallet.start();
    ASSERT_NE(wallet.waitFor<WalletHomeScreen>(), nullptr);
    settle();
    click(findButton(nav().top(), "Accounts"));
    settle();
    ASSERT_NE(topAs<AccountsScreen>(), nullptr);
    click(findButton(nav().top(), "Add Account"));
    settle();
    auto* add = topAs<core::AddAccountScreen>();
    ASSERT_NE(add, nullptr);
    typeInto(findField(add, "Account Name"), "Second");
    click(findButton(add, "Create Account"));
    // home, accounts, home, then the new home pushes Accounts for the phrase.
    ASSERT_TRUE(spinUntil([&] { return nav().depth() == 4; }));
    settle();
    const auto routes = nav().routes();
    EXPECT_NE(qobject_cast<WalletHomeScreen*>(routes[0]), nullptr);
    EXPECT_NE(qobject_cast<AccountsScreen*>(routes[1]), nullptr);
    EXPECT_NE(qobject_cast<WalletHomeScreen*>(routes[2]), nullptr);
    EXPECT_NE(qobject_cast<AccountsScreen*>(routes[3]), nullptr);
    const auto phrase = accounts().getPendingRevealMnemonic(accounts().activeAccount()->id);
    ASSERT_TRUE(phrase);
    // Only the top Accounts screen is searched. The older one at index 1 is still on the stack,
    // and a search of the whole window could not tell which of them shows the phrase.
    EXPECT_TRUE(hasLabel(routes[3], QString::fromStdString(*phrase)));
}

} // namespace
} // namespace zuvo::screens
