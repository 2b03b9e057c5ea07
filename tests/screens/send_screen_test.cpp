// The Send screen against the test node: the gate's order and texts, the transfer the node
// accepts, the fee line, guard failures, the legacy phrase migration, double presses, and the
// phrase's copies wiped on every way out.
#include "freed_text_watch.h"
#include "screens_rig.h"

#include "core/main/base64.h"
#include "core/main/pin_crypto.h"
#include "platform/crypto/crypto.h"
#include "platform/hex/hex.h"
#include "platform/ui/navigator.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace zuvo::screens {
namespace {

using namespace std::chrono_literals;
using namespace zuvo::testing;
using namespace testing;
namespace json = platform::json;

// The rig's authenticator records the reason it is asked with, and the tests compare those records
// with these two texts. Because the texts differ, a record also shows which of the two actions
// asked.
const QString kSendReason = "Authenticate to send ZUVO";
const QString kFeeReason = "Authenticate to estimate fee for this transfer";

QString recipient() {
    return QString::fromStdString(testRecipientAddress());
}


/// Types the PIN into the open "Enter PIN" prompt and confirms it.
void answerPinPrompt(const QString& pin) {
    QDialog* prompt = waitForDialog("Enter PIN");
    // A failed ASSERT returns from this helper alone and the calling test runs on, so callers
    // check the outcome of the prompt themselves afterwards.
    ASSERT_NE(prompt, nullptr);
    typeInto(findField(prompt, "PIN"), pin);
    click(findButton(prompt, "OK"));
}

/// The legacy records of an older installation: the test account's phrase sealed under `pin`.
void putLegacyRecords(FakeSecureStore& store, const std::string& pin) {
    // Salt and nonce are fixed, so the records come out the same in every run. Twelve bytes is the
    // usual nonce length for AES-GCM.
    const platform::crypto::Bytes salt(16, 0x2a);
    const platform::crypto::Bytes nonce(12, 0x07);
    const core::PinKey key = runTask(core::PinCrypto::deriveKeyFromPin(pin, salt));
    // The white space around the phrase is deliberate: the migration test expects the bare phrase
    // in the account's own record, so opening these records has to trim it.
    const std::string phrase = std::string(" ") + kTestAccountPhrase + "\n";
    const auto sealed = platform::crypto::aes256GcmEncrypt(key.bytes(), nonce, platform::crypto::bytesOf(phrase));
    // The three records work together: the salt lets the key be derived again from the PIN, and
    // the nonce then opens the blob. The key itself is not stored, so without the PIN the phrase
    // stays sealed.
    store.put("pin_salt", core::base64Encode(salt));
    store.put("mnemonic_blob", core::base64Encode(sealed));
    store.put("mnemonic_nonce", core::base64Encode(nonce));
}


TEST(SendScreen, InvalidAmountsStopBeforeTheNodeAndAuthentication) {
    ScreensRig rig;
    rig.addTestAccount();
    rig.startAndWaitForBalance();
    ASSERT_NE(rig.openSend(), nullptr);
    // Connecting and reading the balance have already filled the request log; without clearing it
    // the check for no requests at the end could not hold.
    rig.node.clearLog();

    // The last is 2^128 base units: beyond what a transfer can carry.
    const QString amounts[] = {"0", "-1", "1.2.3", "abc", "", " ", "0.0000000000000000001",
                               "340282366920938463463.374607431768211456"};
    // The seventh amount has 19 decimals, one more than the 18 that base units allow: it would be
    // a tenth of one unit. Eight amounts with two actions make sixteen presses, each of which must
    // add its own message.
    for (const QString& amount : amounts) {
        for (const QString action : {"Send", "Estimate Fee"}) {
            // The same text is expected after every press, so the last message alone could be left
            // over from the press before. The count growing by exactly one ties it to this press.
            const auto shownBefore = rig.snackBars().size();
            rig.fillSend(recipient(), amount);
            click(rig.button(action));
            settle();
            ASSERT_EQ(rig.snackBars().size(), shownBefore + 1) << amount.toStdString();
            EXPECT_EQ(rig.snackBars().last(), "Invalid amount") << action.toStdString() << " " << amount.toStdString();
        }
    }
    // Nothing signals that a request was not made, so work still queued gets time to show itself
    // before the logs are checked for being empty.
    settle(20);
    EXPECT_TRUE(rig.node.requests().empty());
    EXPECT_TRUE(rig.auth->reasons.empty());
    EXPECT_TRUE(rig.button("Send")->isEnabled());
    EXPECT_TRUE(rig.button("Estimate Fee")->isEnabled());
}

TEST(SendScreen, TheNodeAcceptsTheTransferAndHomePollsUntilTheBalanceMoves) {
    LogCapture log;
    ScreensRig rig;
    rig.addTestAccount();
    rig.startAndWaitForBalance();
    ASSERT_NE(rig.openSend(), nullptr);
    // Both fields are padded with spaces, yet the transfer must reach the exact address with
    // exactly a quarter ZUVO.
    rig.fillSend(" " + recipient() + " ", " 0.25 ");

    click(rig.button("Estimate Fee"));
    ASSERT_TRUE(rig.waitForLabel("Estimated Fee: 0.000000000001 ZUVO"));
    // An estimate passes through authentication as well, once and under its own reason, although
    // it submits nothing.
    EXPECT_EQ(rig.auth->reasons, (std::vector<std::string>{kFeeReason.toStdString()}));
    EXPECT_TRUE(rig.node.submittedExtrinsics().empty());
    saveScreenshot(&rig.window(), "send");

    click(rig.button("Send"));
    QDialog* dialog = waitForDialog("Transfer submitted");
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(rig.node.submittedExtrinsics().size(), 1u);
    // The hash is computed here from the bytes the node received, so the dialog has to name this
    // very extrinsic and not merely show something shaped like a hash.
    const std::string hash = hashOf(rig.node.submittedExtrinsics().front());
    EXPECT_TRUE(hasLabel(dialog, QString::fromStdString(
                                     "Your transfer was submitted successfully.\nThe wallet will now refresh your "
                                     "balance automatically.\n\nTransaction hash:\n" + hash)))
        << labelTexts(dialog).join(" | ").toStdString();
    // The estimate's reason is still the first entry in the list, hence the look at the last one.
    EXPECT_EQ(rig.auth->reasons.back(), kSendReason.toStdString());
    // Busy until the dialog is closed; the form has started over.
    ASSERT_NE(rig.button("Sending..."), nullptr);
    EXPECT_FALSE(rig.button("Sending...")->isEnabled());
    EXPECT_TRUE(findField(&rig.window(), SendScreen::kRecipientLabel)->text().isEmpty());
    EXPECT_TRUE(findField(&rig.window(), SendScreen::kAmountLabel)->text().isEmpty());
    EXPECT_FALSE(hasLabel(&rig.window(), "Estimated Fee: 0.000000000001 ZUVO"));
    saveScreenshot(dialog, "send-submitted");

    // The node carried the transfer out at once; Home reads it at its first poll step.
    EXPECT_EQ(freeBalance(rig.node, testRecipientAddress()), oneZuvo() / 4);
    // Taken while the dialog is still open, so the difference checked below covers just what Home
    // reads after the dialog is closed.
    const size_t readsBefore = rig.node.count("state_getStorage");
    click(findButton(dialog, "OK"));
    ASSERT_TRUE(spinUntil([&] { return rig.window().navigator().depth() == 1; }));
    ASSERT_TRUE(rig.advanceUntil([&] { return rig.snackBars().contains("Transfer processed. Balance refreshed."); },
                                 1s, 25s));
    // The estimate matches what the node charges: 1.5 at the start, less 0.25 sent and
    // 0.000000000001 in fees, leaves 1.249999999999.
    EXPECT_EQ(rig.balanceText(), "Balance: 1.249999999999 ZUVO");
    // One read more means that polling stopped at the first balance that had moved; a poll that
    // ran on would raise the count further.
    EXPECT_EQ(rig.node.count("state_getStorage"), readsBefore + 1);
    EXPECT_TRUE(log.anyContains("SEND: Transaction submitted: " + QString::fromStdString(hash)));

    // Diagnostics carry addresses and hashes, never the phrase.
    EXPECT_FALSE(log.anyContains("abandon"));
}

TEST(SendScreen, TheFeeLineFollowsTheLastEstimate) {
    ScreensRig rig;
    rig.addTestAccount();
    rig.startAndWaitForBalance();
    ASSERT_NE(rig.openSend(), nullptr);
    rig.fillSend(recipient(), "1");

    // One answer of the node to the fee query, with what the screen must show for it. In this
    // table a step expects either a fee line or a snack bar, not both.
    struct Step {
        json::Value queryInfo;
        QString line;      // empty: no fee line
        QString snackBar;  // empty: none
    };
    // The fee arrives as a hex string, a JSON number and a decimal string, in units of 10^-18
    // ZUVO: 0x3e8 is 1000 units, or 0.000000000000001. The answer without a fee stands third on
    // purpose: it must remove a line already shown, and the last step must bring the line back.
    const Step steps[] = {
        {json::Map{{"partialFee", "0x3e8"}}, "Estimated Fee: 0.000000000000001 ZUVO", ""},
        {json::Map{{"partialFee", 125000000}}, "Estimated Fee: 0.000000000125 ZUVO", ""},
        {json::Map{{"weight", 1}}, "", "Fee estimation not available (node did not return partialFee)."},
        {json::Map{{"partialFee", "5000000000"}}, "Estimated Fee: 0.000000005 ZUVO", ""},
    };
    for (const Step& step : steps) {
        rig.node.queryInfo = step.queryInfo;
        const auto shownBefore = rig.snackBars().size();
        click(rig.button("Estimate Fee"));
        // The button is looked up by its label, which changes during a run, so the lookup can give
        // null. An enabled button does not prove the run is over either, since it stays enabled
        // while the gate runs; the wait therefore also asks for this step's own result.
        // Neighbouring steps expect different fee texts, so an old line cannot satisfy it.
        ASSERT_TRUE(spinUntil([&] { return rig.button("Estimate Fee") && rig.button("Estimate Fee")->isEnabled() &&
                                           (step.line.isEmpty() ? rig.snackBars().size() > shownBefore
                                                                : hasLabel(&rig.window(), step.line)); }));
        // Found by object name, not by text, because the label must also be found in the step
        // where it is hidden.
        auto* line = rig.send()->findChild<QLabel*>("estimatedFee");
        EXPECT_EQ(line->isVisible(), !step.line.isEmpty());
        if (!step.line.isEmpty()) {
            EXPECT_EQ(line->text(), step.line);
        }
        if (!step.snackBar.isEmpty()) {
            EXPECT_EQ(rig.snackBars().last(), step.snackBar);
        }
    }
    EXPECT_TRUE(rig.node.submittedExtrinsics().empty());
}

TEST(SendScreen, AGuardFailureIsShownAsSendFailedOrAsAnUnexpectedEstimateError) {
    ScreensRig rig;
    rig.addTestAccount();
    rig.startAndWaitForBalance();
    ASSERT_NE(rig.openSend(), nullptr);
    rig.fillSend(recipient(), "0.1");
    // A node of another currency.
    rig.node.properties = json::Map{{"ss58Format", 42}, {"tokenDecimals", 18}, {"tokenSymbol", "DOT"}};

    // The node's properties change only after the wallet has connected and read its balance. The
    // gate therefore still lets both actions through, and the compatibility check that runs later
    // is what stops them.
    const QString guard = "ZUVO NELK compatibility check failed: ";
    click(rig.button("Send"));
    ASSERT_TRUE(spinUntil([&] { return rig.snackBars().size() == 1; }));
    const QString sendText = rig.snackBars().last();
    // An ASSERT, because the comparison further down cuts the prefix off by its length and would
    // compare unrelated text if the prefix were another.
    ASSERT_TRUE(sendText.startsWith("Send failed: " + guard)) << sendText.toStdString();

    click(rig.button("Estimate Fee"));
    ASSERT_TRUE(spinUntil([&] { return rig.snackBars().size() == 2; }));
    const QString feeText = rig.snackBars().last();
    ASSERT_TRUE(feeText.startsWith("Unexpected fee estimation error: " + guard)) << feeText.toStdString();
    // The same failure of the same check behind both prefixes.
    EXPECT_EQ(sendText.mid(QString("Send failed: ").size()), feeText.mid(QString("Unexpected fee estimation error: ").size()));

    EXPECT_TRUE(rig.node.submittedExtrinsics().empty());
    // The check comes before the fee query, so a node of another currency is not even asked for a
    // fee.
    EXPECT_EQ(rig.node.count("payment_queryInfo"), 0u);
    // The fields keep what was typed; both buttons work again.
    EXPECT_EQ(findField(&rig.window(), SendScreen::kAmountLabel)->text(), "0.1");
    EXPECT_TRUE(rig.button("Send")->isEnabled());
    EXPECT_TRUE(rig.button("Estimate Fee")->isEnabled());
}

// One bad address ends in two ways: Send reports a failure with its reason, while the estimate
// falls back to the text also used when the node returns no partialFee. That text alone therefore
// does not tell which of the two happened.
TEST(SendScreen, AWrongRecipientFailsTheSendAndGivesNoFee) {
    ScreensRig rig;
    rig.addTestAccount();
    rig.startAndWaitForBalance();
    ASSERT_NE(rig.openSend(), nullptr);
    rig.fillSend("not-an-address", "0.1");

    click(rig.button("Send"));
    ASSERT_TRUE(spinUntil([&] { return rig.snackBars().size() == 1; }));
    EXPECT_TRUE(rig.snackBars().last().startsWith("Send failed: ")) << rig.snackBars().last().toStdString();
    click(rig.button("Estimate Fee"));
    ASSERT_TRUE(spinUntil([&] { return rig.snackBars().size() == 2; }));
    EXPECT_EQ(rig.snackBars().last(), "Fee estimation not available (node did not return partialFee).");
    EXPECT_TRUE(rig.node.submittedExtrinsics().empty());
}

TEST(SendScreen, ARefusalShowsTheNodesReason) {
    ScreensRig rig;
    rig.addTestAccount();
    rig.startAndWaitForBalance();
    // The validator decides in place of the node's usual check and refuses whatever is submitted.
    // It supplies just the reason; the wording around it and the code 1010 in the expected message
    // are added on the way to the snack bar.
    rig.node.setExtrinsicValidator([](const platform::scale::Bytes&, const TestNode&) {
        return ExtrinsicVerdict::refuse("Inability to pay some fees");
    });
    ASSERT_NE(rig.openSend(), nullptr);
    rig.fillSend(recipient(), "0.1");
    click(rig.button("Send"));
    ASSERT_TRUE(rig.waitForSnackBar(
        "Send failed: Exception: Invalid Transaction: Inability to pay some fees (code 1010)"))
        << rig.snackBars().join(" | ").toStdString();
}

TEST(SendScreen, TheGateStopsAtTheFirstFailingCheckWithItsText) {
    // A valid phrase that belongs to a different account, so it passes the BIP39 check and fails
    // only when its address is compared.
    const std::string other = kTestRecipientPhrase;
    // One state of the wallet and the text each action must show in it. A case without a phrase
    // gets the legacy records instead, so a missing phrase is not the same as an empty store.
    struct Case {
        const char* name;
        bool account = true;
        std::optional<std::string> phrase = std::string(kTestAccountPhrase);
        bool otherChain = false;
        bool refuse = false;  // device refused, PIN prompt cancelled
        QString send;         // empty: nothing is shown
        QString fee;
    };
    // The rows follow the order of the gate: account, connection, authentication, phrase present,
    // phrase valid, phrase matching the address. Each row passes the checks before its own, so
    // moving a check in the gate changes a text or the recorded reasons. A new check needs its row
    // at the matching place.
    const Case cases[] = {
        {"no account", false, std::nullopt, false, false, "No active account selected", "No active account selected"},
        {"another chain", true, std::string(kTestAccountPhrase), true, false, "Not connected to ZUVO node",
         "Not connected to ZUVO node"},
        {"refused", true, std::string(kTestAccountPhrase), false, true, "", ""},
        // Legacy records exist, but device authentication typed no PIN to open them.
        {"no phrase", true, std::nullopt, false, false,
         "No mnemonic stored for this account on this device.\nPlease remove and re-add this account (with its seed "
         "phrase) to enable sending.",
         "No mnemonic stored for this account on this device.\nPlease remove and re-add this account (with its seed "
         "phrase) to enable fee estimation and sending."},
        {"not a phrase", true, std::string("hello wallet world"), false, false,
         "Stored seed phrase for this account is not a valid BIP39 mnemonic.\nPlease remove this account and "
         "re-import it with the correct phrase.",
         "Stored seed phrase for this account is not a valid BIP39 mnemonic.\nPlease remove this account and "
         "re-import it with the correct phrase."},
        {"another account's phrase", true, other, false, false,
         "Stored mnemonic for this account does not match its address.\nPlease remove and re-add the account with the "
         "correct seed.",
         "Stored mnemonic for this account does not match its address.\nPlease remove and re-add the account with the "
         "correct seed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case, so that no message, stored record or scripted answer carries
        // over. The two actions of one case share it, which also shows that a stopped Send leaves
        // the estimate usable.
        ScreensRig rig;
        if (c.account) rig.addAccount("1", "Main", testAccountAddress(), c.phrase);
        if (!c.phrase) putLegacyRecords(rig.store, kPin);
        if (c.refuse) rig.refuseAuthentication();
        // Scripted before the start, because the wallet judges the chain while it connects. The
        // answer "zuvo" is not accepted as the ZUVO node.
        if (c.otherChain) rig.node.script("system_chain", NodeScript::reply("zuvo"));
        // Waits for the connection and not for a balance: without an account there is no balance
        // to read.
        rig.startAndWaitForConnection();
        ASSERT_NE(rig.openSend(), nullptr);
        rig.fillSend(recipient(), "0.5");

        for (const auto& [action, reason, expected] :
             {std::tuple{QString("Send"), kSendReason, c.send}, std::tuple{QString("Estimate Fee"), kFeeReason, c.fee}}) {
            // Cleared before each press, so the comparison below sees this action's reason alone
            // and also notices a second request.
            rig.auth->reasons.clear();
            const auto shownBefore = rig.snackBars().size();
            click(rig.button(action));
            // A refusal by the device does not end the action: the PIN prompt follows as a second
            // way in, and cancelling that is what ends it.
            if (c.refuse) {
                QDialog* prompt = waitForDialog("Enter PIN");
                ASSERT_NE(prompt, nullptr);
                click(findButton(prompt, "Cancel"));
            }
            if (expected.isEmpty()) {
                // Silence is the expected result here, so there is no message to wait for. The
                // wait is for the prompt to close, and then a little longer for a message that
                // should not come.
                ASSERT_TRUE(spinUntil([&] { return openDialog() == nullptr; }));
                settle(20);
                EXPECT_EQ(rig.snackBars().size(), shownBefore) << action.toStdString();
            } else {
                ASSERT_TRUE(spinUntil([&] { return rig.snackBars().size() > shownBefore; })) << action.toStdString();
                EXPECT_EQ(rig.snackBars().last(), expected) << action.toStdString();
            }
            // Authentication runs only after account, amount and connection passed.
            const bool authenticated = c.account && !c.otherChain;
            // The flag means that authentication was asked for, not that it was granted: in the
            // refused case the reason is recorded too.
            EXPECT_EQ(rig.auth->reasons, authenticated ? std::vector<std::string>{reason.toStdString()}
                                                       : std::vector<std::string>{});
            EXPECT_TRUE(rig.button(action)->isEnabled());
        }
        EXPECT_TRUE(rig.node.submittedExtrinsics().empty());
        EXPECT_EQ(rig.node.count("payment_queryInfo"), 0u);
        // Without a typed PIN the legacy records stay closed and nothing is migrated.
        if (!c.phrase) {
            // The name of the record ends in the account's id, "1". In the case without an account
            // it must be missing as well.
            EXPECT_FALSE(rig.store.peek("acc_mnemonic_1").has_value());
        }
    }
}

TEST(SendScreen, ATypedPinMigratesTheLegacyPhraseOnceAndTheTransferGoesOn) {
    LogCapture log;
    ScreensRig rig;
    // The account has no phrase of its own, so the legacy records put next are the only place the
    // phrase can come from.
    rig.addAccount("1", "Main", testAccountAddress(), std::nullopt);
    putLegacyRecords(rig.store, kPin);
    // Setting up a PIN needs a salt as well. Were the stored one replaced, the same PIN would give
    // another key and the legacy blob could no longer be opened, so the salt is compared before
    // and after.
    const auto salt = rig.store.peek("pin_salt");
    rig.setUpPin(kPin);
    ASSERT_EQ(rig.store.peek("pin_salt"), salt);  // the legacy record keeps its salt
    // Device authentication has to fail here: only a typed PIN can give the key of the legacy
    // records, and the prompt appears only after a refusal.
    rig.auth->defaultAnswer = Answer::refused;
    rig.startAndWaitForBalance();
    ASSERT_NE(rig.openSend(), nullptr);
    rig.fillSend(recipient(), "0.5");

    click(rig.button("Send"));
    answerPinPrompt(kPin);
    QDialog* dialog = waitForDialog("Transfer submitted");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(rig.node.submittedExtrinsics().size(), 1u);
    // The phrase was sealed with a space before it and a line break after it, and is stored
    // without them.
    EXPECT_EQ(rig.store.peek("acc_mnemonic_1"), std::optional<std::string>(kTestAccountPhrase));
    EXPECT_FALSE(rig.accounts().getPendingRevealMnemonic("1").has_value());
    EXPECT_TRUE(log.anyContains("SEND: no per-account mnemonic, trying legacy migration..."));
    click(findButton(dialog, "OK"));
    ASSERT_TRUE(spinUntil([&] { return rig.window().navigator().depth() == 1; }));

    // Neither the phrase nor the PIN reached the diagnostics.
    EXPECT_FALSE(log.anyContains("abandon"));
    EXPECT_FALSE(log.anyContains(kPin));
}

TEST(SendScreen, ASecondPressWhileARunIsInFlightIsIgnored) {
    ScreensRig rig;
    rig.addTestAccount();
    rig.startAndWaitForBalance();
    ASSERT_NE(rig.openSend(), nullptr);
    rig.fillSend(recipient(), "0.1");

    // Estimate Fee: the gate waits at device authentication; the second press finds it running.
    rig.auth->answers = {Answer::pending};
    click(rig.button("Estimate Fee"));
    // A pending answer means the gate has reached authentication and stands still there, which
    // gives the second press a run to collide with.
    ASSERT_TRUE(spinUntil([&] { return rig.auth->pending != nullptr; }));
    ASSERT_TRUE(rig.button("Estimate Fee")->isEnabled());  // the label changes only after the gate
    // The button is still enabled, so this press does reach the screen; what must stop it is the
    // screen's own knowledge of the run.
    click(rig.button("Estimate Fee"));
    settle(20);
    EXPECT_EQ(rig.auth->reasons.size(), 1u);
    rig.auth->pending->setValue(true);
    ASSERT_TRUE(rig.waitForLabel("Estimated Fee: 0.000000000001 ZUVO"));
    // A second run would send its fee query later than the first, so it gets time to appear before
    // the queries are counted.
    settle(20);
    EXPECT_EQ(rig.node.count("payment_queryInfo"), 1u);
    EXPECT_EQ(rig.auth->reasons.size(), 1u);

    // Send: the same, and exactly one transfer reaches the node.
    rig.auth->pending.reset();
    rig.auth->answers = {Answer::pending};
    click(rig.button("Send"));
    // The estimate's pending answer was dropped just before. Left in place, it would satisfy this
    // wait at once, and the presses below could come before Send had reached authentication.
    ASSERT_TRUE(spinUntil([&] { return rig.auth->pending != nullptr; }));
    ASSERT_NE(rig.button("Send"), nullptr);
    click(rig.button("Send"));
    click(rig.button("Send"));
    settle(20);
    // Two in all: one for the estimate and one for Send, with nothing added by the extra presses.
    EXPECT_EQ(rig.auth->reasons.size(), 2u);
    rig.auth->pending->setValue(true);
    QDialog* dialog = waitForDialog("Transfer submitted");
    ASSERT_NE(dialog, nullptr);
    settle(20);
    EXPECT_EQ(rig.node.submittedExtrinsics().size(), 1u);
    EXPECT_EQ(rig.node.count("author_submitExtrinsic"), 1u);
    click(findButton(dialog, "OK"));
    ASSERT_TRUE(spinUntil([&] { return rig.window().navigator().depth() == 1; }));
}

TEST(SendScreen, HomesFailedReadinessCheckDuringThePinPromptFailsTheSendWithItsHeldConnection) {
    ScreensRig rig;
    rig.addTestAccount();
    rig.setUpPin(kPin);
    rig.auth->defaultAnswer = Answer::refused;
    rig.startAndWaitForBalance();
    ASSERT_NE(rig.openSend(), nullptr);
    rig.fillSend(recipient(), "0.1");
    click(rig.button("Send"));
    // The open prompt holds Send between its connection check, already passed, and the transfer.
    // The connection is taken away in that gap.
    ASSERT_NE(waitForDialog("Enter PIN"), nullptr);

    // Home, under Send, refreshes: the node no longer answers as ZUVO, so the shared connection
    // is cleared and the new attempt fails too.
    rig.node.script("system_chain", NodeScript::error(-32000, "busy"));
    QAbstractButton* refresh = nullptr;
    // Searched for below Home's own widget, since the page on top is Send. The label may be the
    // button's text or just its tool tip, so both are compared.
    for (auto* b : rig.home()->findChildren<QAbstractButton*>()) {
        if (b->text() == "Refresh balance" || b->toolTip() == "Refresh balance") refresh = b;
    }
    ASSERT_NE(refresh, nullptr);
    // Qt's own click() needs no mouse position, so it works on a button that another page covers.
    refresh->click();
    ASSERT_TRUE(spinUntil([&] { return rig.connection().state() == chain::WalletConnectionState::error; }));
    // From here on the shared connection has no provider. The send must end in a message even so,
    // and not follow a null pointer.
    ASSERT_EQ(rig.connection().provider(), nullptr);

    answerPinPrompt(kPin);
    ASSERT_TRUE(spinUntil([&] {
        return !rig.snackBars().isEmpty() && rig.snackBars().back().startsWith("Send failed: ");
    })) << rig.snackBars().join(" | ").toStdString();
    EXPECT_TRUE(rig.node.submittedExtrinsics().empty());
    EXPECT_NE(rig.button("Send"), nullptr);
    EXPECT_TRUE(rig.button("Send")->isEnabled());
}

TEST(SendScreen, ScanExplainsThatOnlyPastingWorksHere) {
    ScreensRig rig;
    rig.addTestAccount();
    // No wait for a connection or a balance: the explanation must appear without either.
    rig.start();
    ASSERT_NE(rig.openSend(), nullptr);
    click(rig.button("Scan recipient QR code"));
    EXPECT_EQ(rig.snackBars().last(), "Camera QR scanning is available in the Android wallet. Paste the public "
                                      "recipient address on this platform.");
}

} // namespace
} // namespace zuvo::screens

