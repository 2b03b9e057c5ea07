// The home page against the test node: start, connection failures, stale reads after an account
// switch, and the way back from Send.
#include "screens_rig.h"

#include "platform/ui/navigator.h"
#include "platform/ui/scaffold.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zuvo::screens {
namespace {

using namespace std::chrono_literals;
using namespace zuvo::testing;
using testing::LogCapture;
using testing::ScreensRig;

/// Home with two accounts: the test account "1" (active, 1.5 ZUVO) and "2", "Savings", holding
/// 2.25 ZUVO; started and showing the first balance.
void startWithTwoAccounts(ScreensRig& rig) {
    setFreeBalance(rig.node, testRecipientAddress(), oneZuvo() * 9 / 4);
    rig.addTestAccount();
    rig.addAccount("2", "Savings", testRecipientAddress(), kTestRecipientPhrase);
    rig.startAndWaitForBalance();
}

/// Whether a picture of the connection row holds a pixel of exactly this colour (the icon and the
/// body of the bold text are drawn in the state's colour).
bool rowIsDrawnIn(ScreensRig& rig, const QColor& colour) {
    QWidget* row = rig.home() ? rig.home()->findChild<QLabel*>("connectionState") : nullptr;
    if (!row) return false;
    const QImage picture = row->parentWidget()->grab().toImage();
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixelColor(x, y).rgb() == colour.rgb()) return true;
        }
    }
    return false;
}

/// Every text the balance line was painted with, in order: what a person could have seen.
class PaintedTexts final : public QObject {
public:
    explicit PaintedTexts(QLabel* label) : _label(label) { label->installEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _label && event->type() == QEvent::Paint) {
            if (texts.isEmpty() || texts.last() != _label->text()) texts << _label->text();
        }
        return false;
    }

private:
    QLabel* _label;
};

TEST(HomeScreen, TheConnectionRowShowsEachStateInItsOwnWordsAndColour) {
    const QColor grey(0x9e, 0x9e, 0x9e), orange(0xfb, 0x8c, 0x00), green(0x43, 0xa0, 0x47), red(0xe5, 0x39, 0x35);
    const auto drawnOnlyIn = [&](ScreensRig& rig, const QColor& colour) {
        for (const QColor& other : {grey, orange, green, red}) {
            if (rowIsDrawnIn(rig, other) != (other == colour)) return false;
        }
        return true;
    };
    ScreensRig rig;
    FakeClock nodeClock;
    rig.node.setClock(&nodeClock);
    // The readiness answer is held at the node: the attempt runs.
    rig.node.script("system_chain", NodeScript::delayed(1s), 1);
    rig.addTestAccount();
    rig.start();
    ASSERT_TRUE(spinUntil([&] { return rig.node.count("system_chain") == 1u; }));
    settle(20);
    EXPECT_EQ(rig.connectionRow(), "Connecting...");
    EXPECT_TRUE(drawnOnlyIn(rig, orange)) << "while the attempt runs";

    nodeClock.advance(1s);
    ASSERT_TRUE(spinUntil([&] { return rig.connectionRow() == "Connected to ZUVO node."; }));
    EXPECT_TRUE(drawnOnlyIn(rig, green));

    // Once the start's reads have ended, nothing connects again by itself.
    ASSERT_TRUE(spinUntil([&] { return rig.balanceText() == "Balance: 1.5 ZUVO" && rig.button("Refresh balance")->isEnabled(); }));
    settle(20);
    runTask(rig.connection().disconnect());
    ASSERT_TRUE(spinUntil([&] { return rig.connectionRow() == "Disconnected."; }));
    EXPECT_TRUE(drawnOnlyIn(rig, grey));

    rig.node.script("system_chain", NodeScript::reply("zuvo"));
    click(rig.button("Refresh balance"));
    ASSERT_TRUE(spinUntil([&] { return rig.connectionRow().startsWith("Connection error: "); }));
    EXPECT_TRUE(drawnOnlyIn(rig, red));
    saveScreenshot(&rig.window(), "home_connection_error");
}

