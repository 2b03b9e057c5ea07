// The operations screen against the test node: its layout and fields, the input parsers and
// the order in which a button reads its fields, the banner, and Home's way to the screen with
// its authentication callback.
#include "nelk_operations_rig.h"

#include "platform/errors/errors.h"
#include "platform/ui/banner.h"
#include "platform/ui/drop_down.h"
#include "platform/ui/scaffold.h"
#include "platform/ui/tab_bar.h"
#include "platform/ui/widgets.h"
#include "screens/nelk/nelk_operations_screen.h"

#include <QAbstractItemView>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <variant>

namespace zuvo::screens {
namespace {

using namespace std::chrono_literals;
using namespace zuvo::testing;
using namespace testing;
using testing::ScreensRig;
using Screen = NelkOperationsScreen;

// ---- The parsers -------------------------------------------------------------------------

/// What a parser gave: its value as text, "none", or the error's text form.
using Parse = std::function<std::string()>;

// Folds both ways a parser can end into one string, so the table below can compare a value and a
// thrown error in the same column. Only exceptions derived from std::exception are turned into
// text; anything else escapes and fails the test.
std::string outcome(const Parse& parse) {
    try {
        // The parser runs here, inside the try. The rows hold closures rather than results, so a
        // throwing parser does not abort the building of the table.
        return parse();
    } catch (const std::exception& e) {
        return platform::errors::errorText(e);
    }
}

// "none" keeps a blank field apart from a typed zero, which reads "0".
std::string shown(const std::optional<uint32_t>& value) {
    return value ? std::to_string(*value) : "none";
}

// The amount is printed as a whole number of base units, 18 decimal places below one ZUVK, so no
// rounding can hide a difference: "1.0000000000000000019" reads 1000000000000000001, its
// nineteenth decimal dropped.
std::string shown(const std::optional<core::Amount>& value) {
    return value ? value->str() : "none";
}

// Covers the optional parsers, which give "none" for a blank field, and the required ones, which
// throw for it. Texts are compared whole, so changing the wording of a message means changing its
// row here.
TEST(NelkOperationsParsers, EachGivesItsValueOrItsExactText) {
    struct Row {
        const char* what;
        Parse parse;
        std::string expected;
    };
    // Builds a deferred call from the field's text and its label. The copies are of pointers only,
    // which is enough because every caller passes string literals. The label is what opens the
    // expected message, as in "Item exceeds u32."
    const auto u32 = [](const char* text, const char* label) {
        return [=] { return shown(Screen::_optionalU32(text, label)); };
    };
    // The same deferral for amounts. Blank gives "none" and "0" gives 0, while a negative,
    // malformed or over-large text gives one shared message under the label.
    const auto zuvo = [](const char* text, const char* label) {
        return [=] { return shown(Screen::_optionalZuvo(text, label)); };
    };
    // The rows sit on both sides of each limit. 4294967295 is the largest u32 and passes;
    // 4294967296 is still all digits, so it is a RangeError and not a FormatException. A bid
    // treats blank and "0" alike, as not greater than zero, but "-2" as no valid amount; "0.25"
    // becomes 250000000000000000 base units.
    const std::vector<Row> rows = {
        {"leading zero", u32("007", "Collection"), "FormatException: Collection must be an unsigned integer."},
        {"one above u32", u32("4294967296", "Collection"), "RangeError: Collection exceeds u32."},
        {"far above u32", u32("123456789012345678901234", "Item"), "RangeError: Item exceeds u32."},
        {"largest u32", u32("4294967295", "Collection"), "4294967295"},
        {"zero", u32("0", "Item"), "0"},
        {"trimmed", u32("  42 \t", "Item"), "42"},
        {"empty", u32("   ", "Item"), "none"},
        {"sign", u32("+1", "Item"), "FormatException: Item must be an unsigned integer."},
        {"negative", u32("-1", "Page"), "FormatException: Page must be an unsigned integer."},
        {"separator", u32("1_000", "Duration"), "FormatException: Duration must be an unsigned integer."},
        {"non-ASCII digit", u32("\xd9\xa3", "Era"), "FormatException: Era must be an unsigned integer."},
        {"required and empty", [] { return std::to_string(Screen::_requiredU32("", "Era")); },
         "FormatException: Era is required."},
        {"required and bad", [] { return std::to_string(Screen::_requiredU32("x", "Era")); },
         "FormatException: Era must be an unsigned integer."},
        {"validator blank", [] { return Screen::_requiredText("  "); }, "FormatException: Validator is required."},
        {"validator trimmed", [] { return Screen::_requiredText(" 5Grw \n"); }, "5Grw"},
        {"price below zero", zuvo("-1", "Price"), "FormatException: Price is not a valid ZUVK amount."},
        {"price not a number", zuvo("1.2.3", "Swap amount"), "FormatException: Swap amount is not a valid ZUVK amount."},
        {"price zero", zuvo("0", "Price"), "0"},
        {"price empty", zuvo("", "Witness amount"), "none"},
        {"more than 18 decimals are cut", zuvo(" 1.0000000000000000019 ", "Price"), "1000000000000000001"},
        // The chain's balances are u128 of base units.
        {"largest u128", zuvo("340282366920938463463.374607431768211455", "Price"),
         "340282366920938463463374607431768211455"},
        {"one above u128", zuvo("340282366920938463463.374607431768211456", "Swap amount"),
         "FormatException: Swap amount is not a valid ZUVK amount."},
        {"bid beyond u128", [] { return Screen::_requiredZuvo("340282366920938463464").str(); },
         "FormatException: Bid price is not a valid ZUVK amount."},
        {"bid zero", [] { return Screen::_requiredZuvo("0").str(); },
         "FormatException: Bid price must be greater than zero."},
        {"bid empty", [] { return Screen::_requiredZuvo(" ").str(); },
         "FormatException: Bid price must be greater than zero."},
        {"bid below zero", [] { return Screen::_requiredZuvo("-2").str(); },
         "FormatException: Bid price is not a valid ZUVK amount."},
        {"bid", [] { return Screen::_requiredZuvo("0.25").str(); }, "250000000000000000"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and row.what tells
    // which one failed.
    for (const Row& row : rows) {
        EXPECT_EQ(outcome(row.parse), row.expected) << row.what;
    }
    // Pins the fee ceiling to its exact integer, so a change to that limit has to be made here as
    // well.
    EXPECT_EQ(Screen::_approvedOperationFeeCeiling().str(), "5000000000");
}

// ---- Layout, fields and the banner -------------------------------------------------------

TEST(NelkOperationsScreenTest, TheThreeTabsShowTheirFieldsWithTheirStartingTexts) {
    // The account is added before the wallet starts, so that there is a balance for
    // startAndWaitForBalance to wait for.
    ScreensRig rig;
    rig.addTestAccount();
    rig.startAndWaitForBalance();
    Screen* screen = openOperations(rig);
    // openOperations returns null when the screen did not become the top route, and everything
    // below dereferences this pointer.
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->selectedAddress(), testAccountAddress());
    EXPECT_EQ(screen->findChild<platform::ui::AppBar*>()->title(), Screen::kTitle);
    auto* tabs = screen->findChild<platform::ui::TabBar*>();
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tab(0)->text(), "NFT read");
    EXPECT_EQ(tabs->tab(1)->text(), "NFT actions");
    EXPECT_EQ(tabs->tab(2)->text(), "Rewards");
    // banner() gives an empty string both when there is no banner widget and when its message is
    // blank, so either state passes here.
    EXPECT_TRUE(banner(rig).isEmpty());

    // NFT read.
    EXPECT_EQ(field(rig, "Collection")->text(), "1");
    EXPECT_EQ(field(rig, "Item (leave blank for collection metadata)")->text(), "");
    EXPECT_NE(rig.button("Read finalized NFT"), nullptr);
    EXPECT_EQ(field(rig, "Collection / send collection"), nullptr) << "only the chosen tab shows";
    saveScreenshot(&rig.window(), "operations_nft_read");

    // NFT actions: what each action shows; a hidden field keeps its text.
    chooseTab(rig, "NFT actions");
    auto* actions = screen->findChild<platform::ui::DropDown*>();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->label(), "Approved NFT action");
    // The order matters as well as the names: chooseAction casts an NftAction to int and uses it
    // as the index in this list. Reordering the entries without the enum would select the wrong
    // action, which the action() check in the loop below would catch.
    EXPECT_EQ(actions->entries(), (QStringList{"setPrice", "buyItem", "createSwap", "claimSwap"}));
    EXPECT_EQ(actions->shown(), std::optional<QString>("setPrice"));
    // The list opens with its four actions in view.
    actions->box()->showPopup();
    // Gives the popup time to be laid out, since the scroll range read next depends on its final
    // size.
    settle(10);
    // A scroll bar whose maximum is 0 has nowhere to move, which means that all the entries fit.
    EXPECT_EQ(actions->box()->view()->verticalScrollBar()->maximum(), 0);
    // A combo box shows its list in a window of its own, so the list's window is passed along with
    // the main one to get both into the picture.
    saveScreenshotWithPopup(&rig.window(), actions->box()->view()->window(), "operations_action_choice");
    actions->box()->hidePopup();
    EXPECT_EQ(field(rig, "Collection / send collection")->text(), "1");
    EXPECT_EQ(field(rig, "Item / send item")->text(), "");
    EXPECT_EQ(field(rig, "Price / bid / witness amount in ZUVK (optional where allowed)")->text(), "");
    // What one action is expected to show: the two desired or receive fields together, the
    // whitelisted buyer, the swap duration, and the switch for the direction of the price.
    struct Shows {
        Screen::NftAction action;
        bool desired, buyer, duration, direction;
    };
    // The two swap actions share the receive fields and the direction switch, but only createSwap
    // sets a duration. buyItem needs nothing beyond the common fields.
    for (const Shows& row : {Shows{Screen::NftAction::setPrice, false, true, false, false},
                             Shows{Screen::NftAction::buyItem, false, false, false, false},
                             Shows{Screen::NftAction::createSwap, true, false, true, true},
                             Shows{Screen::NftAction::claimSwap, true, false, false, true}}) {
        chooseAction(rig, row.action);
        const std::string name = Screen::nameOf(row.action).toStdString();
        EXPECT_EQ(screen->action(), row.action);
        // field() returns null for a field that is not on show, so comparing with null turns
        // visibility into a bool to match against the row.
        EXPECT_EQ(field(rig, "Desired / receive collection") != nullptr, row.desired) << name;
        EXPECT_EQ(field(rig, "Desired / receive item") != nullptr, row.desired) << name;
        EXPECT_EQ(field(rig, "Whitelisted buyer (optional)") != nullptr, row.buyer) << name;
        EXPECT_EQ(field(rig, "Swap duration in blocks") != nullptr, row.duration) << name;
        auto* direction = screen->findChild<platform::ui::SwitchTile*>();
        // The switch is looked up with findChild, which returns hidden widgets too. It is
        // therefore there for every action, and its visibility has to be asked for directly
        // instead of testing for null.
        EXPECT_EQ(direction->isVisible(), row.direction) << name;
        EXPECT_NE(rig.button("Estimate, review and sign once"), nullptr);
    }
    chooseAction(rig, Screen::NftAction::createSwap);
    EXPECT_EQ(field(rig, "Desired / receive collection")->text(), "1");
    EXPECT_EQ(field(rig, "Swap duration in blocks")->text(), "100");
    EXPECT_TRUE(screen->findChild<platform::ui::SwitchTile*>()->isChecked()) << "the price is sent by the offerer";
    // The new duration differs from the starting 100, so reading 7 after a detour through
    // setPrice, which hides the field, shows that the text was kept and not reset. The buyer's
    // text makes the same trip the other way, through createSwap.
    typeInto(field(rig, "Swap duration in blocks"), "7");
    chooseAction(rig, Screen::NftAction::setPrice);
    typeInto(field(rig, "Whitelisted buyer (optional)"), "buyer");
    chooseAction(rig, Screen::NftAction::createSwap);
    EXPECT_EQ(field(rig, "Swap duration in blocks")->text(), "7");
    saveScreenshot(&rig.window(), "operations_nft_actions");
    chooseAction(rig, Screen::NftAction::setPrice);
    EXPECT_EQ(field(rig, "Whitelisted buyer (optional)")->text(), "buyer");

