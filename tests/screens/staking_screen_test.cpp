// The Staking screen against the test node: the status and validator reads, the gate of both
// actions, Bond & Nominate and Unbond as the node decodes and carries them out, a nomination that
// fails after its bond, the wait after an action, presses while busy and leaving mid-action.
#include "screens_rig.h"
#include "freed_text_watch.h"

#include "generated/zuvo/types/zuvo_runtime/runtime_call/runtime_call.h"
#include "platform/crypto/crypto.h"
#include "platform/errors/errors.h"
#include "platform/hex/hex.h"
#include "platform/keys/ss58.h"
#include "platform/ui/drop_down.h"
#include "platform/ui/navigator.h"
#include "support/dev_node/staking_chain.h"
#include "support/node/extrinsic_check.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace zuvo::screens {
namespace {

using namespace std::chrono_literals;
using namespace zuvo::testing;
using namespace testing;
namespace json = platform::json;
namespace runtime_call = generated::types::zuvo_runtime::runtime_call;
namespace staking_call = generated::types::pallet_staking::pallet::pallet::call;
namespace multi_address = generated::types::sp_runtime::multiaddress::multi_address;
namespace reward_destination = generated::types::pallet_staking::reward_destination;

const QString kBondReason = "Authenticate to bond and nominate";
const QString kUnbondReason = "Authenticate to unbond ZUVO";

QString q(const std::string& text) {
    return QString::fromStdString(text);
}



size_t storageReads(const TestNode& node, const std::string& key) {
    size_t n = 0;
    for (const auto& request : node.requestsFor("state_getStorage")) {
        if (!request.params.empty() && request.params[0].isString() && request.params[0].asString() == key) ++n;
    }
    return n;
}

/// The staking call an extrinsic carries.
staking_call::Call stakingCallOf(const DecodedExtrinsic& extrinsic) {
    const auto call = runtime_call::RuntimeCallCodec.decode(extrinsic.call);
    const auto* staking = call.getIf<runtime_call::Staking>();
    if (staking == nullptr) throw std::runtime_error("not a Staking call");
    return staking->value0;
}

/// Checks what the node decodes of one submitted extrinsic of the test account: signed at the
/// parent of the best block with period 64, tip 0, this nonce and a valid signature.
void expectSignedAtBestParent(const platform::scale::Bytes& bytes, const TestNode& node, uint64_t nonce) {
    const DecodedExtrinsic decoded = decodeSignedExtrinsic(bytes);
    EXPECT_EQ(decoded.signerAddress(), testAccountAddress());
    EXPECT_EQ(decoded.nonce, BigInt(nonce));
    EXPECT_EQ(decoded.tip, BigInt(0));
    EXPECT_EQ(decoded.eraPeriod, 64u);
    const uint64_t best = node.bestHead().number;
    EXPECT_EQ(eraBirth(decoded.eraPeriod, decoded.eraPhase, best + 1), best - 1);
    EXPECT_TRUE(hasValidSignature(bytes, node));
}

class StakingTest : public ::testing::Test {
protected:
    StakingTest() { setValidators(rig.node, validators); }

    platform::ui::DropDown* dropDown() { return rig.staking()->findChild<platform::ui::DropDown*>(); }
    QLineEdit* field(const char* label) { return findField(&rig.window(), label); }
    QString bondedLine() { return rig.staking()->findChild<QLabel*>("bonded")->text(); }

    /// Opens the Staking screen and waits until its two first reads have ended.
    void openAndLoad(bool withAccount = true) {
        ASSERT_NE(rig.openStaking(), nullptr);
        ASSERT_TRUE(spinUntil([&] {
            return storageReads(rig.node, validatorsStorageKey()) >= 1 &&
                   (!withAccount || storageReads(rig.node, ledgerStorageKey(testAccountAddress())) >= 1);
        }));
        ASSERT_TRUE(spinUntil([&] {
            auto* status = rig.button("Refresh staking status");
            auto* reload = rig.button("Reload validators");
            return status && reload && status->isEnabled() && reload->isEnabled();
        }));
        settle();
    }

    /// Waits until no action runs: both buttons carry their own labels and work.
    bool idle() {
        return spinUntil([&] {
            auto* bond = rig.button("Bond & Nominate");
            auto* unbond = rig.button("Unbond");
            return bond && unbond && bond->isEnabled() && unbond->isEnabled();
        });
    }

