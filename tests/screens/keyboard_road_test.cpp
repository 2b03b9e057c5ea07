// The screens at the keyboard alone, against the test node: only Tab, Space, Enter, Escape and
// typed text, always sent where the keyboard focus is. A button that rests while its action runs
// keeps the focus for itself, a PIN prompt says what it approves, and Enter presses a button.
#include "nelk_operations_rig.h"
#include "screens_rig.h"

#include "platform/ui/navigator.h"
#include "platform/ui/scaffold.h"
#include "platform/ui/widgets.h"
#include "support/dev_node/staking_chain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace zuvo::screens {
namespace {

using namespace zuvo::testing;
using namespace testing;

// Both texts are compared whole, with the prompt's label and with the reasons the device check
// recorded, so a changed word or space in the app's wording fails these tests.
const std::string kSendReason = "Authenticate to send ZUVO";
const std::string kFeeReason = "Authenticate to estimate fee for this transfer";

QString recipient() {
    return QString::fromStdString(testRecipientAddress());
}

/// The rig with the test account, a PIN and a device that refuses, so that every action asks
/// for the PIN; Home shown with its balance, its window active.
class KeyboardTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp() keeps the test body from running. That matters for the last step:
    // keys go to the widget with the focus, so in a window that isn't active the tests would type
    // at nothing.
    void SetUp() override {
        rig.addTestAccount();
        rig.refuseAuthentication();
        rig.startAndWaitForBalance();
        ASSERT_TRUE(activate(&rig.window()));
    }

    /// From Home, Tab to "Send Funds" and Space: the Send screen with its recipient focused.
    void openSendAtTheKeyboard() {
        // ASSERT_ macros need a function that returns void, and they end this helper alone, not
        // the test that called it.
        ASSERT_TRUE(tabTo(rig.button("Send Funds"))) << describeWidget(focusedWidget());
        pressKey(Qt::Key_Space);
        // rig.send() can be null until the screen exists, so the null check has to come first in
        // the condition.
        ASSERT_TRUE(spinUntil([&] { return rig.send() != nullptr && rig.send()->isVisible(); }));
        // A visible screen isn't enough to go on: text typed before the focus reaches the
        // recipient field would land in another widget.
        ASSERT_TRUE(spinUntil([&] { return focusedWidget() == findField(&rig.window(), SendScreen::kRecipientLabel); }))
            << describeWidget(focusedWidget());
    }

    /// Types the recipient and the amount, Tab by Tab, and ends on "Estimate Fee".
    void fillSendAtTheKeyboard(const QString& to, const QString& amount) {
        // The text goes to whatever has the focus, so this must directly follow
        // openSendAtTheKeyboard(), which ends on the recipient field.
        typeKeys(to);
        pressKey(Qt::Key_Tab);  // the scan button
        pressKey(Qt::Key_Tab);
        // Checked before typing: if a stop were added to or taken from the Tab order, the amount
        // would go into the wrong control and the test would fail later for a less obvious reason.
        ASSERT_EQ(focusedWidget(), findField(&rig.window(), SendScreen::kAmountLabel)) << describeWidget(focusedWidget());
        typeKeys(amount);
        pressKey(Qt::Key_Tab);
        ASSERT_EQ(focusedWidget(), rig.button("Estimate Fee")) << describeWidget(focusedWidget());
    }

    /// Waits until neither Send action runs.
    bool sendIdle() {
        // The buttons are looked up again at each poll, and a missing one counts as not idle. Both
        // must be enabled, whichever action was started. A wait that runs out gives false, so
        // callers wrap this in ASSERT_TRUE.
        return spinUntil([&] {
            auto* fee = rig.button("Estimate Fee");
            auto* send = rig.button("Send");
            return fee && send && fee->isEnabled() && send->isEnabled();
        });
    }

    // GoogleTest builds a new fixture for each test, so request counts, recorded reasons and snack
    // bars don't carry over from one test to the next.
    ScreensRig rig;
};