TEST(HomeScreen, StartConnectsOnceAndShowsTheBalance) {
    LogCapture log;
    ScreensRig rig;
    rig.addTestAccount();
    rig.startAndWaitForBalance();

    EXPECT_EQ(rig.connectionRow(), "Connected to ZUVO node.");
    EXPECT_EQ(rig.clientsMade, 1);
    // The start flow and the first build both read the balance; they share the one attempt.
    EXPECT_EQ(rig.node.count("state_getStorage"), 2u);
    EXPECT_TRUE(log.anyContains("ZUVO WS endpoint at runtime: " + QString::fromStdString(rig.node.url())));
    EXPECT_TRUE(log.anyContains("Connected to chain: ZUVO"));
    EXPECT_TRUE(rig.snackBars().isEmpty());
    EXPECT_TRUE(hasLabel(&rig.window(), "Main"));
    EXPECT_TRUE(hasLabel(&rig.window(), QString::fromStdString(testAccountAddress())));
    // The app bar's actions: Send Funds, Staking, the operations screen, then Refresh balance.
    ASSERT_NE(rig.button("Staking"), nullptr);
    ASSERT_NE(rig.button("NELK NFTs and SecurityBudget rewards"), nullptr);
    EXPECT_LT(rig.button("Send Funds")->x(), rig.button("Staking")->x());
    EXPECT_LT(rig.button("Staking")->x(), rig.button("NELK NFTs and SecurityBudget rewards")->x());
    EXPECT_LT(rig.button("NELK NFTs and SecurityBudget rewards")->x(), rig.button("Refresh balance")->x());

    click(rig.button("Copy address"));
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), testAccountAddress());
    EXPECT_EQ(rig.snackBars().last(), "Address copied to clipboard");

    saveScreenshot(&rig.window(), "home");
}

TEST(HomeScreen, ANodeOfAnotherChainShowsTheErrorRowAndRefreshSaysNotConnected) {
    ScreensRig rig;
    rig.node.script("system_chain", NodeScript::reply("zuvo"));
    rig.addTestAccount();
    rig.start();

    ASSERT_TRUE(spinUntil([&] { return rig.connectionRow().startsWith("Connection error"); }));
    EXPECT_EQ(rig.connectionRow(), "Connection error: Bad state: ZUVO RPC readiness check failed.");
    EXPECT_EQ(rig.balanceText(), "Balance: 0 ZUVO");
    EXPECT_EQ(rig.node.count("state_getStorage"), 0u);
    ASSERT_TRUE(rig.waitForSnackBar("Not connected to ZUVO node"));  // the first build's read

    const int shownBefore = rig.snackBars().count("Not connected to ZUVO node");
    click(rig.button("Refresh balance"));
    ASSERT_TRUE(spinUntil([&] { return rig.snackBars().count("Not connected to ZUVO node") == shownBefore + 1; }));
    // The refresh's own check may still be settling the row; it must end on the error, not stay connecting.
    ASSERT_TRUE(spinUntil([&] {
        return rig.connectionRow() == "Connection error: Bad state: ZUVO RPC readiness check failed.";
    }));
    EXPECT_EQ(rig.node.count("state_getStorage"), 0u);
}

TEST(HomeScreen, BalanceReadErrorsAreShownWithTheirTexts) {
    ScreensRig rig;
    rig.addTestAccount();
    rig.startAndWaitForBalance();

    rig.node.script("state_getStorage", NodeScript::error(-32000, "Unknown block"), 1);
    click(rig.button("Refresh balance"));
    ASSERT_TRUE(spinUntil([&] { return rig.snackBars().size() == 1; }));
    EXPECT_TRUE(rig.snackBars().front().startsWith("Error fetching balance: ")) << rig.snackBars().front().toStdString();
    EXPECT_TRUE(rig.snackBars().front().contains("Unknown block"));
    // The loading flag is cleared: the button works again, the last balance stays.
    EXPECT_TRUE(spinUntil([&] { return rig.button("Refresh balance")->isEnabled(); }));
    EXPECT_EQ(rig.balanceText(), "Balance: 1.5 ZUVO");
}

TEST(HomeScreen, ASlowReadForTheOldAccountNeverShowsAfterASwitch) {
    ScreensRig rig;
    startWithTwoAccounts(rig);

    // A's next read is held at the node until its own clock moves.
    FakeClock nodeClock;
    rig.node.setClock(&nodeClock);
    rig.node.script("state_getStorage", NodeScript::delayed(1s), 1);
    click(rig.button("Refresh balance"));
    ASSERT_TRUE(spinUntil([&] { return rig.node.count("state_getStorage") == 3u; }));
    EXPECT_FALSE(rig.button("Refresh balance")->isEnabled());

    runTask(rig.accounts().setActive("2"));
    ASSERT_TRUE(spinUntil([&] { return rig.balanceText() == "Balance: 2.25 ZUVO"; }));
    EXPECT_TRUE(hasLabel(&rig.window(), "Savings"));

    ASSERT_TRUE(spinUntil([&] { return rig.button("Refresh balance")->isEnabled(); }));

    // A's answer goes out now; a later read on the same socket is answered after it, so once
    // that one has ended A's answer has been handled: dropped, the flag left to its owner.
    PaintedTexts painted(rig.home()->findChild<QLabel*>("balance"));
    nodeClock.advance(1s);
    click(rig.button("Refresh balance"));
    ASSERT_TRUE(spinUntil([&] { return rig.node.count("state_getStorage") == 5u && rig.button("Refresh balance")->isEnabled(); }));
    EXPECT_EQ(rig.balanceText(), "Balance: 2.25 ZUVO");
    EXPECT_TRUE(rig.snackBars().isEmpty());
    // Never A's balance under B, not even for one frame; and nothing made B's balance read again.
    settle(50);
    EXPECT_FALSE(painted.texts.contains("Balance: 1.5 ZUVO")) << painted.texts.join(" | ").toStdString();
    EXPECT_EQ(rig.node.count("state_getStorage"), 5u);
}