    const std::vector<std::string> validators = testValidatorAddresses(3);
    ScreensRig rig;
};

TEST(StakingStatus, TheStatusShowsTheBondAndTheNominationsOfTheLedgersStash) {
    const auto validators = testValidatorAddresses(3);
    const std::string me = testAccountAddress();
    const std::string other = testRecipientAddress();
    struct Case {
        const char* name;
        bool account = true;
        std::function<void(TestNode&)> arrange;
        QString bonded;
        QStringList nominations;  // empty: "No active nominations yet."
    };
    const std::string v1 = validators[0], v2 = validators[1], v3 = validators[2];
    const Case cases[] = {
        {"no account", false, [](TestNode&) {}, "Bonded: 0 ZUVO", {}},
        {"a bond with two nominations", true,
         [&](TestNode& node) {
             setLedger(node, me, makeLedger(me, oneZuvo() / 2));
             setNominations(node, me, {v1, v3});
         },
         "Bonded: 0.5 ZUVO", {q(v1), q(v3)}},
        {"nominations without a ledger", true, [&](TestNode& node) { setNominations(node, me, {v2}); },
         "Bonded: 0 ZUVO", {q(v2)}},
        // The account is the controller of another stash: the stash's nominations count.
        {"a stash that is another account", true,
         [&](TestNode& node) {
             setLedger(node, me, makeLedger(other, oneZuvo() / 4));
             setNominations(node, other, {v2});
             setNominations(node, me, {v3});
         },
         "Bonded: 0.25 ZUVO", {q(v2)}},
        {"active 0", true,
         [&](TestNode& node) {
             setLedger(node, me, makeLedger(me, 0, oneZuvo()));
             setNominations(node, me, {v1});
         },
         "Bonded: 0 ZUVO", {q(v1)}},
        {"a malformed ledger", true,
         [&](TestNode& node) {
             node.setStorage(ledgerStorageKey(me), "0x0102");
             setNominations(node, me, {v1});
         },
         "Bonded: 0 ZUVO", {q(v1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ScreensRig rig;
        setValidators(rig.node, validators);
        if (c.account) rig.addTestAccount();
        c.arrange(rig.node);
        rig.start();
        ASSERT_TRUE(spinUntil([&] { return rig.connectionRow() == "Connected to ZUVO node."; }));
        settle(20);
        const auto shownAtOpen = rig.snackBars().size();
        ASSERT_NE(rig.openStaking(), nullptr);
        ASSERT_TRUE(spinUntil([&] {
            auto* status = rig.button("Refresh staking status");
            return hasLabel(&rig.window(), c.bonded) && status && status->isEnabled() &&
                   (c.nominations.isEmpty() ? hasLabel(&rig.window(), "No active nominations yet.")
                                            : hasLabel(&rig.window(), c.nominations.back())) &&
                   storageReads(rig.node, validatorsStorageKey()) == 1;
        })) << labelTexts(&rig.window()).join(" | ").toStdString();
        settle(20);
        EXPECT_EQ(rig.staking()->findChild<QLabel*>("bonded")->text(), c.bonded);
        for (const QString& nominated : c.nominations) EXPECT_TRUE(hasLabel(&rig.window(), nominated));
        EXPECT_EQ(hasLabel(&rig.window(), "Nominating these validator(s):"), !c.nominations.isEmpty());
        EXPECT_EQ(hasLabel(&rig.window(), "No active nominations yet."), c.nominations.isEmpty());
        // Only the ledger's stash is asked for nominations; the reads never show a message.
        if (std::string(c.name) == "a stash that is another account") {
            EXPECT_FALSE(hasLabel(&rig.window(), q(v3)));
            EXPECT_EQ(storageReads(rig.node, nominatorsStorageKey(me)), 0u);
        }
        if (std::string(c.name) == "a malformed ledger") {
            EXPECT_TRUE(log.anyContains("STAKING: error reading ledger: "));
        }
        // Home may have spoken (no account to read a balance for); the staking reads never do.
        EXPECT_EQ(rig.snackBars().size(), shownAtOpen);
        if (!c.account) {
            // The status read asks the node nothing; the validator read still fills the list.
            EXPECT_TRUE(hasLabel(&rig.window(), "No active account selected. Please select or create one first."));
            EXPECT_EQ(storageReads(rig.node, ledgerStorageKey(me)), 0u);
            EXPECT_EQ(storageReads(rig.node, nominatorsStorageKey(me)), 0u);
            EXPECT_EQ(rig.staking()->findChild<platform::ui::DropDown*>()->entries().size(), 3);
        } else {
            EXPECT_TRUE(hasLabel(&rig.window(), "Active account"));
            EXPECT_TRUE(hasLabel(&rig.window(), q(me)));
        }
        if (std::string(c.name) == "a bond with two nominations") saveScreenshot(&rig.window(), "staking");
    }
}

TEST_F(StakingTest, TheValidatorListFillsTheChoiceOnceAndAReloadKeepsIt) {
    rig.addTestAccount();
    setValidators(rig.node, {});
    rig.startAndWaitForBalance();
    openAndLoad();

    // An empty set: nothing listed, nothing chosen, the override field untouched.
    EXPECT_TRUE(dropDown()->entries().isEmpty());
    EXPECT_FALSE(dropDown()->shown());
    EXPECT_TRUE(field(StakingScreen::kValidatorLabel)->text().isEmpty());

    // Three: the first is chosen and written into the override field.
    setValidators(rig.node, validators);
    click(rig.button("Reload validators"));
    ASSERT_TRUE(spinUntil([&] { return dropDown()->entries().size() == 3; }));
    EXPECT_EQ(dropDown()->entries(), (QStringList{q(validators[0]), q(validators[1]), q(validators[2])}));
    EXPECT_EQ(dropDown()->shown(), q(validators[0]));
    EXPECT_EQ(field(StakingScreen::kValidatorLabel)->text(), q(validators[0]));
    // The list opens with the three in view, inside the window.
    dropDown()->box()->showPopup();
    settle(10);
    QWidget* list = dropDown()->box()->view()->window();
    EXPECT_EQ(dropDown()->box()->view()->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(QRect(rig.window().mapToGlobal(QPoint(0, 0)), rig.window().size()).contains(list->geometry()));
    saveScreenshotWithPopup(&rig.window(), list, "staking_validator_choice");
    dropDown()->box()->hidePopup();

    // Choosing replaces what was typed; typing does not change the choice.
    typeInto(field(StakingScreen::kValidatorLabel), "typed by hand");
    dropDown()->box()->setFocus();
    QTest::keyClick(dropDown()->box(), Qt::Key_Down);
    settle();
    EXPECT_EQ(dropDown()->shown(), q(validators[1]));
    EXPECT_EQ(field(StakingScreen::kValidatorLabel)->text(), q(validators[1]));
    typeInto(field(StakingScreen::kValidatorLabel), q(validators[2]));
    EXPECT_EQ(dropDown()->shown(), q(validators[1]));

    // A reload keeps the choice; one whose list no longer holds it shows no choice and fails nothing.
    const auto reads = storageReads(rig.node, validatorsStorageKey());
    click(rig.button("Reload validators"));
    ASSERT_TRUE(spinUntil([&] { return storageReads(rig.node, validatorsStorageKey()) == reads + 1 &&
                                       rig.button("Reload validators")->isEnabled(); }));
    EXPECT_EQ(dropDown()->shown(), q(validators[1]));
    setValidators(rig.node, {validators[2]});
    click(rig.button("Reload validators"));
    ASSERT_TRUE(spinUntil([&] { return dropDown()->entries().size() == 1; }));
    EXPECT_FALSE(dropDown()->shown());
    EXPECT_EQ(field(StakingScreen::kValidatorLabel)->text(), q(validators[2]));

    // A failing read leaves the list as it was and says nothing.
    rig.node.script("state_getStorage", NodeScript::error(-32000, "Unknown block"), 1);
    click(rig.button("Reload validators"));
    ASSERT_TRUE(spinUntil([&] { return rig.node.count("state_getStorage") > 0 && rig.button("Reload validators")->isEnabled(); }));
    settle(20);
    EXPECT_EQ(dropDown()->entries(), QStringList{q(validators[2])});
    EXPECT_TRUE(rig.snackBars().isEmpty());
}

TEST_F(StakingTest, InvalidAmountsStopBeforeTheNodeAndAuthentication) {
    rig.addTestAccount();
    rig.startAndWaitForBalance();
    openAndLoad();
    rig.node.clearLog();

    // The last is 2^128 base units: beyond what a staking call can carry.
    for (const QString amount : {"0", "-1", "abc", "", "340282366920938463463.374607431768211456"}) {
        for (const auto& [button, label, expected] :
             {std::tuple{"Bond & Nominate", StakingScreen::kBondAmountLabel, "Invalid amount to bond"},
              std::tuple{"Unbond", StakingScreen::kUnbondAmountLabel, "Invalid amount to unbond"}}) {
            const auto shownBefore = rig.snackBars().size();
            typeInto(field(label), amount);
            click(rig.button(button));
            settle();
            ASSERT_EQ(rig.snackBars().size(), shownBefore + 1) << amount.toStdString();
            EXPECT_EQ(rig.snackBars().last(), expected) << amount.toStdString();
            EXPECT_TRUE(idle());
        }
    }
    settle(20);
    EXPECT_TRUE(rig.node.requests().empty());
    EXPECT_TRUE(rig.auth->reasons.empty());
}

TEST(StakingGate, EachCheckStopsTheActionWithItsTextBeforeAnythingIsSigned) {
    const std::string notAnAddressText = [] {
        try {
            platform::keys::ss58::decode("not-an-address");
        } catch (const std::exception& e) {
            return platform::errors::errorText(e);
        }
        return std::string("decoded?");
    }();
    const QString noPhrase = "No mnemonic stored for this account on this device.\nPlease remove and re-add this "
                             "account (with its seed phrase) to enable staking.";
    const QString notBip39 = "Stored seed phrase for this account is not a valid BIP39 mnemonic.\nPlease remove this "
                             "account and re-import it with the correct phrase.";
    const QString mismatch = "Stored mnemonic for this account does not match its address.\nPlease remove and re-add "
                             "the account with the correct seed.";
    struct Case {
        const char* name;
        bool account = true;
        std::optional<std::string> phrase = std::string(kTestAccountPhrase);
        bool validators = true;
        QString override;
        bool otherChain = false;
        bool cancelPin = false;
        // none: the button is not pressed in this case; an empty text: nothing is shown.
        std::optional<QString> bond;
        std::optional<QString> unbond;
        bool authenticates = false;
        // The check that stops the action comes before the node is asked whether it is ready.
        bool asksTheNode = true;
    };
    const Case cases[] = {
        {"no account", false, std::nullopt, true, "", false, false, "No active account selected",
         "No active account selected", false, false},
        {"no validator", true, std::string(kTestAccountPhrase), false, "", false, false,
         "Select or enter a validator address to nominate", std::nullopt, false, false},
        {"not an address", true, std::string(kTestAccountPhrase), true, "not-an-address", false, false,
         "Bond & Nominate failed: " + q(notAnAddressText), std::nullopt, false, false},
        // Nothing is listed without a node, so the validator is typed.
        {"another chain", true, std::string(kTestAccountPhrase), true, q(testValidatorAddresses(1).front()), true, false,
         "Not connected to ZUVO node",
         "Not connected to ZUVO node", false},
        {"PIN cancelled", true, std::string(kTestAccountPhrase), true, "", false, true, "", "", true},
        {"no phrase", true, std::nullopt, true, "", false, false, noPhrase, noPhrase, true},
        {"not BIP39", true, std::string("hello wallet world"), true, "", false, false, notBip39, notBip39, true},
        {"another account's phrase", true, std::string(kTestRecipientPhrase), true, "", false, false, mismatch,
         mismatch, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreensRig rig;
        if (c.validators) setValidators(rig.node, testValidatorAddresses(3));
        if (c.account) rig.addAccount("1", "Main", testAccountAddress(), c.phrase);
        if (c.cancelPin) rig.refuseAuthentication();
        if (c.otherChain) rig.node.script("system_chain", NodeScript::reply("zuvo"));
        rig.startAndWaitForConnection();
        ASSERT_NE(rig.openStaking(), nullptr);
        if (!c.otherChain) {
            ASSERT_TRUE(spinUntil([&] { return storageReads(rig.node, validatorsStorageKey()) >= 1 &&
                                               rig.button("Reload validators")->isEnabled(); }));
        }
        settle(20);
        if (!c.override.isEmpty()) typeInto(findField(&rig.window(), StakingScreen::kValidatorLabel), c.override);
        typeInto(findField(&rig.window(), StakingScreen::kBondAmountLabel), "0.5");
        typeInto(findField(&rig.window(), StakingScreen::kUnbondAmountLabel), "0.5");

        for (const auto& [button, reason, expected] :
             {std::tuple{QString("Bond & Nominate"), kBondReason, c.bond},
              std::tuple{QString("Unbond"), kUnbondReason, c.unbond}}) {
            if (!expected) continue;
            SCOPED_TRACE(button.toStdString());
            rig.auth->reasons.clear();
            const auto shownBefore = rig.snackBars().size();
            const size_t readinessChecks = rig.node.count("system_chain");
            click(rig.button(button));
            if (c.cancelPin) {
                QDialog* prompt = waitForDialog("Enter PIN");
                ASSERT_NE(prompt, nullptr);
                click(findButton(prompt, "Cancel"));
            }
            if (expected->isEmpty()) {
                ASSERT_TRUE(spinUntil([&] { return openDialog() == nullptr; }));
                settle(20);
                EXPECT_EQ(rig.snackBars().size(), shownBefore);
            } else {
                ASSERT_TRUE(spinUntil([&] { return rig.snackBars().size() > shownBefore; }));
                EXPECT_EQ(rig.snackBars().last(), *expected);
            }
            // The connection is checked only after the account, amount and validator, and
            // authentication only after the connection.
            EXPECT_EQ(rig.node.count("system_chain") > readinessChecks, c.asksTheNode);
            EXPECT_EQ(rig.auth->reasons, c.authenticates ? std::vector<std::string>{reason.toStdString()}
                                                         : std::vector<std::string>{});
            // The labels are back and the form keeps what was typed.
            ASSERT_TRUE(spinUntil([&] { return rig.button("Bond & Nominate") && rig.button("Unbond"); }));
            EXPECT_TRUE(rig.button("Bond & Nominate")->isEnabled());
            EXPECT_TRUE(rig.button("Unbond")->isEnabled());
            EXPECT_EQ(findField(&rig.window(), StakingScreen::kBondAmountLabel)->text(), "0.5");
        }
        EXPECT_TRUE(rig.node.submittedExtrinsics().empty());
        EXPECT_EQ(rig.node.count("system_accountNextIndex"), 0u);
    }
}

TEST(StakingBond, BondOrBondExtraThenNominateWithConsecutiveNoncesAndBothHashes) {
    const auto validators = testValidatorAddresses(3);
    const std::string me = testAccountAddress();
    struct Case {
        const char* name;
        std::optional<StakingLedger> ledger;
        uint64_t nonce;
        QString override;  // empty: the drop-down's first entry
        std::string target;
        bool extra;
        QString bondedAfter;
        // Moves the drop-down to this entry, then puts this text in the override field (-1: neither).
        int chosen = -1;
        QString overrideAfterChoice = "";
        // The nominations before the action (the second and third validators when none).
        std::optional<std::vector<std::string>> nominatedBefore = std::nullopt;
    };
    // The third validator's address under another network's prefix.
    std::array<uint8_t, 32> thirdId{};
    thirdId = platform::keys::ss58::decode(validators[2]).publicKey;
    const QString thirdUnderPrefix0 = q(platform::keys::ss58::encode(thirdId, 0));
    const Case cases[] = {
        {"no ledger: bond", std::nullopt, 0, "", validators[0], false, "Bonded: 0.5 ZUVO"},
        {"an active bond: bond extra", makeLedger(me, oneZuvo() / 4), 0, "", validators[0], true, "Bonded: 0.75 ZUVO"},
        {"nonce 5, an override of another prefix", std::nullopt, 5, thirdUnderPrefix0, validators[2], false,
         "Bonded: 0.5 ZUVO"},
        // Everything unbonding: the account is bonded still, so a bond would fail in its block.
        {"active 0: bond extra", makeLedger(me, 0, oneZuvo() / 4), 0, "", validators[0], true, "Bonded: 0.5 ZUVO"},
        {"an empty override: the drop-down's choice", std::nullopt, 2, "", validators[1], false, "Bonded: 0.5 ZUVO", 1},
        // All of the free balance is bonded already: only the nominations change, which ends the
        // wait just as well.
        {"nothing left to bond extra", makeLedger(me, oneZuvo() * 3 / 2), 0, "", validators[0], true,
         "Bonded: 1.5 ZUVO"},
        // The bond cannot move and the count of nominations stays one: only their set changes,
        // which ends the wait at its first pass as well.
        {"one nominee swapped for another", makeLedger(me, oneZuvo() * 3 / 2), 0, "", validators[0], true,
         "Bonded: 1.5 ZUVO", -1, "", std::vector<std::string>{validators[1]}},
        // An address pasted with white space around it is the address.
        {"an override with spaces around it", std::nullopt, 0, " " + q(validators[2]) + "\t ", validators[2], false,
         "Bonded: 0.5 ZUVO"},
        {"an override of blanks alone: the drop-down's choice", std::nullopt, 0, "", validators[1], false,
         "Bonded: 0.5 ZUVO", 1, "   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ScreensRig rig;
        setValidators(rig.node, validators);
        const std::vector<std::string> before = c.nominatedBefore.value_or(std::vector<std::string>{validators[1], validators[2]});
        setNominations(rig.node, me, before);
        if (c.ledger) setLedger(rig.node, me, *c.ledger);
        rig.node.nextIndex[me] = c.nonce;
        rig.addTestAccount();
        rig.startAndWaitForBalance();
        ASSERT_NE(rig.openStaking(), nullptr);
        ASSERT_TRUE(spinUntil([&] { return findField(&rig.window(), StakingScreen::kValidatorLabel)->text() == q(validators[0]) &&
                                           rig.button("Refresh staking status")->isEnabled() &&
                                           hasLabel(&rig.window(), q(before.back())); }));
        settle(20);
        if (!c.override.isEmpty()) typeInto(findField(&rig.window(), StakingScreen::kValidatorLabel), c.override);
        if (c.chosen >= 0) {
            auto* choice = rig.staking()->findChild<platform::ui::DropDown*>();
            choice->box()->setFocus();
            for (int i = 0; i < c.chosen; ++i) QTest::keyClick(choice->box(), Qt::Key_Down);
            settle();
            ASSERT_EQ(choice->shown(), q(c.target));
            typeInto(findField(&rig.window(), StakingScreen::kValidatorLabel), c.overrideAfterChoice);
        }
        typeInto(findField(&rig.window(), StakingScreen::kBondAmountLabel), " 0.5 ");
        const size_t ledgerReads = storageReads(rig.node, ledgerStorageKey(me));
        const size_t nonceReads = rig.node.count("system_accountNextIndex");
        const QString validatorText = findField(&rig.window(), StakingScreen::kValidatorLabel)->text();

        click(rig.button("Bond & Nominate"));
        QDialog* dialog = nullptr;
        ASSERT_TRUE(rig.advanceUntil([&] { return (dialog = waitForDialog("Staking submitted", 0)) != nullptr; },
                                     2s, 22s));
        EXPECT_EQ(rig.auth->reasons, std::vector<std::string>{kBondReason.toStdString()});

        // Two extrinsics, both accepted, with the nonces N and N + 1 from a single read: the node
        // moves the index on once it took the first, so a second read would give N + 1 as well.
        const auto& submitted = rig.node.submittedExtrinsics();
        ASSERT_EQ(submitted.size(), 2u);
        EXPECT_EQ(rig.node.count("system_accountNextIndex"), nonceReads + 1);
        expectSignedAtBestParent(submitted[0], rig.node, c.nonce);
        expectSignedAtBestParent(submitted[1], rig.node, c.nonce + 1);
        const staking_call::Call first = stakingCallOf(decodeSignedExtrinsic(submitted[0]));
        if (c.extra) {
            const auto* extra = first.getIf<staking_call::BondExtra>();
            ASSERT_NE(extra, nullptr);
            EXPECT_EQ(BigInt(extra->maxAdditional.value), oneZuvo() / 2);
        } else {
            const auto* bond = first.getIf<staking_call::Bond>();
            ASSERT_NE(bond, nullptr);
            EXPECT_EQ(BigInt(bond->value.value), oneZuvo() / 2);
            EXPECT_NE(bond->payee.getIf<reward_destination::Staked>(), nullptr);
        }
        // One target only, even where the account nominated two before.
        const staking_call::Call second = stakingCallOf(decodeSignedExtrinsic(submitted[1]));
        const auto* nominate = second.getIf<staking_call::Nominate>();
        ASSERT_NE(nominate, nullptr);
        ASSERT_EQ(nominate->targets.size(), 1u);
        const auto* target = nominate->targets[0].getIf<multi_address::Id>();
        ASSERT_NE(target, nullptr);
        const auto wanted = platform::keys::ss58::decode(c.target).publicKey;
        EXPECT_EQ(target->value0.bytes, std::vector<uint8_t>(wanted.begin(), wanted.end()));

        // The dialog carries the Blake2b-256 of each extrinsic.
        const QString text = "Bonding / nomination submitted successfully.\n\nBond/BondExtra hash:\n" +
                             q(hashOf(submitted[0])) + "\n\nNominate hash:\n" + q(hashOf(submitted[1])) +
                             "\n\nThe wallet refreshed staking state automatically.";
        EXPECT_TRUE(hasLabel(dialog, text)) << labelTexts(dialog).join(" | ").toStdString();
        // The page shows the chain's new state; the amount is cleared, the validator kept.
        EXPECT_TRUE(hasLabel(&rig.window(), c.bondedAfter));
        EXPECT_TRUE(hasLabel(&rig.window(), q(c.target)));
        EXPECT_TRUE(findField(&rig.window(), StakingScreen::kBondAmountLabel)->text().isEmpty());
        EXPECT_EQ(findField(&rig.window(), StakingScreen::kValidatorLabel)->text(), validatorText);
        // A chain that changed ends the wait at its first pass: one read before the bond, one pass.
        EXPECT_EQ(storageReads(rig.node, ledgerStorageKey(me)), ledgerReads + 2);
        if (std::string(c.name) == "no ledger: bond") saveScreenshot(dialog, "staking-submitted");

        click(findButton(dialog, "OK"));
        ASSERT_TRUE(spinUntil([&] { return rig.window().navigator().depth() == 1; }));
        ASSERT_TRUE(rig.advanceUntil(
            [&] { return rig.snackBars().contains("Staking action processed. Balance refreshed."); }, 1s, 25s));
        EXPECT_FALSE(log.anyContains("abandon"));
    }
}

// Without the ledger the action cannot tell bond from bond extra, and a wrong bond fails in its
// block with its fee paid: nothing is signed, and the form keeps what was typed.
TEST_F(StakingTest, ALedgerThatCannotBeReadStopsBondAndNominateUnsigned) {
    rig.addTestAccount();
    rig.startAndWaitForBalance();
    openAndLoad();
    typeInto(field(StakingScreen::kBondAmountLabel), "0.5");
    rig.node.clearLog();
    rig.node.script("state_getStorage", NodeScript::error(-32000, "state unavailable"), 1);
    click(rig.button("Bond & Nominate"));
    ASSERT_TRUE(
        rig.waitForSnackBar("Bond & Nominate failed: Exception: state_getStorage failed: state unavailable (code -32000)"));
    ASSERT_TRUE(idle());
    EXPECT_EQ(rig.auth->reasons, std::vector<std::string>{kBondReason.toStdString()});
    EXPECT_EQ(rig.node.count("system_accountNextIndex"), 0u);
    EXPECT_TRUE(rig.node.submittedExtrinsics().empty());
    EXPECT_EQ(field(StakingScreen::kBondAmountLabel)->text(), "0.5");
    EXPECT_EQ(field(StakingScreen::kValidatorLabel)->text(), q(validators[0]));
}

TEST(StakingBond, ANominationThatFailsAfterItsBondSaysSoWithTheBondsHash) {
    const auto validators = testValidatorAddresses(3);
    const std::string me = testAccountAddress();
    struct Case {
        const char* name;
        // Wraps the node's check of submissions.
        std::function<ExtrinsicVerdict(const platform::scale::Bytes&, TestNode&)> verdict;
        size_t submitted;
    };
    const Case cases[] = {
        {"the node refuses the nomination",
         [](const platform::scale::Bytes& bytes, TestNode& node) {
             if (stakingCallOf(decodeSignedExtrinsic(bytes)).getIf<staking_call::Nominate>() != nullptr) {
                 return ExtrinsicVerdict::refuse("Custom error: 7");
             }
             return settleSubmission(bytes, node);
         },
         2},
        // Once the bond is in, the node turns into one of another currency.
        {"the guard fails on its second run",
         [](const platform::scale::Bytes& bytes, TestNode& node) {
             ExtrinsicVerdict verdict = settleSubmission(bytes, node);
             node.properties = json::Map{{"ss58Format", 42}, {"tokenDecimals", 18}, {"tokenSymbol", "DOT"}};
             return verdict;
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreensRig rig;
        setValidators(rig.node, validators);
        TestNode* node = &rig.node;
        rig.node.setExtrinsicValidator(
            [node, verdict = c.verdict](const platform::scale::Bytes& bytes, const TestNode&) { return verdict(bytes, *node); });
        rig.addTestAccount();
        rig.startAndWaitForBalance();
        ASSERT_NE(rig.openStaking(), nullptr);
        ASSERT_TRUE(spinUntil([&] { return findField(&rig.window(), StakingScreen::kValidatorLabel)->text() == q(validators[0]); }));
        typeInto(findField(&rig.window(), StakingScreen::kBondAmountLabel), "0.5");

        click(rig.button("Bond & Nominate"));
        QDialog* dialog = waitForDialog("Bond submitted, nomination not sent");
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(rig.node.submittedExtrinsics().size(), c.submitted);
        const QString bondHash = q(hashOf(rig.node.submittedExtrinsics().front()));
        const QStringList texts = labelTexts(dialog);
        const QString text = texts.filter("Bond/BondExtra hash:").value(0);
        EXPECT_TRUE(text.startsWith("The bond was submitted, but no nomination was sent.\n\nBond/BondExtra hash:\n" +
                                    bondHash + "\n\nNomination failed: "))
            << text.toStdString();
        // The chain holds the bond and no nomination.
        ASSERT_TRUE(ledgerOf(rig.node, me).has_value());
        EXPECT_EQ(BigInt(ledgerOf(rig.node, me)->active.value), oneZuvo() / 2);
        EXPECT_FALSE(nominationsOf(rig.node, me).has_value());
        // The amount is gone, so a second press cannot repeat the bond by accident; the status
        // is read once more without waiting on the clock.
        EXPECT_TRUE(findField(&rig.window(), StakingScreen::kBondAmountLabel)->text().isEmpty());
        EXPECT_TRUE(rig.waitForLabel("Bonded: 0.5 ZUVO"));

        click(findButton(dialog, "OK"));
        EXPECT_TRUE(spinUntil([&] { return openDialog() == nullptr; }));
        settle(20);
        EXPECT_NE(rig.staking(), nullptr) << "the screen stays";
        EXPECT_EQ(rig.window().navigator().depth(), 2);
        EXPECT_TRUE(rig.button("Bond & Nominate")->isEnabled());
        EXPECT_FALSE(rig.snackBars().contains("Staking action processed. Balance refreshed."));
    }
}

TEST_F(StakingTest, AnExtrinsicTheNodeRefusesShowsItsReasonAndTheFormKeepsItsContent) {
    const std::string me = testAccountAddress();
    setLedger(rig.node, me, makeLedger(me, oneZuvo()));
    rig.node.setExtrinsicValidator([](const platform::scale::Bytes&, const TestNode&) {
        return ExtrinsicVerdict::refuse("Inability to pay some fees");
    });
    rig.addTestAccount();
    rig.startAndWaitForBalance();
    openAndLoad();
    ASSERT_EQ(field(StakingScreen::kValidatorLabel)->text(), q(validators[0]));
    typeInto(field(StakingScreen::kBondAmountLabel), "0.5");
    typeInto(field(StakingScreen::kUnbondAmountLabel), "0.2");

    const QString reason = "Exception: Invalid Transaction: Inability to pay some fees (code 1010)";
    size_t submitted = 0;
    for (const auto& [button, prefix] : {std::pair{"Bond & Nominate", "Bond & Nominate failed: "},
                                         std::pair{"Unbond", "Unbond failed: "}}) {
        SCOPED_TRACE(button);
        const auto shownBefore = rig.snackBars().size();
        click(rig.button(button));
        ASSERT_TRUE(spinUntil([&] { return rig.snackBars().size() > shownBefore; }));
        EXPECT_EQ(rig.snackBars().last(), prefix + reason);
        // The refused extrinsic is the only one: no nomination follows a refused bond.
        EXPECT_EQ(rig.node.submittedExtrinsics().size(), ++submitted);
        EXPECT_TRUE(idle());
        settle(20);
        EXPECT_EQ(openDialog(), nullptr);
        EXPECT_NE(rig.staking(), nullptr) << "the screen stays";
        EXPECT_EQ(field(StakingScreen::kBondAmountLabel)->text(), "0.5");
        EXPECT_EQ(field(StakingScreen::kUnbondAmountLabel)->text(), "0.2");
        EXPECT_EQ(field(StakingScreen::kValidatorLabel)->text(), q(validators[0]));
    }
    EXPECT_EQ(BigInt(ledgerOf(rig.node, me)->active.value), oneZuvo());
    EXPECT_FALSE(nominationsOf(rig.node, me).has_value());
}

TEST(StakingUnbond, UnbondIsSignedWithTheNodesNonceAfterThePinAndLeavesNoSecretInTheLog) {
    LogCapture log;
    const std::string me = testAccountAddress();
    ScreensRig rig;
    setValidators(rig.node, testValidatorAddresses(3));
    setLedger(rig.node, me, makeLedger(me, oneZuvo()));
    rig.node.nextIndex[me] = 3;
    rig.addTestAccount();
    rig.setUpPin(kPin);
    rig.auth->defaultAnswer = Answer::refused;
    rig.startAndWaitForBalance();
    ASSERT_NE(rig.openStaking(), nullptr);
    ASSERT_TRUE(rig.waitForLabel("Bonded: 1 ZUVO"));
    typeInto(findField(&rig.window(), StakingScreen::kUnbondAmountLabel), "0.2");

    click(rig.button("Unbond"));
    QDialog* prompt = waitForDialog("Enter PIN");
    ASSERT_NE(prompt, nullptr);
    typeInto(findField(prompt, "PIN"), kPin);
    click(findButton(prompt, "OK"));
    // The chain changed: the first status read, one poll interval later, ends the wait.
    ASSERT_TRUE(spinUntil([&] { return rig.node.submittedExtrinsics().size() == 1; }));
    QDialog* dialog = nullptr;
    ASSERT_TRUE(rig.advanceUntil([&] { return (dialog = waitForDialog("Unbond submitted", 0)) != nullptr; }, 2s, 4s));
    EXPECT_EQ(rig.auth->reasons, std::vector<std::string>{kUnbondReason.toStdString()});

    ASSERT_EQ(rig.node.submittedExtrinsics().size(), 1u);
    const auto& bytes = rig.node.submittedExtrinsics().front();
    expectSignedAtBestParent(bytes, rig.node, 3);
    const staking_call::Call call = stakingCallOf(decodeSignedExtrinsic(bytes));
    const auto* unbond = call.getIf<staking_call::Unbond>();
    ASSERT_NE(unbond, nullptr);
    EXPECT_EQ(BigInt(unbond->value.value), oneZuvo() / 5);
    EXPECT_TRUE(hasLabel(dialog, "Unbond submitted successfully.\n\nTransaction hash:\n" + q(hashOf(bytes)) +
                                     "\n\nThe wallet refreshed staking state automatically."));
    EXPECT_TRUE(hasLabel(&rig.window(), "Bonded: 0.8 ZUVO"));
    EXPECT_TRUE(findField(&rig.window(), StakingScreen::kUnbondAmountLabel)->text().isEmpty());

    click(findButton(dialog, "OK"));
    ASSERT_TRUE(spinUntil([&] { return rig.window().navigator().depth() == 1; }));
    ASSERT_TRUE(rig.advanceUntil([&] { return rig.snackBars().contains("Staking action processed. Balance refreshed."); },
                                 1s, 25s));
    // Neither the phrase nor the PIN reached the diagnostics.
    for (const char* word : {"abandon", "about", kPin}) EXPECT_FALSE(log.anyContains(word)) << word;
}

TEST_F(StakingTest, AnUnbondOfMoreThanTheBondIsSignedUnchanged) {
    const std::string me = testAccountAddress();
    setLedger(rig.node, me, makeLedger(me, oneZuvo() / 4));
    rig.addTestAccount();
    rig.startAndWaitForBalance();
    openAndLoad();
    ASSERT_EQ(bondedLine(), "Bonded: 0.25 ZUVO");
    typeInto(field(StakingScreen::kUnbondAmountLabel), "1");

    click(rig.button("Unbond"));
    QDialog* dialog = nullptr;
    ASSERT_TRUE(rig.advanceUntil([&] { return (dialog = waitForDialog("Unbond submitted", 0)) != nullptr; }, 2s, 4s));
    ASSERT_EQ(rig.node.submittedExtrinsics().size(), 1u);
    const staking_call::Call call = stakingCallOf(decodeSignedExtrinsic(rig.node.submittedExtrinsics().front()));
    const auto* unbond = call.getIf<staking_call::Unbond>();
    ASSERT_NE(unbond, nullptr);
    EXPECT_EQ(BigInt(unbond->value.value), oneZuvo()) << "the amount typed, not the bond";
    click(findButton(dialog, "OK"));
    ASSERT_TRUE(spinUntil([&] { return rig.window().navigator().depth() == 1; }));
}

TEST_F(StakingTest, AChainThatDoesNotChangeIsReadTenTimesTwoSecondsApart) {
    // The node accepts the extrinsic but its blocks never include it.
    TestNode* node = &rig.node;
    rig.node.setExtrinsicValidator(
        [node](const platform::scale::Bytes& bytes, const TestNode&) { return settleSubmission(bytes, *node, false); });
    rig.addTestAccount();
    setLedger(rig.node, testAccountAddress(), makeLedger(testAccountAddress(), oneZuvo()));
    rig.startAndWaitForBalance();
    openAndLoad();
    typeInto(field(StakingScreen::kUnbondAmountLabel), "0.5");

    click(rig.button("Unbond"));
    ASSERT_TRUE(spinUntil([&] { return rig.node.submittedExtrinsics().size() == 1; }));
    settle(20);
    const std::string key = ledgerStorageKey(testAccountAddress());
    const size_t before = storageReads(rig.node, key);
    for (int pass = 1; pass <= 10; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(waitForDialog("Unbond submitted", 50), nullptr);
        rig.clock.advance(1'999ms);
        settle(20);
        EXPECT_EQ(storageReads(rig.node, key), before + pass - 1);
        rig.clock.advance(1ms);
        ASSERT_TRUE(spinUntil([&] { return storageReads(rig.node, key) == before + pass; }));
        ASSERT_TRUE(spinUntil([&] { return rig.button("Refresh staking status")->isEnabled(); }));
    }
    QDialog* dialog = waitForDialog("Unbond submitted");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(hasLabel(&rig.window(), "Bonded: 1 ZUVO"));
    click(findButton(dialog, "OK"));
    ASSERT_TRUE(spinUntil([&] { return rig.window().navigator().depth() == 1; }));
}

TEST_F(StakingTest, PressesWhileAnActionRunsStartNothing) {
    rig.addTestAccount();
    rig.startAndWaitForBalance();
    openAndLoad();
    typeInto(field(StakingScreen::kBondAmountLabel), "0.5");
    typeInto(field(StakingScreen::kUnbondAmountLabel), "0.1");

    rig.auth->answers = {Answer::pending};
    click(rig.button("Bond & Nominate"));
    ASSERT_TRUE(spinUntil([&] { return rig.auth->pending != nullptr; }));
    // Both buttons say so and take no press, by mouse or keyboard; one that reaches the screen
    // anyway (the button's own signal) starts nothing either.
    const QList<QAbstractButton*> busy = findButtons(&rig.window(), "Submitting...");
    ASSERT_EQ(busy.size(), 2);
    for (QAbstractButton* button : busy) {
        EXPECT_FALSE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        button->click();
        emit button->clicked();
    }
    settle(20);
    EXPECT_EQ(rig.auth->reasons.size(), 1u);

    rig.auth->pending->setValue(true);
    ASSERT_TRUE(spinUntil([&] { return rig.node.submittedExtrinsics().size() == 2; }));
    QDialog* dialog = nullptr;
    ASSERT_TRUE(rig.advanceUntil([&] { return (dialog = waitForDialog("Staking submitted", 0)) != nullptr; }, 2s, 4s));
    settle(20);
    EXPECT_EQ(rig.auth->reasons.size(), 1u);
    EXPECT_EQ(rig.node.submittedExtrinsics().size(), 2u);
    click(findButton(dialog, "OK"));
    ASSERT_TRUE(spinUntil([&] { return rig.window().navigator().depth() == 1; }));
}

TEST(StakingLeave, LeavingMidActionNeitherCrashesNorShowsAnything) {
    struct Case {
        const char* name;
        bool duringAuthentication;
        size_t submitted;  // what reaches the node after the user left
    };
    // Past the gate the action goes on: both extrinsics are still submitted.
    const Case cases[] = {{"during authentication", true, 0}, {"during the guard", false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreensRig rig;
        setValidators(rig.node, testValidatorAddresses(3));
        rig.addTestAccount();
        rig.startAndWaitForBalance();
        ASSERT_NE(rig.openStaking(), nullptr);
        ASSERT_TRUE(spinUntil([&] { return !findField(&rig.window(), StakingScreen::kValidatorLabel)->text().isEmpty(); }));
        typeInto(findField(&rig.window(), StakingScreen::kBondAmountLabel), "0.5");
        rig.node.clearLog();
        if (c.duringAuthentication) {
            rig.auth->answers = {Answer::pending};
        } else {
            rig.node.script("rpc_methods", NodeScript::delayed(400ms), 1);
        }
        const auto shownBefore = rig.snackBars().size();

        click(rig.button("Bond & Nominate"));
        if (c.duringAuthentication) {
            ASSERT_TRUE(spinUntil([&] { return rig.auth->pending != nullptr; }));
        } else {
            ASSERT_TRUE(spinUntil([&] { return rig.node.count("rpc_methods") == 1; }));
        }
        click(rig.button("Back"));
        ASSERT_TRUE(spinUntil([&] { return rig.window().navigator().depth() == 1; }));
        // The page is destroyed too, as the event loop would, while its action goes on.
        settle(1);
        if (c.duringAuthentication) rig.auth->pending->setValue(true);
        if (c.submitted > 0) {
            ASSERT_TRUE(spinUntil([&] { return rig.node.submittedExtrinsics().size() == c.submitted; }));
        }
        // What goes on after the user left has come to rest, waiting on the clock.
        rig.waitUntilAtRest();
        rig.clock.advance(2s);
        settle(20);

        EXPECT_EQ(rig.node.submittedExtrinsics().size(), c.submitted);
        EXPECT_EQ(openDialog(), nullptr);
        EXPECT_EQ(rig.snackBars().size(), shownBefore);
        EXPECT_NE(rig.home(), nullptr);
    }
}

} // namespace
} // namespace zuvo::screens

namespace zuvo::screens {
namespace {

// The person leaves while the account's phrase is read from the store: the action ends there,
// and the copy it was handed is wiped before it goes back to the heap, as on every other way
// out. The store keeps the phrase with white space around it, so the watch (the trimmed phrase
// and the end of its text) sees only the trimmed copies the wallet hands along, not the store's.
TEST(StakingLeave, LeavingAsThePhraseIsReadWipesIt) {
    ScreensRig rig;
    setValidators(rig.node, testValidatorAddresses(3));
    rig.addAccount("1", "Main", testAccountAddress(), std::string(" ") + kTestAccountPhrase + "\n");
    rig.startAndWaitForBalance();
    ASSERT_NE(rig.openStaking(), nullptr);
    ASSERT_TRUE(spinUntil([&] { return !findField(&rig.window(), StakingScreen::kValidatorLabel)->text().isEmpty(); }));
    typeInto(findField(&rig.window(), StakingScreen::kBondAmountLabel), "0.5");
    rig.store.holdWhen([](const FakeSecureStore::Call& call) { return call.key == "acc_mnemonic_1"; });

    const testing::FreedTextWatch watch(std::string(kTestAccountPhrase) + std::string(1, '\0'));
    click(rig.button("Bond & Nominate"));
    ASSERT_TRUE(spinUntil([&] { return rig.store.holding(); }));
    click(rig.button("Back"));
    ASSERT_TRUE(spinUntil([&] { return rig.window().navigator().depth() == 1; }));
    rig.store.release();
    settle(20);
    EXPECT_EQ(watch.hits(), 0u);
    EXPECT_TRUE(rig.node.submittedExtrinsics().empty());
}

} // namespace
} // namespace zuvo::screens

namespace zuvo::screens {
namespace {

// A refused action gives the keyboard focus back to the button it came from: it does not move
// on to the next field while the buttons rest, nor scroll the page to it.
TEST_F(StakingTest, AfterARefusedBondTheFocusStaysOnItsButtonAndThePageDoesNotScroll) {
    rig.addTestAccount();
    rig.startAndWaitForBalance();
    openAndLoad();
    typeInto(field(StakingScreen::kBondAmountLabel), "0.5");
    rig.node.setExtrinsicValidator(
        [](const platform::scale::Bytes&, const TestNode&) { return ExtrinsicVerdict::refuse("Inability to pay some fees"); });
    QAbstractButton* bond = rig.button("Bond & Nominate");
    bond->setFocus();
    auto* page = rig.staking()->findChild<QScrollArea*>();
    ASSERT_NE(page, nullptr);
    const int scrolled = page->verticalScrollBar()->value();
    QTest::keyClick(bond, Qt::Key_Space);
    ASSERT_TRUE(
        rig.waitForSnackBar("Bond & Nominate failed: Exception: Invalid Transaction: Inability to pay some fees (code 1010)"))
        << rig.snackBars().join(" | ").toStdString();
    ASSERT_TRUE(idle());
    EXPECT_EQ(QApplication::focusWidget(), bond)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    EXPECT_EQ(page->verticalScrollBar()->value(), scrolled);
    saveScreenshot(&rig.window(), "staking_refused");
}

} // namespace
} // namespace zuvo::screens