TEST_F(KeyboardTest, EstimateFeeTwiceAtTheKeyboardEstimatesTwiceAndNeverAsksToSend) {
    openSendAtTheKeyboard();
    fillSendAtTheKeyboard(recipient(), "0.25");
    // Kept for the whole test: the focus checks after each estimate compare against this same
    // widget, so a button rebuilt in between would fail them.
    QAbstractButton* estimate = rig.button("Estimate Fee");

    pressKey(Qt::Key_Space);
    // answerPinAtTheKeyboard() gives back the reason shown by the prompt it answered, which lets
    // one line both approve and check the wording.
    EXPECT_EQ(answerPinAtTheKeyboard(kPin), QString::fromStdString(kFeeReason));
    // With 18 decimals this is 1,000,000 base units: 1,000,000 / 10^18 = 0.000000000001.
    ASSERT_TRUE(rig.waitForLabel("Estimated Fee: 0.000000000001 ZUVO"));
    ASSERT_TRUE(sendIdle());
    settle();
    // Read after the buttons are enabled again and settle() has run, so that a focus moved late,
    // once the action has ended, is noticed too.
    EXPECT_EQ(focusedWidget(), estimate) << describeWidget(focusedWidget());
    EXPECT_TRUE(estimate->hasFocus());
    saveScreenshot(&rig.window(), "send_after_estimate");

    // "Estimate again": the same button, the same reason, and no transfer.
    const size_t queries = rig.node.count("payment_queryInfo");
    pressKey(Qt::Key_Space);
    QDialog* prompt = waitForDialog("Enter PIN");
    ASSERT_NE(prompt, nullptr);
    // Taken before the PIN is answered, because the answer closes the prompt.
    saveScreenshot(prompt, "pin_prompt_estimate_fee");
    EXPECT_EQ(answerPinAtTheKeyboard(kPin), QString::fromStdString(kFeeReason));
    // The label from the first estimate says the same as the second would, so it can't tell that a
    // new one ran. The node's request count can: it must rise above the value noted before Space.
    ASSERT_TRUE(spinUntil([&] { return rig.node.count("payment_queryInfo") > queries; }));
    ASSERT_TRUE(sendIdle());
    settle();
    EXPECT_EQ(focusedWidget(), estimate) << describeWidget(focusedWidget());
    // The whole list is compared, so a third request, or one with the reason for sending, fails
    // here even if nothing reached the node.
    EXPECT_EQ(rig.auth->reasons, (std::vector<std::string>{kFeeReason, kFeeReason}));
    EXPECT_TRUE(rig.node.submittedExtrinsics().empty());
    EXPECT_EQ(rig.send()->findChildren<QDialog*>().size(), 0);
}

TEST_F(KeyboardTest, SendsPinPromptNamesTheTransferAndEnterPressesTheFocusedButton) {
    openSendAtTheKeyboard();
    fillSendAtTheKeyboard(recipient(), "0.25");
    // Filling the form ended on "Estimate Fee", and "Send" is the next stop.
    pressKey(Qt::Key_Tab);
    ASSERT_EQ(focusedWidget(), rig.button("Send")) << describeWidget(focusedWidget());

    // Enter presses the focused button, as Space does.
    pressKey(Qt::Key_Return);
    QDialog* prompt = waitForDialog("Enter PIN");
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(promptReason(prompt), QString::fromStdString(kSendReason));
    EXPECT_EQ(prompt->windowTitle(), "Enter PIN");
    EXPECT_NE(findButton(prompt, "Cancel"), nullptr);
    EXPECT_NE(findButton(prompt, "OK"), nullptr);
    saveScreenshot(prompt, "pin_prompt_send");

    // Escape cancels: nothing is sent and the focus is back on "Send".
    pressKey(Qt::Key_Escape);
    // While the prompt is open the focus belongs to it, so where the focus went back to can be
    // read once the prompt is gone and giveActivationBack() has run.
    ASSERT_TRUE(spinUntil([&] { return openDialog() == nullptr; }));
    giveActivationBack();
    EXPECT_EQ(focusedWidget(), rig.button("Send")) << describeWidget(focusedWidget());
    EXPECT_TRUE(rig.node.submittedExtrinsics().empty());
}