    // The collection and item are one text on both NFT tabs.
    typeInto(field(rig, "Item / send item"), "9");
    chooseTab(rig, "NFT read");
    EXPECT_EQ(field(rig, "Item (leave blank for collection metadata)")->text(), "9");
    typeInto(field(rig, "Collection"), "4");
    chooseTab(rig, "NFT actions");
    EXPECT_EQ(field(rig, "Collection / send collection")->text(), "4");

    // Rewards.
    chooseTab(rig, "Rewards");
    EXPECT_EQ(field(rig, "Completed era")->text(), "");
    EXPECT_EQ(field(rig, "Historical validator")->text(), "");
    // Only the page starts filled in; era and validator have no default and must be typed before
    // either Rewards button can get past its parsers.
    EXPECT_EQ(field(rig, "Exposure page")->text(), "0");
    auto* inspect = rig.button("Inspect finalized eligibility");
    ASSERT_NE(inspect, nullptr);
    EXPECT_TRUE(qobject_cast<platform::ui::OutlinedButton*>(inspect));
    EXPECT_TRUE(rig.button("Recheck, review and claim once")->isEnabled()) << "no inspection is needed first";
    saveScreenshot(&rig.window(), "operations_rewards");
}

// All rows run on one screen and hidden fields keep their text, so a row lists only what it
// changes and relies on what earlier rows left. The last row, for example, types only the receive
// item and fails on the "bad" amount left by the row before it. Reordering or removing rows can
// change what the others test.
TEST(NelkOperationsScreenTest, EachButtonReadsItsFieldsInOrderAndTheFirstBadOneNamesItself) {
    ScreensRig rig;
    rig.addTestAccount();
    rig.startAndWaitForBalance();
    ASSERT_NE(openOperations(rig), nullptr);
    // Taken once the screen is open, so the requests made by starting and opening are not counted
    // against the buttons.
    const size_t requests = rig.node.requests().size();

    // The action is empty for tabs without the drop-down, and expected leaves out the "Stopped
    // safely: " prefix that the loop adds.
    struct Row {
        const char* tab;
        std::optional<Screen::NftAction> action;
        std::vector<std::pair<QString, QString>> fields;
        const char* button;
        QString expected;
    };
    const QString amount = "Price / bid / witness amount in ZUVK (optional where allowed)";
    // Several rows leave more than one field bad at once, and the one named shows which is read
    // first. The same receive item is optional for createSwap, which goes on past a blank one to
    // the amount, but required for claimSwap, which stops there.
    const std::vector<Row> rows = {
        {"NFT read", {}, {{"Collection", "007"}}, "Read finalized NFT",
         "FormatException: Collection must be an unsigned integer."},
        {"NFT read", {}, {{"Collection", "4294967296"}}, "Read finalized NFT", "RangeError: Collection exceeds u32."},
        {"NFT read", {}, {{"Collection", "1"}, {"Item (leave blank for collection metadata)", "1.5"}},
         "Read finalized NFT", "FormatException: Item must be an unsigned integer."},
        // The era is read before the validator, the validator before the page.
        {"Rewards", {}, {{"Completed era", ""}, {"Historical validator", ""}, {"Exposure page", "x"}},
         "Inspect finalized eligibility", "FormatException: Era is required."},
        {"Rewards", {}, {{"Completed era", "3"}, {"Historical validator", " "}, {"Exposure page", "x"}},
         "Inspect finalized eligibility", "FormatException: Validator is required."},
        {"Rewards", {}, {{"Completed era", "3"}, {"Historical validator", "v"}, {"Exposure page", ""}},
         "Recheck, review and claim once", "FormatException: Page is required."},
        {"Rewards", {}, {{"Completed era", ""}, {"Historical validator", ""}}, "Recheck, review and claim once",
         "FormatException: Era is required."},
        // NFT actions: collection, item, then the action's own fields.
        {"NFT actions", Screen::NftAction::buyItem, {{"Collection / send collection", "1"}, {"Item / send item", ""}},
         "Estimate, review and sign once", "FormatException: Item is required."},
        {"NFT actions", Screen::NftAction::buyItem, {{"Item / send item", "2"}, {amount, "0"}},
         "Estimate, review and sign once", "FormatException: Bid price must be greater than zero."},
        {"NFT actions", Screen::NftAction::setPrice, {{amount, "-1"}}, "Estimate, review and sign once",
         "FormatException: Price is not a valid ZUVK amount."},
        // Too large for the chain: refused before the fee estimate asks for authentication.
        {"NFT actions", Screen::NftAction::buyItem, {{amount, "340282366920938463464"}},
         "Estimate, review and sign once", "FormatException: Bid price is not a valid ZUVK amount."},
        {"NFT actions", Screen::NftAction::createSwap,
         {{"Desired / receive collection", ""}, {amount, "bad"}, {"Swap duration in blocks", ""}},
         "Estimate, review and sign once", "FormatException: Desired collection is required."},
        {"NFT actions", Screen::NftAction::createSwap,
         {{"Desired / receive collection", "1"}, {"Desired / receive item", "01"}}, "Estimate, review and sign once",
         "FormatException: Desired item must be an unsigned integer."},
        {"NFT actions", Screen::NftAction::createSwap, {{"Desired / receive item", ""}, {amount, "bad"}},
         "Estimate, review and sign once", "FormatException: Swap amount is not a valid ZUVK amount."},
        {"NFT actions", Screen::NftAction::createSwap, {{amount, ""}, {"Swap duration in blocks", ""}},
         "Estimate, review and sign once", "FormatException: Duration is required."},
        {"NFT actions", Screen::NftAction::claimSwap, {{"Desired / receive item", ""}, {amount, "bad"}},
         "Estimate, review and sign once", "FormatException: Receive item is required."},
        {"NFT actions", Screen::NftAction::claimSwap, {{"Desired / receive item", "3"}},
         "Estimate, review and sign once", "FormatException: Witness amount is not a valid ZUVK amount."},
    };
    for (const Row& row : rows) {
        chooseTab(rig, row.tab);
        // The action is chosen before any typing, because field() finds only the fields that the
        // current action shows.
        if (row.action) chooseAction(rig, *row.action);
        for (const auto& [label, text] : row.fields) {
            QLineEdit* edit = field(rig, label);
            ASSERT_NE(edit, nullptr) << label.toStdString();
            typeInto(edit, text);
        }
        // press() returns after the screen stops being busy, so the banner read next belongs to
        // this button and not to the previous row.
        press(rig, row.button);
        EXPECT_EQ(banner(rig), "Stopped safely: " + row.expected) << row.expected.toStdString();
    }
    EXPECT_EQ(rig.node.requests().size(), requests) << "a bad field stops before the node is asked";
    EXPECT_TRUE(rig.auth->reasons.empty()) << "and before anyone is asked to authenticate";
    saveScreenshot(&rig.window(), "operations_stopped_safely");

    // "Dismiss" clears the banner.
    click(findButton(&rig.window(), "Dismiss"));
    settle();
    EXPECT_TRUE(banner(rig).isEmpty());
    // The screen's own message must be gone too, not just the text in the banner widget.
    EXPECT_FALSE(operations(rig)->message().has_value());
}

// ---- Home's way to the screen ------------------------------------------------------------

TEST(NelkOperationsHome, WithoutAnAccountOrANodeHomeSaysSoAndPushesNothing) {
    {
        // Each case has its own block, so the first rig is destroyed before the second one is
        // built.
        ScreensRig rig;
        rig.start();
        ASSERT_TRUE(rig.waitForLabel("No active account"));
        click(rig.button(kOperations));
        ASSERT_TRUE(rig.waitForSnackBar("Select an account first."));
        // A depth of 1 is Home alone, so nothing was pushed.
        EXPECT_EQ(rig.window().navigator().depth(), 1);
    }
    {
        ScreensRig rig;
        // Scripted before the wallet starts, so that its first connection already gets this reply
        // and fails. The account is added so that the press gets past the account message and
        // reaches the one about the node.
        rig.node.script("system_chain", NodeScript::reply("zuvo"));
        rig.addTestAccount();
        rig.start();
        ASSERT_TRUE(spinUntil([&] { return rig.connectionRow().startsWith("Connection error"); }));
        click(rig.button(kOperations));
        ASSERT_TRUE(rig.waitForSnackBar("Not connected to the ZUVO node."));
        EXPECT_EQ(rig.window().navigator().depth(), 1);
    }
}

TEST(NelkOperationsHome, ASecondPressWhileTheFirstConnectsIsIgnored) {
    ScreensRig rig;
    rig.addTestAccount();
    rig.startAndWaitForBalance();
    // The first press's readiness check is held at the node, so the second press finds it running.
    FakeClock nodeClock;
    // With a fake clock the delayed reply stays held until the test advances it, so the second
    // press falls within the first one's check however slow the machine is.
    rig.node.setClock(&nodeClock);
    rig.node.script("system_chain", NodeScript::delayed(1s), 1);
    // Starting the wallet may already have asked for the chain, so the count is compared with this
    // baseline rather than with zero.
    const size_t checks = rig.node.count("system_chain");
    QAbstractButton* action = rig.button(kOperations);
    click(action);
    // Waits until the first press's request has reached the node; a second click before that might
    // not find the check under way.
    ASSERT_TRUE(spinUntil([&] { return rig.node.count("system_chain") == checks + 1; }));
    click(action);
    // Leaves time for a second request to show up, had the second press started one, before the
    // held reply is released.
    settle(20);
    nodeClock.advance(1s);
    ASSERT_TRUE(spinUntil([&] { return operations(rig) != nullptr; }));
    // A second push would come after the first, so the test lingers before counting: depth 2 is
    // Home plus exactly one operations screen.
    settle(20);
    EXPECT_EQ(rig.window().navigator().depth(), 2);
    EXPECT_EQ(rig.node.count("system_chain"), checks + 1);
    saveScreenshot(&rig.window(), "operations_opened");
}

// Goes through the callback's outcomes in turn: success, a declined prompt, a switch of account
// during the prompt, another account already active, and Home removed. The recorded reasons double
// as a count of prompts, which is how the last two are shown to give up before asking.
TEST(NelkOperationsHome, TheCallbackGivesThePhraseOnlyForTheAccountActiveAtOpening) {
    ScreensRig rig;
    rig.addTestAccount();
    rig.addAccount("2", "Savings", testRecipientAddress(), kTestRecipientPhrase);
    rig.startAndWaitForBalance();
    Screen* screen = openOperations(rig);
    ASSERT_NE(screen, nullptr);
    // Held as the test's own value, so it can still be called at the end, when the screen it came
    // from has been taken off the navigator.
    const Screen::Authenticate authenticate = screen->authenticate();

    // Account A, still active: authenticated for the reason given, A's phrase.
    EXPECT_EQ(runTask(authenticate("Authenticate to sign SecurityBudget.claim_reward_page")),
              std::optional<std::string>(kTestAccountPhrase));
    EXPECT_EQ(rig.auth->reasons, (std::vector<std::string>{"Authenticate to sign SecurityBudget.claim_reward_page"}));

    // Declined: nothing.
    rig.auth->answers = {FakeDeviceAuthScript::Answer::refused};
    // The default is refused as well, so a further attempt cannot succeed and the dialog stays
    // until Cancel is clicked. The default goes back to verified afterwards for the steps that
    // follow.
    rig.auth->defaultAnswer = FakeDeviceAuthScript::Answer::refused;
    auto declined = authenticate("Authenticate to estimate the Nfts.buy_item fee");
    ASSERT_TRUE(spinUntil([] { return openDialog() != nullptr; }));
    click(findButton(openDialog(), "Cancel"));
    EXPECT_EQ(runTask(std::move(declined)), std::nullopt);
    rig.auth->defaultAnswer = FakeDeviceAuthScript::Answer::verified;

    // The account switched while the user authenticates: nothing, though the prompt succeeded.
    rig.auth->pending = std::make_shared<platform::async::Completion<bool>>();
    rig.auth->answers = {FakeDeviceAuthScript::Answer::pending};
    auto switching = authenticate("Authenticate to sign Nfts.buy_item");
    // The third recorded reason, after the successful and the declined one, shows that the prompt
    // is now waiting. Switching before this point would test the check made ahead of the prompt
    // instead of the one after it.
    ASSERT_TRUE(spinUntil([&] { return rig.auth->reasons.size() == 3; }));
    runTask(rig.accounts().setActive("2"));
    rig.auth->pending->setValue(true);
    EXPECT_EQ(runTask(std::move(switching)), std::nullopt);

    // B active now: no prompt at all, nothing given; also with A active again but Home gone.
    EXPECT_EQ(runTask(authenticate("Authenticate to sign Nfts.buy_item")), std::nullopt);
    EXPECT_EQ(rig.auth->reasons.size(), 3u);
    // With the first account active again, the missing Home is the only thing left that can make
    // the callback give nothing.
    runTask(rig.accounts().setActive("1"));
    // Clears the whole stack, Home included, and leaves a blank screen in its place.
    rig.window().navigator().removeAllAndPush(new platform::ui::Screen);
    settle();
    EXPECT_EQ(runTask(authenticate("Authenticate to sign Nfts.buy_item")), std::nullopt);
    // Still three, so neither of the last two calls opened a prompt.
    EXPECT_EQ(rig.auth->reasons.size(), 3u);
}

} // namespace
} // namespace zuvo::screens