namespace zuvo::screens {
namespace {

// Every copy of the phrase that Send and the transfer service make is wiped before it goes back
// to the heap, however the action ends: the account manager's own cache for the run is the
// only copy left. The store keeps the phrase with white space around it, so the watch (the
// trimmed phrase and the end of its text) sees only the trimmed copies the wallet hands along,
// not the store's.
TEST(SendScreen, EveryWayOutWipesThePhrasesCopies) {
    // One way for an action to end. `prepare` may be empty and runs before the watch exists; `act`
    // must carry the action through to its end, because the hits are counted soon after it
    // returns.
    struct Row {
        const char* name;
        std::function<void(ScreensRig&)> prepare;
        std::function<void(ScreensRig&)> act;
    };
    // Builds the act of a row that ends in a snack bar. The returned lambda keeps the bare
    // pointers, which is sound for string literals because they live as long as the program; text
    // from a temporary string would dangle.
    const auto press = [](const char* action, const char* snackBar) {
        return [action, snackBar](ScreensRig& rig) {
            click(rig.button(action));
            ASSERT_TRUE(spinUntil([&] {
                return !rig.snackBars().isEmpty() && rig.snackBars().last().startsWith(snackBar);
            })) << rig.snackBars().join(" | ").toStdString();
        };
    };
    const std::vector<Row> rows{
        {"a transfer the node accepts", nullptr,
         [](ScreensRig& rig) {
             click(rig.button("Send"));
             QDialog* dialog = waitForDialog("Transfer submitted");
             ASSERT_NE(dialog, nullptr);
             click(findButton(dialog, "OK"));
             ASSERT_TRUE(spinUntil([&] { return rig.window().navigator().depth() == 1; }));
         }},
        {"a transfer the node refuses",
         [](ScreensRig& rig) {
             rig.node.setExtrinsicValidator([](const platform::scale::Bytes&, const TestNode&) {
                 return ExtrinsicVerdict::refuse("Inability to pay some fees");
             });
         },
         press("Send", "Send failed: Exception: Invalid Transaction")},
        {"a runtime check that fails before the key pair is made",
         [](ScreensRig& rig) {
             rig.node.properties = json::Map{{"ss58Format", 42}, {"tokenDecimals", 18}, {"tokenSymbol", "DOT"}};
         },
         press("Send", "Send failed: ZUVO NELK compatibility check failed: ")},
        {"a fee estimate", nullptr,
         [](ScreensRig& rig) {
             click(rig.button("Estimate Fee"));
             ASSERT_TRUE(rig.waitForLabel("Estimated Fee: 0.000000000001 ZUVO"));
         }},
        {"a fee estimate the runtime check stops",
         [](ScreensRig& rig) {
             rig.node.properties = json::Map{{"ss58Format", 42}, {"tokenDecimals", 18}, {"tokenSymbol", "DOT"}};
         },
         press("Estimate Fee", "Unexpected fee estimation error: ")},
        {"leaving as the phrase is read",
         [](ScreensRig& rig) {
             // Stops the store at the read of account 1's phrase, so the user can leave at exactly
             // that moment.
             rig.store.holdWhen([](const FakeSecureStore::Call& call) { return call.key == "acc_mnemonic_1"; });
         },
         [](ScreensRig& rig) {
             click(rig.button("Send"));
             ASSERT_TRUE(spinUntil([&] { return rig.store.holding(); }));
             click(rig.button("Back"));
             ASSERT_TRUE(spinUntil([&] { return rig.window().navigator().depth() == 1; }));
             // Released only after the screen has been left: the phrase is then handed to an
             // action whose page is gone, and that path has to wipe its copy too.
             rig.store.release();
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScreensRig rig;
        rig.addAccount("1", "Main", testAccountAddress(), std::string(" ") + kTestAccountPhrase + "\n");
        rig.startAndWaitForBalance();
        ASSERT_NE(rig.openSend(), nullptr);
        rig.fillSend(recipient(), "0.25");
        if (row.prepare) row.prepare(rig);
        {
            // The closing zero byte is part of the pattern: the store's text has a line break
            // after the last word and so does not match. It is appended as a string of length one
            // because a "\0" literal would add nothing. The inner block ends the watch before the
            // rig is torn down, which keeps the account manager's cache, freed with the rig, out
            // of the count.
            const testing::FreedTextWatch watch(std::string(kTestAccountPhrase) + std::string(1, '\0'));
            row.act(rig);
            // Objects whose deletion was put off, such as a closed page, may still hold a copy, so
            // they get time to go while the watch is counting.
            settle(20);
            EXPECT_EQ(watch.hits(), 0u);
        }
    }
}

} // namespace
} // namespace zuvo::screens