TEST(HomeScreen, AnOlderReadEndingWhileTheNewerOneRunsLeavesTheLoadingFlagToTheNewerOne) {
    ScreensRig rig;
    startWithTwoAccounts(rig);

    // A's refresh is answered after 1 s on the node's clock, B's read after the switch after 2 s.
    FakeClock nodeClock;
    rig.node.setClock(&nodeClock);
    rig.node.script("state_getStorage", NodeScript::delayed(1s), 1);
    rig.node.script("state_getStorage", NodeScript::delayed(2s), 1);
    click(rig.button("Refresh balance"));
    ASSERT_TRUE(spinUntil([&] { return rig.node.count("state_getStorage") == 3u; }));
    runTask(rig.accounts().setActive("2"));
    ASSERT_TRUE(spinUntil([&] { return rig.node.count("state_getStorage") == 4u; }));

    nodeClock.advance(1s);
    settle(200);
    EXPECT_FALSE(rig.button("Refresh balance")->isEnabled()) << "B's read still runs";
    EXPECT_EQ(rig.balanceText(), "Balance: 0 ZUVO");

    nodeClock.advance(1s);
    ASSERT_TRUE(spinUntil([&] { return rig.balanceText() == "Balance: 2.25 ZUVO"; }));
    EXPECT_TRUE(spinUntil([&] { return rig.button("Refresh balance")->isEnabled(); }));
    EXPECT_TRUE(rig.snackBars().isEmpty());
}

TEST(HomeScreen, AfterASwitchThePreviousAccountsBalanceIsNeverShown) {
    ScreensRig rig;
    startWithTwoAccounts(rig);

    // B's read is held at the node: A's balance is not shown meanwhile.
    FakeClock nodeClock;
    rig.node.setClock(&nodeClock);
    rig.node.script("state_getStorage", NodeScript::delayed(1s), 1);
    const size_t reads = rig.node.count("state_getStorage");
    runTask(rig.accounts().setActive("2"));
    ASSERT_TRUE(spinUntil([&] { return rig.node.count("state_getStorage") == reads + 1; }));
    ASSERT_TRUE(spinUntil([&] { return hasLabel(&rig.window(), "Savings"); }));
    EXPECT_EQ(rig.balanceText(), "Balance: 0 ZUVO") << "while B's read runs";
    nodeClock.advance(1s);
    ASSERT_TRUE(spinUntil([&] { return rig.balanceText() == "Balance: 2.25 ZUVO"; }));

    // Back to A, whose read fails: B's balance is not left standing.
    rig.node.script("state_getStorage", NodeScript::error(-32000, "Unknown block"), 1);
    runTask(rig.accounts().setActive("1"));
    ASSERT_TRUE(spinUntil([&] { return !rig.snackBars().isEmpty(); }));
    EXPECT_TRUE(rig.snackBars().last().startsWith("Error fetching balance: ")) << rig.snackBars().last().toStdString();
    ASSERT_TRUE(spinUntil([&] { return rig.button("Refresh balance")->isEnabled(); }));
    settle(20);
    EXPECT_TRUE(hasLabel(&rig.window(), "Main"));
    EXPECT_EQ(rig.balanceText(), "Balance: 0 ZUVO") << "after A's read failed";
}