TEST_F(KeyboardTest, AFailedSendOrEstimateLeavesTheFocusOnItsButton) {
    openSendAtTheKeyboard();
    fillSendAtTheKeyboard(recipient(), "0.1");
    // A node of another currency fails the runtime check of both actions after the PIN.
    rig.node.properties = platform::json::Map{{"ss58Format", 42}, {"tokenDecimals", 18}, {"tokenSymbol", "DOT"}};

    // Both actions run on the form filled once above: the first starts where the filling left the
    // focus, the second is reached from there by Tab. The node's properties change after Home has
    // its balance and the Send screen is open, so neither of those steps is affected.
    for (const QString& action : {QString("Estimate Fee"), QString("Send")}) {
        SCOPED_TRACE(action.toStdString());
        QAbstractButton* button = rig.button(action);
        ASSERT_TRUE(tabTo(button)) << describeWidget(focusedWidget());
        // Both actions fail with the same opening words, so the last message alone could be the
        // one from the round before. Requiring more messages than were there before the key press
        // ties it to this round.
        const auto shown = rig.snackBars().size();
        pressKey(Qt::Key_Space);
        answerPinAtTheKeyboard(kPin);
        ASSERT_TRUE(spinUntil([&] { return rig.snackBars().size() > shown; }));
        EXPECT_TRUE(rig.snackBars().last().contains("ZUVO NELK compatibility check failed: "))
            << rig.snackBars().last().toStdString();
        ASSERT_TRUE(sendIdle());
        settle();
        EXPECT_EQ(focusedWidget(), button) << describeWidget(focusedWidget());
    }
    // Covers the round with "Send" as well: the PIN was given, but the failed check came before
    // anything was submitted.
    EXPECT_TRUE(rig.node.submittedExtrinsics().empty());
}

TEST_F(KeyboardTest, ASubmittedTransferHandsTheFocusToItsDialogsOk) {
    openSendAtTheKeyboard();
    fillSendAtTheKeyboard(recipient(), "0.25");
    pressKey(Qt::Key_Tab);
    pressKey(Qt::Key_Space);
    EXPECT_EQ(answerPinAtTheKeyboard(kPin), QString::fromStdString(kSendReason));
    QDialog* dialog = waitForDialog("Transfer submitted");
    ASSERT_NE(dialog, nullptr);
    // Waited for rather than checked once, since the dialog can be found before the focus has
    // reached its button.
    ASSERT_TRUE(spinUntil([&] { return focusedWidget() == findButton(dialog, "OK"); }))
        << describeWidget(focusedWidget());
    pressKey(Qt::Key_Return);
    // Depth 1 is Home alone and 2 is Home with one screen above it, so this shows that "OK" closed
    // the dialog and left the Send screen too.
    ASSERT_TRUE(spinUntil([&] { return rig.window().navigator().depth() == 1; }));
    // Counted after Enter on "OK", so a second submission set off by that key would show here.
    EXPECT_EQ(rig.node.submittedExtrinsics().size(), 1u);
    // Home again, on the control that opened Send.
    ASSERT_TRUE(spinUntil([&] { return focusedWidget() == rig.button("Send Funds"); }))
        << describeWidget(focusedWidget());
}

TEST_F(KeyboardTest, GoingBackPutsTheFocusOnTheControlThatOpenedTheScreen) {
    // Each round must end back on Home at depth 1, because the next opener is a button there.
    for (const QString opener : {"Send Funds", "Staking", "Accounts"}) {
        SCOPED_TRACE(opener.toStdString());
        ASSERT_TRUE(tabTo(rig.button(opener))) << describeWidget(focusedWidget());
        pressKey(Qt::Key_Space);
        ASSERT_TRUE(spinUntil([&] { return rig.window().navigator().depth() == 2; }));
        // Searched for under the top route, not the whole window, so that an app bar of the screen
        // beneath can't be picked up instead.
        auto* bar = rig.window().navigator().top()->findChild<platform::ui::AppBar*>();
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(tabTo(bar->backButton())) << describeWidget(focusedWidget());
        pressKey(Qt::Key_Space);
        ASSERT_TRUE(spinUntil([&] { return rig.window().navigator().depth() == 1; }));
        settle();
        EXPECT_EQ(focusedWidget(), rig.button(opener)) << describeWidget(focusedWidget());
    }
}

TEST_F(KeyboardTest, HomesRefreshEndsWithTheFocusOnItsButtonAfterAReadAndAFailedRead) {
    QAbstractButton* refresh = rig.button("Refresh balance");
    ASSERT_TRUE(tabTo(refresh)) << describeWidget(focusedWidget());
    // The read that works comes first, so the scripted error meets the second press and not the
    // first.
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failed read" : "read");
        if (fails) rig.node.script("state_getStorage", NodeScript::error(-32000, "Unknown block"), 1);
        const size_t reads = rig.node.count("state_getStorage");
        const auto shown = rig.snackBars().size();
        pressKey(Qt::Key_Space);
        // The button is still enabled at the moment of the key press, so waiting for isEnabled()
        // alone could pass before the read began. A higher request count shows that it did begin.
        ASSERT_TRUE(spinUntil([&] { return rig.node.count("state_getStorage") > reads && refresh->isEnabled(); }));
        settle();
        if (fails) {
            ASSERT_GT(rig.snackBars().size(), shown);
            EXPECT_TRUE(rig.snackBars().last().startsWith("Error fetching balance: ")) << rig.snackBars().last().toStdString();
        }
        EXPECT_EQ(focusedWidget(), refresh) << describeWidget(focusedWidget());
    }
}

TEST_F(KeyboardTest, EachStakingActionsPinPromptNamesItAndItsEndLeavesTheFocusOnItsButton) {
    const std::string me = testAccountAddress();
    // Validators and ledger are in place before the Staking screen opens, since opening it starts
    // reads of its own.
    setValidators(rig.node, testValidatorAddresses(2));
    setLedger(rig.node, me, makeLedger(me, oneZuvo()));
    // With every extrinsic refused, each action runs through its PIN and its submission and then
    // ends in a failure message on this same screen, where the focus can be checked.
    rig.node.setExtrinsicValidator(
        [](const platform::scale::Bytes&, const TestNode&) { return ExtrinsicVerdict::refuse("Inability to pay some fees"); });
    ASSERT_TRUE(tabTo(rig.button("Staking"))) << describeWidget(focusedWidget());
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return rig.staking() && rig.staking()->isVisible(); }));
    // The reads that opening starts must be over first: one still running would raise the storage
    // count used below and pass for the read asked for at the button.
    ASSERT_TRUE(spinUntil([&] {
        auto* status = rig.button("Refresh staking status");
        auto* reload = rig.button("Reload validators");
        return status && reload && status->isEnabled() && reload->isEnabled() &&
               focusedWidget() == findField(&rig.window(), StakingScreen::kBondAmountLabel);
    })) << describeWidget(focusedWidget());

    // The two reads at their buttons.
    for (const QString& read : {QString("Refresh staking status"), QString("Reload validators")}) {
        QAbstractButton* button = rig.button(read);
        ASSERT_TRUE(tabTo(button)) << describeWidget(focusedWidget());
        // The button rests from its first storage read to its last.
        const size_t reads = rig.node.count("state_getStorage");
        pressKey(Qt::Key_Space);
        ASSERT_TRUE(spinUntil([&] { return rig.node.count("state_getStorage") > reads && button->isEnabled(); }));
        settle();
        EXPECT_EQ(focusedWidget(), button) << read.toStdString() << ": " << describeWidget(focusedWidget());
    }

    // `reason` is matched whole, while `failure` is just the start of the message, as the node's
    // own words follow it.
    struct Row {
        const char* button;
        const char* amountField;
        std::string reason;
        QString failure;
    };
    const Row rows[] = {
        {"Bond & Nominate", StakingScreen::kBondAmountLabel, "Authenticate to bond and nominate", "Bond & Nominate failed: "},
        {"Unbond", StakingScreen::kUnbondAmountLabel, "Authenticate to unbond ZUVO", "Unbond failed: "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        ASSERT_TRUE(tabTo(findField(&rig.window(), row.amountField))) << describeWidget(focusedWidget());
        // Half a ZUVO is within the one ZUVO of the ledger planted above. The refused bond changes
        // nothing on the node, so "Unbond" meets that same ledger.
        typeKeys("0.5");
        QAbstractButton* button = rig.button(row.button);
        ASSERT_TRUE(tabTo(button)) << describeWidget(focusedWidget());
        const auto shown = rig.snackBars().size();
        pressKey(Qt::Key_Space);
        EXPECT_EQ(answerPinAtTheKeyboard(kPin), QString::fromStdString(row.reason));
        ASSERT_TRUE(spinUntil([&] { return rig.snackBars().size() > shown && button->isEnabled(); }));
        EXPECT_TRUE(rig.snackBars().last().startsWith(row.failure)) << rig.snackBars().last().toStdString();
        settle();
        EXPECT_EQ(focusedWidget(), button) << describeWidget(focusedWidget());
    }
}