TEST(HomeScreen, AfterATransferABalanceThatDoesNotMoveIsPolledTenTimesTwoSecondsApart) {
    ScreensRig rig;
    rig.addTestAccount();
    rig.startAndWaitForBalance();
    ASSERT_NE(rig.openSend(), nullptr);
    rig.fillSend(QString::fromStdString(testRecipientAddress()), "0.25");
    click(rig.button("Send"));
    QDialog* dialog = testing::waitForDialog("Transfer submitted");
    ASSERT_NE(dialog, nullptr);
    // The transfer has not reached the chain's state yet: the balance stays where it was, and
    // the first poll's read fails, which the poll says nothing about.
    setFreeBalance(rig.node, testAccountAddress(), oneZuvo() * 3 / 2);
    rig.node.script("state_getStorage", NodeScript::error(-32000, "Unknown block"), 1);
    click(findButton(dialog, "OK"));
    ASSERT_TRUE(spinUntil([&] { return rig.window().navigator().depth() == 1; }));
    settle(20);
    const size_t readsBefore = rig.node.count("state_getStorage");
    for (int step = 1; step <= 10; ++step) {
        SCOPED_TRACE(step);
        rig.clock.advance(1'999ms);
        settle(20);
        EXPECT_EQ(rig.node.count("state_getStorage"), readsBefore + static_cast<size_t>(step) - 1);
        rig.clock.advance(1ms);
        ASSERT_TRUE(spinUntil([&] { return rig.node.count("state_getStorage") == readsBefore + static_cast<size_t>(step); }));
        if (step < 10) {
            ASSERT_TRUE(spinUntil([&] { return rig.button("Refresh balance")->isEnabled(); }));
            settle(20);
            EXPECT_FALSE(rig.snackBars().contains("Transfer processed. Balance refreshed."));
        }
    }
    ASSERT_TRUE(rig.waitForSnackBar("Transfer processed. Balance refreshed."));
    EXPECT_EQ(rig.balanceText(), "Balance: 1.5 ZUVO");
    EXPECT_EQ(rig.snackBars(), QStringList{"Transfer processed. Balance refreshed."}) << "the polls are silent";
    rig.clock.advance(10s);
    settle(20);
    EXPECT_EQ(rig.node.count("state_getStorage"), readsBefore + 10) << "the poll ends after its tenth read";
}

TEST(HomeScreen, ABalanceThatIsGoneDuringThePollEndsIt) {
    ScreensRig rig;
    startWithTwoAccounts(rig);
    ASSERT_NE(rig.openSend(), nullptr);
    rig.fillSend(QString::fromStdString(testRecipientAddress()), "0.25");
    click(rig.button("Send"));
    QDialog* dialog = testing::waitForDialog("Transfer submitted");
    ASSERT_NE(dialog, nullptr);
    click(findButton(dialog, "OK"));
    ASSERT_TRUE(spinUntil([&] { return rig.window().navigator().depth() == 1; }));
    settle(20);

    // Another account becomes active and none of its reads succeeds: no balance is shown.
    rig.node.script("state_getStorage", NodeScript::error(-32000, "Unknown block"));
    const size_t reads = rig.node.count("state_getStorage");
    runTask(rig.accounts().setActive("2"));
    ASSERT_TRUE(spinUntil([&] { return rig.node.count("state_getStorage") == reads + 1; }));
    ASSERT_TRUE(spinUntil([&] { return rig.button("Refresh balance")->isEnabled(); }));
    EXPECT_EQ(rig.balanceText(), "Balance: 0 ZUVO");

    // The poll's first step finds no balance where there was one: that counts as a change.
    rig.clock.advance(2s);
    ASSERT_TRUE(rig.waitForSnackBar("Transfer processed. Balance refreshed."));
    EXPECT_EQ(rig.node.count("state_getStorage"), reads + 2);
    rig.clock.advance(30s);
    settle(20);
    EXPECT_EQ(rig.node.count("state_getStorage"), reads + 2) << "the poll ended after its first step";
}

TEST(HomeScreen, LeavingSendOrStakingByTheBackButtonStartsNoPoll) {
    for (const QString action : {"Send Funds", "Staking"}) {
        SCOPED_TRACE(action.toStdString());
        ScreensRig rig;
        rig.addTestAccount();
        rig.startAndWaitForBalance();
        platform::ui::Screen* opened = action == "Staking" ? static_cast<platform::ui::Screen*>(rig.openStaking())
                                                           : rig.openSend();
        ASSERT_NE(opened, nullptr);
        settle(20);

        click(opened->findChild<platform::ui::AppBar*>()->backButton());
        ASSERT_TRUE(spinUntil([&] { return rig.window().navigator().depth() == 1; }));
        rig.waitUntilAtRest();
        const size_t reads = rig.node.count("state_getStorage");
        rig.clock.advance(30s);
        settle(20);
        EXPECT_EQ(rig.node.count("state_getStorage"), reads);
        EXPECT_TRUE(rig.snackBars().isEmpty());
    }
}

} // namespace
} // namespace zuvo::screens