/// The first stop of Tab on `screen` below its app bar (and its tabs).
QWidget* firstControl(const QWidget* screen) {
    const auto* bar = screen->findChild<platform::ui::AppBar*>();
    // Qt's focus chain is a ring through the whole window, so coming round to `screen` again ends
    // the search. If nothing fits, the result is null.
    for (QWidget* w = screen->nextInFocusChain(); w && w != screen; w = w->nextInFocusChain()) {
        // A widget with a focus proxy hands the focus on to another, so it would never be found
        // holding the focus itself and can't serve as a start.
        if (!screen->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy()) continue;
        if (w->isVisible() && w->isEnabled() && !(bar && bar->isAncestorOf(w))) return w;
    }
    return nullptr;
}

/// Full Tab cycles on the top route, forwards and backwards, from its back arrow (where it shows
/// one) and from its first control: each comes back where it started, and at every stop the
/// focused control is wholly in view (inside its column's view, clear of a floating foot) and
/// shows its ring.
void expectEveryStopInViewWithItsRing(const char* screen, platform::ui::Navigator& navigator) {
    SCOPED_TRACE(screen);
    QWidget* top = navigator.top();
    // firstControl() may give null here. It is stored all the same, and the loop's ASSERT_NE
    // reports it under the trace of its start before tabTo() uses it.
    std::vector<std::pair<const char*, QWidget*>> starts{{"from the first control", firstControl(top)}};
    if (auto* bar = top->findChild<platform::ui::AppBar*>(); bar && bar->backButton()->isVisible()) {
        starts.emplace_back("from the back arrow", bar->backButton());
    }
    for (const auto& [from, start] : starts) {
        // Two ways from each start: four cycles on a screen with a visible back arrow, two on one
        // without.
        for (const TabWay way : {TabWay::forwards, TabWay::backwards}) {
            SCOPED_TRACE(std::string(from) + (way == TabWay::forwards ? ", Tab" : ", Shift+Tab"));
            ASSERT_NE(start, nullptr);
            ASSERT_TRUE(tabTo(start)) << describeWidget(focusedWidget());
            const std::vector<FocusStop> stops = tabCycle(way);
            // With fewer than two stops Tab would have led nowhere, and the checks on view and
            // ring would say next to nothing.
            ASSERT_GE(stops.size(), 2u);
            // The upper bound tells a cycle that closed from one cut short: a list of 60 stops or
            // more is taken as Tab not having returned to its start.
            EXPECT_LT(stops.size(), 60u) << "the cycle never came back";
            expectInViewWithRings(stops);
        }
    }
}

TEST_F(KeyboardTest, EveryTabStopOfEveryScreenIsWhollyInViewAndShowsItsRingBothWays) {
    platform::ui::Navigator& navigator = rig.window().navigator();
    expectEveryStopInViewWithItsRing("Home", navigator);

    openSendAtTheKeyboard();
    expectEveryStopInViewWithItsRing("Send", navigator);
    // Each screen is left by its back arrow, and the wait for depth 1 comes before the next
    // tabTo(), whose target is a button on Home.
    ASSERT_TRUE(tabTo(rig.send()->findChild<platform::ui::AppBar*>()->backButton()));
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return navigator.depth() == 1; }));
    settle();

    setValidators(rig.node, testValidatorAddresses(2));
    ASSERT_TRUE(tabTo(rig.button("Staking"))) << describeWidget(focusedWidget());
    pressKey(Qt::Key_Space);
    // Qt's Tab passes over disabled widgets, so a cycle begun while the reads still rest these
    // buttons would miss them and pass without having checked them.
    ASSERT_TRUE(spinUntil([&] {
        return rig.staking() && rig.button("Reload validators") && rig.button("Reload validators")->isEnabled() &&
               rig.button("Refresh staking status")->isEnabled() &&
               focusedWidget() == findField(&rig.window(), StakingScreen::kBondAmountLabel);
    }));
    expectEveryStopInViewWithItsRing("Staking", navigator);
    ASSERT_TRUE(tabTo(rig.staking()->findChild<platform::ui::AppBar*>()->backButton()));
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return navigator.depth() == 1; }));
    settle();

    ASSERT_TRUE(tabTo(rig.button(kOperations))) << describeWidget(focusedWidget());
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return operations(rig) && focusedWidget() == field(rig, "Collection"); }))
        << describeWidget(focusedWidget());
    expectEveryStopInViewWithItsRing("operations, NFT read", navigator);
    // The screen opens on its NFT read tab, whose cycles have just run, so the loop takes the
    // other two.
    for (const char* tab : {"NFT actions", "Rewards"}) {
        ASSERT_TRUE(chooseTabAtTheKeyboard(rig, tab)) << describeWidget(focusedWidget());
        expectEveryStopInViewWithItsRing(tab, navigator);
    }
    ASSERT_TRUE(tabTo(operations(rig)->findChild<platform::ui::AppBar*>()->backButton()));
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return navigator.depth() == 1; }));
    settle();

    ASSERT_TRUE(tabTo(rig.button("Accounts"))) << describeWidget(focusedWidget());
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return rig.button("Add Account") != nullptr; }));
    settle();
    expectEveryStopInViewWithItsRing("Accounts", navigator);

    ASSERT_TRUE(tabTo(rig.button("Add Account"))) << describeWidget(focusedWidget());
    // Create Account opens on top of Accounts, and the test ends there, so no way back to Home is
    // needed.
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return focusedWidget() == findField(&rig.window(), "Account Name"); }))
        << describeWidget(focusedWidget());
    expectEveryStopInViewWithItsRing("Create Account", navigator);
    // With the import switch on, the phrase field joins the cycle.
    ASSERT_TRUE(tabTo(navigator.top()->findChild<platform::ui::ToggleSwitch*>()));
    pressKey(Qt::Key_Space);
    // Confirms that the switch did bring up the phrase field. Without it the cycles below would
    // repeat those of the plain form.
    ASSERT_NE(findTextArea(&rig.window(), "12/24-word mnemonic"), nullptr);
    expectEveryStopInViewWithItsRing("Create Account, importing", navigator);
}

} // namespace
} // namespace zuvo::screens
