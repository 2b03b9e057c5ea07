// The operations screen's reads and reviewed operations against the test node, its blocks and
// the loopback gateway: the NFT read and the reward-page inspection at the finalized head, the
// fresh gate of a claim, pricing and the review dialog, what stops an operation before the
// dialog opens, what each NFT field becomes in the call, and the reviewed call signed once,
// watched and verified.
#include "nelk_operations_rig.h"

#include "chain/nelk/nelk_call_plan.h"
#include "core/main/zuvo_wallet_app.h"
#include "platform/async/completion.h"
#include "generated/zuvo/pallets/nfts/queries.h"
#include "generated/zuvo/pallets/security_budget/queries.h"
#include "generated/zuvo/types/zuvo_runtime/runtime_call/runtime_call.h"
#include "platform/crypto/crypto.h"
#include "platform/hex/hex.h"
#include "platform/json/json.h"
#include "platform/ui/scaffold.h"
#include "support/node/extrinsic_check.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include <algorithm>
#include <set>

namespace zuvo::screens {
namespace {

using namespace std::chrono_literals;
using namespace zuvo::testing;
using namespace testing;
using Screen = NelkOperationsScreen;
using Answer = FakeDeviceAuthScript::Answer;
namespace json = platform::json;
namespace ss58 = platform::keys::ss58;
namespace runtime_call = generated::types::zuvo_runtime::runtime_call;

constexpr const char* kItemField = "Item (leave blank for collection metadata)";
constexpr const char* kAmountField = "Price / bid / witness amount in ZUVK (optional where allowed)";

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

class OperationsTest : public OperationsRig {
protected:
    /// Item 7 of collection 1 with the first approved object: owned by the test account at the
    /// finalized head, by another account at the best block.
    void plantOwnedItem() {
        NftEntries finalized{1, 7, keyOf(testAccountAddress()), "ipfs://" + firstCid()};
        finalized.plantInto(rig.node.finalizedState());
        NftEntries best = finalized;
        best.owner = filled(0x22);
        best.plantInto(rig.node.bestState());
    }

    std::string validator(uint8_t byte) const { return ss58::encode(filled(byte)); }

    /// An eligible page of this validator (era 5, page 0 of 2, 40 points, 250,000 base units of
    /// liability) as `change` leaves it, planted at the finalized head.
    void plantPage(uint8_t byte, const std::function<void(RewardPageEntries&)>& change = {}) {
        RewardPageEntries page;
        page.validator = filled(byte);
        if (change) change(page);
        page.plantInto(rig.node.finalizedState());
    }

    std::string finalizedHead() const { return rig.node.finalizedHead().hash; }
};

// ---- The NFT read ----------------------------------------------------------------------------

TEST_F(OperationsTest, TheNftIsReadAtTheFinalizedHeadWithItsVerifiedMetadata) {
    plantOwnedItem();
    open();
    typeInto(field(rig, kItemField), "7");
    press(rig, "Read finalized NFT");

    EXPECT_EQ(banner(rig), q("Verified metadata at finalized head " + finalizedHead() + "."));
    const std::string cid = firstCid();
    const std::string expected = "Owner: " + testAccountAddress() + "\nSelected account owns it: true\nURI: ipfs://" +
                                 cid + "\nSHA-256: " + rig.settings.approvedNftMetadata.at(cid).sha256 +
                                 "\nMetadata:\n" + json::toIndented(json::parse(object(cid)));
    EXPECT_EQ(snapshotText("nftSnapshot"), q(expected)) << "the finalized owner, not the best block's";
    ASSERT_EQ(gateway.requests().size(), 1u);
    EXPECT_EQ(gateway.requests().front().path, "/ipfs/" + cid);
    saveScreenshot(&rig.window(), "operations_nft_read_verified");
}

TEST_F(OperationsTest, WhatWasReadIsInViewUnderItsButton) {
    // The page scrolls no stop of Tab into view below the button: the read itself brings its
    // result into view, and keeps the button that has the focus in view too. At the window's
    // default size, and in a window a little smaller (as a desktop's frame and panels leave it),
    // where the result reaches below the view.
    plantOwnedItem();
    open();
    ASSERT_TRUE(activate(&rig.window()));
    struct Size {
        QSize size;
        const char* screenshot;
    };
    for (const Size& window : {Size{core::ZuvoWalletApp::kDefaultSize, "operations_nft_read_result_in_view"},
                               Size{QSize(420, 760), "operations_nft_read_result_in_view_smaller"}}) {
        SCOPED_TRACE(window.screenshot);
        rig.window().resize(window.size);
        auto* bar = screen()->findChild<QScrollArea*>()->verticalScrollBar();
        bar->setValue(0);
        settle();
        ASSERT_TRUE(tabTo(field(rig, kItemField))) << describeWidget(focusedWidget());
        typeKeys("7");
        QAbstractButton* read = rig.button("Read finalized NFT");
        ASSERT_TRUE(tabTo(read)) << describeWidget(focusedWidget());
        pressKey(Qt::Key_Space);
        ASSERT_TRUE(spinUntil([&] { return !screen()->busy(); }, 20'000));
        settle();
        ASSERT_TRUE(banner(rig).startsWith("Verified metadata at finalized head ")) << banner(rig).toStdString();

        auto* result = screen()->findChild<platform::ui::SelectableText*>("nftSnapshot");
        ASSERT_TRUE(result && result->isVisible());
        EXPECT_TRUE(result->text().endsWith("}")) << "the whole metadata object";
        EXPECT_TRUE(inView(result)) << "the metadata is cut off below the view";
        EXPECT_TRUE(inView(read)) << "the button scrolled out of view";
        EXPECT_EQ(focusedWidget(), read) << describeWidget(focusedWidget());
        saveScreenshot(&rig.window(), window.screenshot);
    }
}

TEST_F(OperationsTest, ABlankItemReadsTheCollectionsOwnMetadata) {
    plantOwnedItem();
    // The collection's own record and metadata name another approved object than its item 7.
    const std::string cid = std::next(rig.settings.approvedNftMetadata.begin())->first;
    NftEntries collection{1, std::nullopt, filled(0x44), "ipfs://" + cid};
    collection.plantInto(rig.node.finalizedState());
    open();
    typeInto(field(rig, kItemField), "   ");
    press(rig, "Read finalized NFT");

    EXPECT_EQ(banner(rig), q("Verified metadata at finalized head " + finalizedHead() + "."));
    const std::string expected = "Owner: " + ss58::encode(filled(0x44)) + "\nSelected account owns it: false\nURI: ipfs://" +
                                 cid + "\nSHA-256: " + rig.settings.approvedNftMetadata.at(cid).sha256 +
                                 "\nMetadata:\n" + json::toIndented(json::parse(object(cid)));
    EXPECT_EQ(snapshotText("nftSnapshot"), q(expected));
    ASSERT_EQ(gateway.requests().size(), 1u);
    EXPECT_EQ(gateway.requests().front().path, "/ipfs/" + cid) << "the collection's object, not item 7's";
}

// Space on a button runs its action; neither while it runs nor after it does the keyboard
// focus move on to the app bar's back arrow, so another Space never leaves the screen.
TEST_F(OperationsTest, TheFocusStaysWithTheScreenWhileAnActionRunsAndOnItsButtonAfter) {
    plantOwnedItem();
    open();
    NelkOperationsScreen* shown = screen();
    typeInto(field(rig, kItemField), "7");
    QAbstractButton* read = rig.button("Read finalized NFT");
    ASSERT_NE(read, nullptr);
    read->setFocus();
    QTest::keyClick(read, Qt::Key_Space);
    ASSERT_TRUE(shown->busy());
    QWidget* whileBusy = QApplication::focusWidget();
    EXPECT_EQ(whileBusy, shown) << (whileBusy ? whileBusy->metaObject()->className() : "nothing");
    if (whileBusy) QTest::keyClick(whileBusy, Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return !shown->busy(); }, 20'000));
    settle();
    EXPECT_EQ(operations(rig), shown) << "still the top route";
    EXPECT_EQ(QApplication::focusWidget(), read)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");

    // Space again: the same action, on the same screen.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return !shown->busy(); }, 20'000));
    settle();
    EXPECT_EQ(operations(rig), shown);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), read);
    EXPECT_EQ(gateway.requests().size(), 2u) << "both reads ran";
    saveScreenshot(&rig.window(), "operations_focus_kept");
}

TEST_F(OperationsTest, AFailedReadNamesItsCauseAndKeepsTheLastSnapshot) {
    plantOwnedItem();
    // Item 8 belongs to another account; 9 has no metadata; 10 names an object outside the
    // approved set.
    NftEntries others{1, 8, filled(0x33), "ipfs://" + firstCid()};
    others.plantInto(rig.node.finalizedState());
    NftEntries bare{1, 9, filled(0x33), std::nullopt};
    bare.plantInto(rig.node.finalizedState());
    NftEntries unapproved{1, 10, filled(0x33), "ipfs://bafkreigh2akiscaildcqabsyg3dfr6chu3fgpregiymsck7e7aqa4s52zy"};
    unapproved.plantInto(rig.node.finalizedState());
    open();
    typeInto(field(rig, kItemField), "8");
    press(rig, "Read finalized NFT");
    const QString another = snapshotText("nftSnapshot");
    EXPECT_TRUE(another.startsWith(q("Owner: " + ss58::encode(filled(0x33)) + "\nSelected account owns it: false\n")))
        << another.toStdString();

    struct Row {
        const char* item;
        QString expected;
    };
    for (const Row& row : {Row{"11", "Stopped safely: Bad state: NFT item does not exist."},
                           Row{"9", "Stopped safely: Bad state: NFT item has no metadata reference."},
                           Row{"10", "Stopped safely: Bad state: NFT metadata CID is not in the approved NELK set."}}) {
        typeInto(field(rig, kItemField), row.item);
        press(rig, "Read finalized NFT");
        EXPECT_EQ(banner(rig), row.expected) << row.item;
        EXPECT_EQ(snapshotText("nftSnapshot"), another) << row.item;
    }
    EXPECT_EQ(gateway.requests().size(), 1u) << "only the approved object was fetched";
}

// ---- The reward-page inspection -----------------------------------------------------------------

TEST_F(OperationsTest, TheInspectionShowsThePageAndWhatTheGateSays) {
    plantPage(0x41);
    plantPage(0x42, [](RewardPageEntries& page) { page.claimed = true; });
    plantPage(0x43, [](RewardPageEntries& page) { page.era = 7; });
    open();
    struct Row {
        uint8_t validator;
        const char* era;
        QString message;
        QString snapshot;
    };
    const QString eligible = "This finalized reward page passes the native eligibility gate.";
    const QString not_ = "This finalized reward page is not currently eligible.";
    for (const Row& row : {
             Row{0x41, "5", eligible,
                 "Eligible: true\nPoints: 40\nPage count: 2\nEra liability: 0.00000000000025 ZUVK\nClaimed: "
                 "false\nExpired: false"},
             Row{0x42, "5", not_,
                 "Eligible: false\nPoints: 40\nPage count: 2\nEra liability: 0.00000000000025 ZUVK\nClaimed: "
                 "true\nExpired: false"},
             // The active era itself is not completed yet.
             Row{0x43, "7", not_,
                 "Eligible: false\nPoints: 40\nPage count: 2\nEra liability: 0.00000000000025 ZUVK\nClaimed: "
                 "false\nExpired: false"},
         }) {
        fillReward(row.era, validator(row.validator), "0");
        press(rig, "Inspect finalized eligibility");
        EXPECT_EQ(banner(rig), row.message) << row.era;
        EXPECT_EQ(snapshotText("rewardSnapshot"), row.snapshot) << int(row.validator);
        if (row.validator == 0x41) saveScreenshot(&rig.window(), "operations_rewards_inspected");
    }
}

// ---- Before the review dialog -------------------------------------------------------------------

TEST_F(OperationsTest, TheClaimIsPricedAndReviewedInFullAndCancelLeavesNothing) {
    plantPage(0x41);
    rig.node.queryInfo = json::Map{{"partialFee", "5000000000"}};
    open();
    fillReward("5", validator(0x41), "0");
    click(rig.button("Recheck, review and claim once"));
    QDialog* dialog = reviewDialog();
    ASSERT_NE(dialog, nullptr) << "a fee at the ceiling opens the review";
    EXPECT_TRUE(screen()->busy());
    EXPECT_FALSE(rig.button("Inspect finalized eligibility")->isEnabled());

    const std::string call =
        chain::NelkCallFactory(std::make_shared<generated::zuvo::Zuvo>(nullptr)).claimRewardPage(5, 0, validator(0x41)).callHex();
    const std::string expected = "Claim one eligible NELK SecurityBudget reward page\n\nSecurityBudget.claim_reward_page\n"
                                 "{\n  \"era\": 5,\n  \"validator\": \"" + validator(0x41) +
                                 "\",\n  \"page\": 0\n}\n\nSigner: " + testAccountAddress() +
                                 "\nEstimated fee: 0.000000005 ZUVK\nTip: 0 ZUVK\nCall: " + call;
    EXPECT_EQ(reviewTextOf(dialog), q(expected));
    EXPECT_EQ(rig.auth->reasons, std::vector<std::string>{"Authenticate to estimate the SecurityBudget.claim_reward_page fee"});
    EXPECT_TRUE(findButton(dialog, "Authenticate and sign once"));
    saveScreenshot(dialog, "operations_review_dialog");

    click(findButton(dialog, "Cancel"));
    ASSERT_TRUE(spinUntil([&] { return !screen()->busy(); }));
    settle();
    EXPECT_TRUE(banner(rig).isEmpty());
    EXPECT_TRUE(journal().empty());
    EXPECT_TRUE(rig.node.requestsFor("author_submitAndWatchExtrinsic").empty());
    EXPECT_EQ(rig.auth->reasons.size(), 1u) << "no second authentication";
    EXPECT_EQ(snapshotText("rewardSnapshot").left(14), "Eligible: true") << "the fresh snapshot is shown";
}

TEST_F(OperationsTest, WhatStopsAClaimBeforeTheDialog) {
    plantPage(0x41);
    open();
    fillReward("5", validator(0x41), "0");

    // One base unit above the ceiling: the screen's own check, before any dialog.
    rig.node.queryInfo = json::Map{{"partialFee", "5000000001"}};
    press(rig, "Recheck, review and claim once");
    EXPECT_EQ(banner(rig), "Stopped safely: Bad state: Estimated fee exceeds the approved 0.000000005 ZUVK ceiling.");
    EXPECT_EQ(openDialog(), nullptr);
    rig.node.queryInfo = json::Map{{"partialFee", "1000000"}};

    // The estimate's authentication refused: nothing shown, nothing journalled, nothing priced.
    rig.auth->answers = {Answer::refused};
    const size_t priced = rig.node.count("payment_queryInfo");
    click(rig.button("Recheck, review and claim once"));
    ASSERT_TRUE(spinUntil([] { return openDialog() != nullptr; }));
    click(findButton(openDialog(), "Cancel"));
    ASSERT_TRUE(spinUntil([&] { return !screen()->busy(); }));
    settle();
    EXPECT_TRUE(banner(rig).isEmpty());
    EXPECT_EQ(reviewDialog(200), nullptr);
    EXPECT_EQ(rig.node.count("payment_queryInfo"), priced);

    // Inspected as eligible, claimed by the time of the recheck: the fresh gate stops it, and no
    // authentication is asked for.
    press(rig, "Inspect finalized eligibility");
    ASSERT_EQ(banner(rig), "This finalized reward page passes the native eligibility gate.");
    plantPage(0x41, [](RewardPageEntries& page) { page.claimed = true; });
    const size_t asked = rig.auth->reasons.size();
    press(rig, "Recheck, review and claim once");
    EXPECT_EQ(banner(rig), "Stopped safely: Bad state: The fresh finalized reward-page gate did not pass.");
    EXPECT_EQ(rig.auth->reasons.size(), asked);
    EXPECT_EQ(openDialog(), nullptr);

    // Unclaimed but not eligible (its era has not ended yet): the fresh gate stops it just the same.
    plantPage(0x42, [](RewardPageEntries& page) { page.activeEra = page.era; });
    fillReward("5", validator(0x42), "0");
    press(rig, "Recheck, review and claim once");
    EXPECT_EQ(banner(rig), "Stopped safely: Bad state: The fresh finalized reward-page gate did not pass.");
    EXPECT_EQ(rig.auth->reasons.size(), asked);
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_TRUE(journal().empty());
}

TEST_F(OperationsTest, AnNftActionIsReviewedWithTheFieldsAsTyped) {
    open();
    chooseTab(rig, "NFT actions");
    chooseAction(rig, Screen::NftAction::setPrice);
    typeInto(field(rig, "Item / send item"), "7");
    typeInto(field(rig, kAmountField), "0");
    // Blanks only, Unicode ones among them (no-break space, em space, the byte-order mark).
    typeInto(field(rig, "Whitelisted buyer (optional)"), QString::fromUtf8("  \u00a0\u2003\ufeff "));
    click(rig.button("Estimate, review and sign once"));
    QDialog* dialog = reviewDialog();
    ASSERT_NE(dialog, nullptr);
    // A price of 0 is a listing at 0, and a blank buyer is none.
    const QString text = reviewTextOf(dialog);
    EXPECT_TRUE(text.startsWith("List the NFT for sale\n\nNfts.set_price\n{\n  \"collection\": 1,\n  \"item\": 7,\n"
                                "  \"price\": \"0\",\n  \"whitelistedBuyer\": null\n}\n\nSigner: "))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\nEstimated fee: 0.000000000001 ZUVK\nTip: 0 ZUVK\nCall: 0x")) << text.toStdString();
    click(findButton(dialog, "Cancel"));
    ASSERT_TRUE(spinUntil([&] { return !screen()->busy(); }));
    EXPECT_TRUE(journal().empty());
}

// ---- What the fields become in the call -------------------------------------------------------

/// The call under "Call: " in a review text, as "0x" and hex.
std::string reviewedCallHex(const QString& review) {
    return review.section("\nCall: ", 1).toStdString();
}

/// A call given as hex, as the JSON of its decoded runtime call.
std::string callJson(const std::string& hex) {
    return json::toCompact(runtime_call::RuntimeCallCodec.decode(platform::hex::decode(hex)).toJson());
}

/// A 32-byte account id as the call's JSON writes it.
std::string idJson(const std::string& address) {
    std::string out = "[";
    for (const uint8_t byte : ss58::decode(address).publicKey) out += (out.size() > 1 ? "," : "") + std::to_string(byte);
    return out + "]";
}

TEST_F(OperationsTest, EachNftFieldAndTheDirectionSwitchReachTheirOwnArgument) {
    open();
    chooseTab(rig, "NFT actions");
    struct Row {
        const char* what;
        Screen::NftAction action;
        std::vector<std::pair<QString, QString>> fields;
        bool sentByOfferer;
        std::string call;
    };
    // Every field of a row carries a value of its own, so that two fields that trade places show.
    const std::vector<Row> rows = {
        {"setPrice with a buyer", Screen::NftAction::setPrice,
         {{"Collection / send collection", "41"}, {"Item / send item", "42"}, {kAmountField, "0.000000000000000043"},
          {"Whitelisted buyer (optional)", q(" " + testRecipientAddress() + " ")}},
         true,
         R"({"Nfts":{"set_price":{"collection":41,"item":42,"price":"43","whitelistedBuyer":{"Id":)" +
             idJson(testRecipientAddress()) + "}}}}"},
        {"setPrice with a buyer between Unicode blanks", Screen::NftAction::setPrice,
         {{"Whitelisted buyer (optional)",
           QString::fromUtf8("\u00a0\u2003 ") + q(testRecipientAddress()) + QString::fromUtf8("\u2003\ufeff\u00a0")}},
         true,
         R"({"Nfts":{"set_price":{"collection":41,"item":42,"price":"43","whitelistedBuyer":{"Id":)" +
             idJson(testRecipientAddress()) + "}}}}"},
        {"buyItem", Screen::NftAction::buyItem,
         {{"Collection / send collection", "31"}, {"Item / send item", "32"}, {kAmountField, "0.000000000000000033"}},
         true, R"({"Nfts":{"buy_item":{"collection":31,"item":32,"bidPrice":"33"}}})"},
        {"createSwap sent by the offerer", Screen::NftAction::createSwap,
         {{"Collection / send collection", "11"}, {"Item / send item", "12"}, {"Desired / receive collection", "13"},
          {"Desired / receive item", "14"}, {kAmountField, "0.000000000000000015"}, {"Swap duration in blocks", "16"}},
         true,
         R"({"Nfts":{"create_swap":{"offeredCollection":11,"offeredItem":12,"desiredCollection":13,)"
         R"("maybeDesiredItem":14,"maybePrice":{"amount":"15","direction":"Send"},"duration":16}}})"},
        {"createSwap received, any item", Screen::NftAction::createSwap,
         {{"Desired / receive item", ""}}, false,
         R"({"Nfts":{"create_swap":{"offeredCollection":11,"offeredItem":12,"desiredCollection":13,)"
         R"("maybeDesiredItem":null,"maybePrice":{"amount":"15","direction":"Receive"},"duration":16}}})"},
        {"claimSwap sent by the offerer", Screen::NftAction::claimSwap,
         {{"Collection / send collection", "21"}, {"Item / send item", "22"}, {"Desired / receive collection", "23"},
          {"Desired / receive item", "24"}, {kAmountField, "0.000000000000000025"}},
         true,
         R"({"Nfts":{"claim_swap":{"sendCollection":21,"sendItem":22,"receiveCollection":23,"receiveItem":24,)"
         R"("witnessPrice":{"amount":"25","direction":"Send"}}}})"},
        {"claimSwap received", Screen::NftAction::claimSwap, {}, false,
         R"({"Nfts":{"claim_swap":{"sendCollection":21,"sendItem":22,"receiveCollection":23,"receiveItem":24,)"
         R"("witnessPrice":{"amount":"25","direction":"Receive"}}}})"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        chooseAction(rig, row.action);
        for (const auto& [label, text] : row.fields) {
            QLineEdit* edit = field(rig, label);
            ASSERT_NE(edit, nullptr) << label.toStdString();
            typeInto(edit, text);
        }
        auto* direction = screen()->findChild<platform::ui::SwitchTile*>();
        if (direction->isChecked() != row.sentByOfferer) click(direction->toggle());
        click(rig.button("Estimate, review and sign once"));
        QDialog* dialog = reviewDialog();
        ASSERT_NE(dialog, nullptr) << banner(rig).toStdString();
        EXPECT_EQ(callJson(reviewedCallHex(reviewTextOf(dialog))), row.call);
        click(findButton(dialog, "Cancel"));
        ASSERT_TRUE(spinUntil([&] { return !screen()->busy(); }));
    }
    EXPECT_TRUE(journal().empty());
}

// ---- NFT actions signed once ------------------------------------------------------------------

class NftSubmissionTest : public OperationsTest {
protected:
    /// An item in both states, as blocks carry calls out on both.
    void plantItem(uint32_t collection, uint32_t item, const std::array<uint8_t, 32>& owner) {
        const NftEntries entries{collection, item, owner, std::nullopt};
        entries.plantInto(rig.node.bestState());
        entries.plantInto(rig.node.finalizedState());
    }
    template <class K1, class K2, class V>
    void plant(const generated::zuvo::StorageDoubleMap<K1, K2, V>& entry, const K1& a, const K2& b, const V& value) {
        StatePlanter(rig.node.bestState()).put(entry, a, b, value);
        StatePlanter(rig.node.finalizedState()).put(entry, a, b, value);
    }
    template <class V>
    std::optional<V> finalized(const generated::zuvo::StorageDoubleMap<uint32_t, uint32_t, V>& entry, uint32_t a,
                               uint32_t b) {
        const auto found = rig.node.finalizedState().find(platform::hex::encode(entry.key(a, b)));
        if (found == rig.node.finalizedState().end()) return std::nullopt;
        return generated::engine::Codec<V>{}.decode(platform::hex::decode(found->second));
    }
    std::string ownerOf(uint32_t collection, uint32_t item) {
        const auto details = finalized(Nfts::kItem, collection, item);
        if (!details) return "none";
        std::array<uint8_t, 32> key{};
        std::copy_n(details->owner.bytes.begin(), 32, key.begin());
        return ss58::encode(key);
    }

    /// Fills the NFT actions tab for `action`, opens its review and gives the reviewed call.
    std::string review(Screen::NftAction action, const std::vector<std::pair<QString, QString>>& fields) {
        chooseTab(rig, "NFT actions");
        chooseAction(rig, action);
        for (const auto& [label, text] : fields) typeInto(field(rig, label), text);
        click(rig.button("Estimate, review and sign once"));
        QDialog* dialog = reviewDialog();
        EXPECT_NE(dialog, nullptr) << banner(rig).toStdString();
        return dialog ? reviewedCallHex(reviewTextOf(dialog)) : std::string();
    }
    void signOnce() {
        QDialog* dialog = reviewDialog();
        ASSERT_NE(dialog, nullptr);
        click(findButton(dialog, "Authenticate and sign once"));
        ASSERT_TRUE(spinUntil([&] { return !screen()->busy(); }, 30'000));
        settle();
    }
    /// The journal's record of the transaction with this hash.
    std::optional<chain::phase6b::TransactionLifecycleRecord> recordOf(const std::string& hash) {
        for (const auto& record : journal()) {
            if (record.txHash() == hash) return record;
        }
        return std::nullopt;
    }

    using Nfts = generated::pallets::nfts::Queries;
    const std::array<uint8_t, 32> me = keyOf(testAccountAddress());
    const std::array<uint8_t, 32> seller = filled(0x22);
};

TEST_F(NftSubmissionTest, EachNftActionIsSignedOnceFinalizedAndVerifiedForTheSigner) {
    const BigInt half = oneZuvo() / 2;
    plantItem(1, 7, seller);
    plant(Nfts::kItemPriceOf, 1u, 7u, Nfts::ItemPrice{half, std::nullopt});
    plantItem(1, 8, me);
    plantItem(1, 9, me);
    // The seller offers item 4 of collection 2 for the signer's item 10.
    plantItem(1, 10, me);
    plantItem(2, 4, seller);
    plant(Nfts::kPendingSwapOf, 2u, 4u, Nfts::PendingSwap{1, 10u, std::nullopt, 1000});
    open();

    struct Row {
        const char* what;
        Screen::NftAction action;
        std::vector<std::pair<QString, QString>> fields;
        std::function<void()> carriedOut;
    };
    const std::vector<Row> rows = {
        {"buyItem", Screen::NftAction::buyItem, {{"Item / send item", "7"}, {kAmountField, "0.5"}},
         [&] {
             EXPECT_EQ(ownerOf(1, 7), testAccountAddress());
             EXPECT_FALSE(finalized(Nfts::kItemPriceOf, 1, 7).has_value());
         }},
        {"setPrice", Screen::NftAction::setPrice, {{"Item / send item", "8"}, {kAmountField, "0.25"}},
         [&] {
             const auto price = finalized(Nfts::kItemPriceOf, 1, 8);
             ASSERT_TRUE(price.has_value());
             EXPECT_EQ(BigInt(price->value0.value), oneZuvo() / 4);
         }},
        {"createSwap", Screen::NftAction::createSwap,
         {{"Item / send item", "9"}, {"Desired / receive collection", "2"}, {"Desired / receive item", "3"},
          {kAmountField, "0.1"}},
         [&] {
             const auto swap = finalized(Nfts::kPendingSwapOf, 1, 9);
             ASSERT_TRUE(swap.has_value());
             EXPECT_EQ(swap->desiredCollection, 2u);
             EXPECT_EQ(swap->desiredItem, std::optional<uint32_t>(3));
         }},
        {"claimSwap", Screen::NftAction::claimSwap,
         {{"Item / send item", "10"}, {"Desired / receive collection", "2"}, {"Desired / receive item", "4"},
          {kAmountField, ""}},
         [&] {
             EXPECT_EQ(ownerOf(2, 4), testAccountAddress());
             EXPECT_EQ(ownerOf(1, 10), ss58::encode(seller));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const size_t submitted = rig.node.submittedExtrinsics().size();
        const std::string reviewed = review(row.action, row.fields);
        ASSERT_FALSE(reviewed.empty());
        signOnce();
        ASSERT_EQ(rig.node.submittedExtrinsics().size(), submitted + 1);
        const auto& bytes = rig.node.submittedExtrinsics().back();
        const std::string hash = hashOf(bytes);
        EXPECT_EQ(banner(rig), q("Finalized and verified: " + hash));
        // What was signed is the reviewed call, by the screen's own account.
        const DecodedExtrinsic decoded = decodeSignedExtrinsic(bytes);
        EXPECT_EQ(platform::hex::encode(decoded.call), reviewed);
        EXPECT_EQ(decoded.signerAddress(), testAccountAddress());
        const auto record = recordOf(hash);
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->state(), chain::phase6b::TransactionLifecycleState::succeeded);
        row.carriedOut();
    }
    saveScreenshot(&rig.window(), "operations_nft_finalized_and_verified");
}

TEST_F(NftSubmissionTest, FieldsEditedWhileTheReviewIsOpenChangeNothingThatIsSigned) {
    plantItem(1, 7, seller);
    plantItem(2, 8, seller);
    open();
    const std::string reviewed = review(Screen::NftAction::buyItem, {{"Item / send item", "7"}, {kAmountField, "0.5"}});
    ASSERT_FALSE(reviewed.empty());
    // The fields stay editable behind the open review.
    typeInto(field(rig, "Collection / send collection"), "2");
    typeInto(field(rig, "Item / send item"), "8");
    typeInto(field(rig, kAmountField), "9");
    signOnce();

    ASSERT_EQ(rig.node.submittedExtrinsics().size(), 1u);
    const auto& bytes = rig.node.submittedExtrinsics().front();
    EXPECT_EQ(platform::hex::encode(decodeSignedExtrinsic(bytes).call), reviewed);
    EXPECT_EQ(callJson(reviewed), R"({"Nfts":{"buy_item":{"collection":1,"item":7,"bidPrice":"500000000000000000"}}})");
    EXPECT_EQ(banner(rig), q("Finalized and verified: " + hashOf(bytes)));
    EXPECT_EQ(ownerOf(1, 7), testAccountAddress());
    EXPECT_EQ(ownerOf(2, 8), ss58::encode(seller));
}

TEST_F(NftSubmissionTest, AnAccountSwitchedWhileTheReviewIsOpenSignsNothing) {
    plantItem(1, 7, seller);
    rig.addAccount("2", "Savings", testRecipientAddress(), kTestRecipientPhrase);
    open();
    ASSERT_FALSE(review(Screen::NftAction::buyItem, {{"Item / send item", "7"}, {kAmountField, "0.5"}}).empty());
    runTask(rig.accounts().setActive("2"));
    settle();
    signOnce();

    EXPECT_TRUE(rig.node.submittedExtrinsics().empty());
    EXPECT_TRUE(rig.node.requestsFor("author_submitAndWatchExtrinsic").empty());
    EXPECT_EQ(banner(rig), "Transaction requires reconciliation: failed ");
    const auto records = journal();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front().state(), chain::phase6b::TransactionLifecycleState::failed);
    EXPECT_FALSE(records.front().txHash().has_value());
    EXPECT_EQ(rig.auth->reasons, std::vector<std::string>{"Authenticate to estimate the Nfts.buy_item fee"})
        << "no prompt for the other account";
    EXPECT_EQ(ownerOf(1, 7), ss58::encode(seller));
}

TEST_F(NftSubmissionTest, AFreshFeeAboveTheCeilingAtSigningSubmitsNothing) {
    plantItem(1, 7, seller);
    rig.node.queryInfo = json::Map{{"partialFee", "5000000000"}};
    open();
    ASSERT_FALSE(review(Screen::NftAction::buyItem, {{"Item / send item", "7"}, {kAmountField, "0.5"}}).empty());
    // Priced at the ceiling; the bytes signed after the confirmation cost one base unit more.
    rig.node.queryInfo = json::Map{{"partialFee", "5000000001"}};
    signOnce();

    EXPECT_TRUE(rig.node.submittedExtrinsics().empty());
    EXPECT_EQ(banner(rig), "Stopped safely: Bad state: The fresh fee is unavailable or exceeds the approved ceiling.");
    const auto records = journal();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front().state(), chain::phase6b::TransactionLifecycleState::failed);
}

// ---- Presses and leaving ----------------------------------------------------------------------

TEST_F(OperationsTest, APressWhileBusyIsIgnoredAndTheFieldsStayEditable) {
    plantPage(0x41);
    open();
    fillReward("5", validator(0x41), "0");
    FakeClock nodeClock;
    rig.node.setClock(&nodeClock);
    rig.node.script("chain_getFinalizedHead", NodeScript::delayed(1s), 1);
    const size_t heads = rig.node.count("chain_getFinalizedHead");
    click(rig.button("Inspect finalized eligibility"));
    ASSERT_TRUE(spinUntil([&] { return rig.node.count("chain_getFinalizedHead") == heads + 1; }));
    EXPECT_TRUE(screen()->busy());
    // Every button rests, also those of the other tabs, and so do the action drop-down and the
    // direction switch.
    for (const char* text : {"Read finalized NFT", "Estimate, review and sign once", "Inspect finalized eligibility",
                             "Recheck, review and claim once"}) {
        const auto buttons = screen()->findChildren<QAbstractButton*>();
        const auto found = std::find_if(buttons.begin(), buttons.end(), [&](auto* b) { return b->text() == text; });
        ASSERT_NE(found, buttons.end()) << text;
        EXPECT_FALSE((*found)->isEnabled()) << text;
    }
    EXPECT_FALSE(screen()->findChild<platform::ui::DropDown*>()->isEnabled());
    EXPECT_FALSE(screen()->findChild<platform::ui::SwitchTile*>()->isEnabled());
    EXPECT_TRUE(field(rig, "Completed era")->isEnabled());
    // A press that reaches the screen anyway (the button's own signal) is ignored too.
    emit rig.button("Recheck, review and claim once")->clicked();
    settle(20);
    EXPECT_EQ(rig.node.count("chain_getFinalizedHead"), heads + 1);
    nodeClock.advance(1s);
    ASSERT_TRUE(spinUntil([&] { return !screen()->busy(); }));
    settle();
    EXPECT_EQ(banner(rig), "This finalized reward page passes the native eligibility gate.");
    EXPECT_TRUE(rig.auth->reasons.empty()) << "the ignored claim asked nothing";
    EXPECT_TRUE(rig.button("Recheck, review and claim once")->isEnabled());
}

TEST_F(OperationsTest, LeavingWhileTheReviewIsOpenEndsTheOperationSilently) {
    plantPage(0x41);
    open();
    fillReward("5", validator(0x41), "0");
    click(rig.button("Recheck, review and claim once"));
    ASSERT_NE(reviewDialog(), nullptr);
    rig.window().navigator().pop();
    settle(20);
    EXPECT_EQ(rig.window().navigator().depth(), 1);
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_TRUE(journal().empty());
    EXPECT_TRUE(rig.node.requestsFor("author_submitAndWatchExtrinsic").empty());
}

TEST_F(OperationsTest, LeavingWhileTheEstimateIsAuthenticatedOpensNoDialog) {
    plantPage(0x41);
    open();
    fillReward("5", validator(0x41), "0");
    rig.auth->pending = std::make_shared<platform::async::Completion<bool>>();
    rig.auth->answers = {Answer::pending};
    click(rig.button("Recheck, review and claim once"));
    ASSERT_TRUE(spinUntil([&] { return rig.auth->reasons.size() == 1; }));
    rig.window().navigator().pop();
    settle(20);
    // The user authenticates after all: the fee is still priced, but nothing is shown for the
    // screen that is gone.
    const size_t priced = rig.node.count("payment_queryInfo");
    rig.auth->pending->setValue(true);
    ASSERT_TRUE(spinUntil([&] { return rig.node.count("payment_queryInfo") == priced + 1; }));
    settle(50);
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_EQ(rig.window().navigator().depth(), 1);
    EXPECT_TRUE(journal().empty());
}

TEST_F(OperationsTest, LeavingWhileTheRecheckReadsAsksForNothing) {
    plantPage(0x41);
    open();
    fillReward("5", validator(0x41), "0");
    FakeClock nodeClock;
    rig.node.setClock(&nodeClock);
    rig.node.script("chain_getFinalizedHead", NodeScript::delayed(1s), 1);
    const size_t heads = rig.node.count("chain_getFinalizedHead");
    click(rig.button("Recheck, review and claim once"));
    ASSERT_TRUE(spinUntil([&] { return rig.node.count("chain_getFinalizedHead") > heads; }));
    rig.window().navigator().pop();
    settle(20);
    // The page reads as eligible once the head arrives, but for a screen that is gone nothing is
    // asked, priced or shown.
    nodeClock.advance(1s);
    rig.waitUntilAtRest();
    settle(20);
    EXPECT_TRUE(rig.auth->reasons.empty());
    EXPECT_EQ(rig.node.count("payment_queryInfo"), 0u);
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_EQ(rig.window().navigator().depth(), 1);
    EXPECT_TRUE(journal().empty());
}

// ---- Signed once and watched ------------------------------------------------------------------

/// The states of one record in the order the journal held them.
std::vector<std::string> journalledStates(const FakeSecureStore& store) {
    std::vector<std::string> out;
    for (const auto& call : store.calls()) {
        if (call.kind != FakeSecureStore::Call::Kind::Write || !call.value) continue;
        if (call.key != chain::phase6b::Phase6bTransactionJournal::kRecordName) continue;
        const auto records = chain::phase6b::TransactionLifecycleCodec::decode(*call.value);
        if (records.empty()) continue;
        const std::string state(chain::phase6b::name(records.front().state()));
        if (out.empty() || out.back() != state) out.push_back(state);
    }
    return out;
}


class SubmissionTest : public OperationsTest {
protected:
    void SetUp() override {
        plantPage(0x41);
        open();
        fillReward("5", validator(0x41), "0");
    }
    /// "Recheck, review and claim once", then "Authenticate and sign once" in the review.
    void claim() {
        click(rig.button("Recheck, review and claim once"));
        QDialog* dialog = reviewDialog();
        ASSERT_NE(dialog, nullptr);
        click(findButton(dialog, "Authenticate and sign once"));
    }
    void claimToEnd() {
        claim();
        ASSERT_TRUE(spinUntil([&] { return !screen()->busy(); }, 30'000));
        settle();
    }
    std::string submittedHash() const {
        const auto& submitted = rig.node.submittedExtrinsics();
        return submitted.empty() ? std::string() : hashOf(submitted.back());
    }
    bool claimedOnNode() {
        using SecurityBudget = generated::pallets::security_budget::Queries;
        const auto key = platform::hex::encode(SecurityBudget::kClaimedPages.key(
            5u, SecurityBudget::ValidatorPage{SecurityBudget::AccountId32(filled(0x41)), 0u}));
        return rig.node.finalizedState().contains(key);
    }
};

TEST_F(SubmissionTest, TheClaimIsSignedOnceWatchedToFinalityAndVerified) {
    // Each notice a second apart on the node's clock, so that the banner can be seen following.
    FakeClock nodeClock;
    rig.node.setClock(&nodeClock);
    blocks->pause = 1s;
    claim();
    // Signed and sent, however long that took: the notices wait on the node's clock.
    ASSERT_TRUE(spinUntil([&] { return rig.node.submittedExtrinsics().size() == 1; }));
    std::vector<QString> seen;
    for (int step = 0; step < 10 && screen()->busy(); ++step) {
        spinUntil([&] { return seen.empty() || banner(rig) != seen.back(); }, 2'000);
        if (seen.empty() || banner(rig) != seen.back()) seen.push_back(banner(rig));
        nodeClock.advance(1s);
    }
    ASSERT_TRUE(spinUntil([&] { return !screen()->busy(); }, 30'000));
    settle();
    const std::string hash = submittedHash();
    ASSERT_EQ(rig.node.submittedExtrinsics().size(), 1u);
    EXPECT_EQ(banner(rig), q("Finalized and verified: " + hash));
    saveScreenshot(&rig.window(), "operations_finalized_and_verified");
    EXPECT_TRUE(std::find(seen.begin(), seen.end(), "Transaction state: submitted") != seen.end());
    EXPECT_TRUE(std::find(seen.begin(), seen.end(), "Transaction state: inBlock") != seen.end());
    EXPECT_EQ(rig.auth->reasons, (std::vector<std::string>{"Authenticate to estimate the SecurityBudget.claim_reward_page fee",
                                                           "Authenticate to sign SecurityBudget.claim_reward_page"}));
    const auto records = journal();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front().state(), chain::phase6b::TransactionLifecycleState::succeeded);
    EXPECT_EQ(records.front().txHash(), std::optional<std::string>(hash));
    EXPECT_EQ(journalledStates(rig.store), (std::vector<std::string>{"awaitingAuthentication", "signing", "submitting",
                                                                     "submitted", "inBlock", "finalized", "succeeded"}));
    EXPECT_TRUE(claimedOnNode());
}

TEST_F(SubmissionTest, EachEndStateHasItsBannerAndItsJournalRecord) {
    struct Row {
        const char* what;
        uint8_t validator;
        std::function<void()> arrange;
        std::string state;
        bool withHash;
    };
    const std::vector<Row> rows = {
        {"the call failed in its block", 0x51, [&] { blocks->dispatch = WatchedBlocks::Dispatch::failed; }, "failed", true},
        {"the pool dropped it", 0x52, [&] { blocks->ending = WatchedBlocks::Ending::dropped; }, "unknownNeedsVerification",
         true},
        {"the page is not claimed afterwards", 0x53, [&] { blocks->carryOut = false; }, "unknownNeedsVerification", true},
        {"the signing authentication refused", 0x54, [&] { rig.auth->answers = {Answer::verified, Answer::refused}; },
         "failed", false},
    };
    std::set<std::string> seen;
    for (const Row& row : rows) {
        *blocks = WatchedBlocks{};
        plantPage(row.validator);
        fillReward("5", validator(row.validator), "0");
        row.arrange();
        const size_t submitted = rig.node.submittedExtrinsics().size();
        claim();
        if (!row.withHash) {
            // The PIN prompt that follows the refused device check is cancelled.
            ASSERT_TRUE(spinUntil([] { return openDialog() != nullptr && openDialog()->windowTitle() != Screen::kReviewTitle; }))
                << row.what;
            click(findButton(openDialog(), "Cancel"));
        }
        ASSERT_TRUE(spinUntil([&] { return !screen()->busy(); }, 30'000)) << row.what;
        settle();
        // This row's record: the one the journal did not hold before.
        std::optional<chain::phase6b::TransactionLifecycleRecord> found;
        for (const auto& record : journal()) {
            if (!seen.contains(record.id())) found = record;
        }
        ASSERT_TRUE(found) << row.what;
        const auto& record = *found;
        seen.insert(record.id());
        const std::string hash = record.txHash().value_or("");
        EXPECT_EQ(hash.empty(), !row.withHash) << row.what;
        if (row.withHash) {
            EXPECT_EQ(hash, submittedHash()) << row.what;
        }
        EXPECT_EQ(rig.node.submittedExtrinsics().size(), submitted + (row.withHash ? 1 : 0)) << row.what;
        const std::string state(chain::phase6b::name(record.state()));
        EXPECT_EQ(state, row.state) << row.what;
        EXPECT_EQ(banner(rig).toStdString(), "Transaction requires reconciliation: " + state + " " + hash) << row.what;
    }
    saveScreenshot(&rig.window(), "operations_reconciliation");
}

TEST_F(SubmissionTest, OnceAHashIsJournalledAFailureNeverReadsStoppedSafely) {
    struct Row {
        const char* what;
        uint8_t validator;
        bool refused;
        WatchedBlocks::Ending ending;
    };
    for (const Row& row : {Row{"the watched submission refused", 0x61, true, WatchedBlocks::Ending::finalized},
                           Row{"an error notice on the watch", 0x62, false, WatchedBlocks::Ending::errorNotice},
                           Row{"no status until the deadline", 0x63, false, WatchedBlocks::Ending::silent}}) {
        *blocks = WatchedBlocks{};
        blocks->ending = row.ending;
        TestNode& node = rig.node;
        node.setExtrinsicValidator([&node, refused = row.refused](const platform::scale::Bytes& bytes, const TestNode&) {
            return refused ? ExtrinsicVerdict::refuse("Transaction is outdated") : settleSubmission(bytes, node);
        });
        plantPage(row.validator);
        fillReward("5", validator(row.validator), "0");
        const size_t submitted = rig.node.submittedExtrinsics().size();
        claim();
        ASSERT_TRUE(spinUntil([&] { return rig.node.submittedExtrinsics().size() == submitted + 1; })) << row.what;
        // The confirmation window runs on the wallet's clock.
        ASSERT_TRUE(rig.advanceUntil([&] { return !screen()->busy(); }, 20s, rig.settings.operationDeadline + 60s))
            << row.what;
        settle();
        const QString shown = banner(rig);
        EXPECT_FALSE(shown.startsWith("Stopped safely")) << row.what << ": " << shown.toStdString();
        std::string state;
        for (const auto& record : journal()) {
            if (record.txHash() == submittedHash()) state = chain::phase6b::name(record.state());
        }
        ASSERT_FALSE(state.empty()) << row.what;
        EXPECT_TRUE(shown.startsWith(q("Transaction requires reconciliation: " + state + " " + submittedHash())))
            << row.what << ": " << shown.toStdString();
    }
}

TEST_F(SubmissionTest, LeavingDuringTheWatchLetsTheOperationEndAndItsIntentStaysGuarded) {
    // Left while the block is awaited: the journal still reaches its end.
    FakeClock nodeClock;
    rig.node.setClock(&nodeClock);
    blocks->pause = 1s;
    claim();
    ASSERT_TRUE(spinUntil([&] { return rig.node.submittedExtrinsics().size() == 1; }));
    rig.window().navigator().pop();
    settle(20);
    for (int i = 0; i < 5; ++i) {
        nodeClock.advance(1s);
        settle(20);
    }
    ASSERT_TRUE(spinUntil([&] {
        const auto records = journal();
        return !records.empty() && records.front().state() == chain::phase6b::TransactionLifecycleState::succeeded;
    })) << "the operation went on without its screen";
    EXPECT_TRUE(claimedOnNode());

    // Left while a watch says nothing: the same page again is refused while it is unresolved.
    rig.node.setClock(&platform::async::systemClock());
    *blocks = WatchedBlocks{};
    blocks->ending = WatchedBlocks::Ending::silent;
    plantPage(0x71);
    ASSERT_NE(openOperations(rig), nullptr);
    fillReward("5", validator(0x71), "0");
    claim();
    ASSERT_TRUE(spinUntil([&] { return banner(rig) == "Transaction state: submitted"; }));
    rig.window().navigator().pop();
    settle(20);
    ASSERT_NE(openOperations(rig), nullptr);
    fillReward("5", validator(0x71), "0");
    const size_t submitted = rig.node.submittedExtrinsics().size();
    claim();
    ASSERT_TRUE(spinUntil([&] { return !screen()->busy(); }, 30'000));
    settle();
    EXPECT_EQ(banner(rig), "Stopped safely: A transaction for this intent is already active or needs verification.");
    EXPECT_EQ(rig.node.submittedExtrinsics().size(), submitted);
    // The silent watch ends at its deadline, unresolved, with nobody to show it to.
    EXPECT_TRUE(rig.advanceUntil(
        [&] {
            for (const auto& record : journal()) {
                if (record.state() == chain::phase6b::TransactionLifecycleState::unknownNeedsVerification) return true;
            }
            return false;
        },
        20s, rig.settings.operationDeadline + 60s));
}

} // namespace
} // namespace zuvo::screens

namespace zuvo::screens {
namespace {

using namespace zuvo::testing;
using namespace testing;

/// The claim's road at the keyboard alone, with a PIN for every authentication (the device
/// refuses), from the first field the screen focuses.
class KeyboardClaimTest : public OperationsTest {
protected:
    void SetUp() override {
        rig.refuseAuthentication();
        plantPage(0x41);
        open();
        ASSERT_TRUE(activate(&rig.window()));
        ASSERT_TRUE(spinUntil([&] { return focusedWidget() == field(rig, "Collection"); }))
            << describeWidget(focusedWidget());
    }
};

TEST_F(KeyboardClaimTest, BothPinPromptsNameTheClaimAndAFailureOrTheEndLeavesTheFocusOnItsButton) {
    ASSERT_TRUE(chooseTabAtTheKeyboard(rig, "Rewards")) << describeWidget(focusedWidget());

    // A failure first: no era yet.
    QAbstractButton* inspect = rig.button("Inspect finalized eligibility");
    ASSERT_TRUE(tabTo(inspect)) << describeWidget(focusedWidget());
    pressKey(Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return !screen()->busy(); }));
    settle();
    EXPECT_EQ(banner(rig), "Stopped safely: FormatException: Era is required.");
    EXPECT_EQ(focusedWidget(), inspect) << describeWidget(focusedWidget());

    ASSERT_TRUE(tabTo(field(rig, "Completed era"))) << describeWidget(focusedWidget());
    typeKeys("5");
    pressKey(Qt::Key_Tab);
    ASSERT_EQ(focusedWidget(), field(rig, "Historical validator")) << describeWidget(focusedWidget());
    typeKeys(q(validator(0x41)));
    QAbstractButton* claim = rig.button("Recheck, review and claim once");
    ASSERT_TRUE(tabTo(claim)) << describeWidget(focusedWidget());
    pressKey(Qt::Key_Space);
    EXPECT_EQ(answerPinAtTheKeyboard(kPin), "Authenticate to estimate the SecurityBudget.claim_reward_page fee");

    QDialog* review = reviewDialog();
    ASSERT_NE(review, nullptr);
    // The review opens on "Cancel"; Tab leads to the signing button and to nothing in between.
    ASSERT_TRUE(spinUntil([&] { return focusedWidget() == findButton(review, "Cancel"); }))
        << describeWidget(focusedWidget());
    pressKey(Qt::Key_Tab);
    ASSERT_EQ(focusedWidget(), findButton(review, "Authenticate and sign once")) << describeWidget(focusedWidget());
    pressKey(Qt::Key_Space);
    EXPECT_EQ(answerPinAtTheKeyboard(kPin), "Authenticate to sign SecurityBudget.claim_reward_page");

    ASSERT_TRUE(spinUntil([&] { return !screen()->busy(); }, 30'000));
    settle();
    EXPECT_TRUE(banner(rig).startsWith("Finalized and verified: ")) << banner(rig).toStdString();
    EXPECT_EQ(rig.node.submittedExtrinsics().size(), 1u);
    EXPECT_EQ(focusedWidget(), claim) << describeWidget(focusedWidget());
}

} // namespace
} // namespace zuvo::screens

namespace zuvo::screens {
namespace {

using namespace zuvo::testing;
using namespace testing;

/// A button that rests while its action runs, at the keyboard, while the person clicks another
/// tab with the mouse: when the action ends on its own (read, or stopped safely), the focus stays
/// off the button they cannot see, and the next Space presses nothing there. The device
/// verifies, so no prompt stands in between.
class HiddenTabTest : public OperationsTest {
protected:
    void SetUp() override {
        rig.auth->defaultAnswer = Answer::verified;
        plantPage(0x41);
        plantOwnedItem();
        open();
        ASSERT_TRUE(activate(&rig.window()));
    }

    /// A read of each kind: the tab and button that ask for it, and what it shows.
    struct Read {
        const char* tab;
        std::function<void()> fill;
        const char* button;
        const char* result;
        const char* said;
    };
    std::vector<Read> reads() {
        return {
            {"NFT read", [this] { typeInto(field(rig, kItemField), "7"); }, "Read finalized NFT", "nftSnapshot",
             "Verified metadata at finalized head "},
            {"Rewards", [this] {
                 typeInto(field(rig, "Completed era"), "5");
                 typeInto(field(rig, "Historical validator"), q(validator(0x41)));
             }, "Inspect finalized eligibility", "rewardSnapshot", "This finalized reward page passes"},
        };
    }
};

TEST_F(HiddenTabTest, AnActionThatEndsOnAnotherTabLeavesTheFocusOffItsHiddenButton) {
    struct Row {
        const char* tab;
        const char* button;
        /// Where the mouse goes while it runs.
        const char* otherTab;
        /// The validator whose page is inspected or claimed.
        uint8_t validator;
        /// How it ends, in the banner.
        const char* ending;
    };
    const Row rows[] = {
        {"Rewards", "Inspect finalized eligibility", "NFT read", 0x41, "This finalized reward page passes"},
        // No page of this validator: the fresh recheck stops the claim.
        {"Rewards", "Recheck, review and claim once", "NFT actions", 0x42, "Stopped safely: "},
        // The node cannot price it.
        {"NFT actions", "Estimate, review and sign once", "Rewards", 0x41, "Stopped safely: "},
    };
    chooseTab(rig, "Rewards");
    typeInto(field(rig, "Completed era"), "5");
    chooseTab(rig, "NFT actions");
    typeInto(field(rig, "Item / send item"), "7");
    rig.node.script("payment_queryInfo", NodeScript::error(-32000, "Client error: Execution failed"), 1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        chooseTab(rig, "Rewards");
        typeInto(field(rig, "Historical validator"), q(validator(row.validator)));
        chooseTab(rig, row.tab);
        QAbstractButton* button = rig.button(row.button);
        ASSERT_TRUE(tabTo(button)) << describeWidget(focusedWidget());
        pressKey(Qt::Key_Space);
        ASSERT_TRUE(screen()->busy());
        click(rig.button(row.otherTab));
        ASSERT_FALSE(button->isVisible());
        // While it still runs: on the tab the person chose, not parked where no ring shows.
        ASSERT_TRUE(screen()->busy());
        EXPECT_EQ(focusedWidget(), rig.button(row.otherTab)) << describeWidget(focusedWidget());
        ASSERT_TRUE(spinUntil([&] { return !screen()->busy(); }, 20'000));
        settle();
        ASSERT_TRUE(banner(rig).startsWith(row.ending)) << banner(rig).toStdString();
        EXPECT_NE(focusedWidget(), button) << "the focus went back to the hidden button";
        ASSERT_NE(focusedWidget(), nullptr);
        EXPECT_TRUE(focusedWidget()->isVisible()) << describeWidget(focusedWidget());

        // The focus is on the tab the person chose, where its ring shows, not parked on the screen.
        EXPECT_EQ(focusedWidget(), rig.button(row.otherTab)) << describeWidget(focusedWidget());

        const QString said = banner(rig);
        const size_t requests = rig.node.requests().size();
        pressKey(Qt::Key_Space);
        settle();
        ASSERT_NE(screen(), nullptr) << "Space left the screen";
        EXPECT_FALSE(screen()->busy()) << "Space started " << row.button << " out of sight";
        // Tab and Space: the next control, past the row of tabs (one stop) into what the chosen tab
        // shows, never the back arrow and a way off the screen, nor another tab.
        pressKey(Qt::Key_Tab);
        settle();
        EXPECT_NE(focusedWidget(), screen()->findChild<platform::ui::AppBar*>()->backButton());
        EXPECT_FALSE(screen()->findChild<platform::ui::TabBar*>()->isAncestorOf(focusedWidget()))
            << "Tab walked the tabs: " << describeWidget(focusedWidget());
        // The banner, just under the row, holds the first stop below it when it shows.
        auto* pages = screen()->findChild<QStackedWidget*>();
        ASSERT_NE(pages, nullptr);
        const bool inBanner = screen()->findChild<platform::ui::Banner*>()->isAncestorOf(focusedWidget());
        EXPECT_TRUE(inBanner || pages->currentWidget()->isAncestorOf(focusedWidget()))
            << "Tab left the page shown: " << describeWidget(focusedWidget());
        EXPECT_TRUE(inView(focusedWidget())) << describeWidget(focusedWidget());
        if (row.validator == 0x41 && std::string(row.otherTab) == "NFT read") {
            saveScreenshot(&rig.window(), "operations_hidden_tab_road_then_tab");
        }
        pressKey(Qt::Key_Space);
        settle();
        ASSERT_NE(screen(), nullptr) << "Tab and Space left the screen";
        EXPECT_EQ(rig.window().navigator().depth(), 2);
        EXPECT_FALSE(screen()->busy()) << "Tab and Space started an action";
        EXPECT_TRUE(rig.button(row.otherTab)->isChecked()) << "Tab and Space chose another tab";
        EXPECT_EQ(banner(rig), said);
        EXPECT_EQ(rig.node.requests().size(), requests);
    }
    EXPECT_TRUE(rig.node.submittedExtrinsics().empty());
}

// A read that ends while the person is on another tab: its result is in view, under its button,
// when they come back to its tab.
TEST_F(HiddenTabTest, AReadThatEndsOnAnotherTabIsInViewWhenItsTabIsShownAgain) {
    struct Row {
        Read read;
        const char* otherTab;
        /// A window where the result reaches below the view unless its page brings it up.
        QSize window;
    };
    const std::vector<Read> kinds = reads();
    const Row rows[] = {
        {kinds.at(0), "Rewards", QSize(420, 760)},
        {kinds.at(1), "NFT read", QSize(420, 560)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.read.button);
        rig.window().resize(row.window);
        settle();
        chooseTab(rig, row.read.tab);
        row.read.fill();
        QAbstractButton* read = rig.button(row.read.button);
        ASSERT_TRUE(tabTo(read)) << describeWidget(focusedWidget());
        pressKey(Qt::Key_Space);
        ASSERT_TRUE(screen()->busy());
        QScrollBar* bar = nullptr;
        for (QWidget* w = read->parentWidget(); w && !bar; w = w->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(w)) bar = area->verticalScrollBar();
        }
        ASSERT_NE(bar, nullptr);
        // Where the person left the page.
        const int left = bar->value();
        click(rig.button(row.otherTab));
        ASSERT_TRUE(spinUntil([&] { return !screen()->busy(); }, 20'000));
        settle();
        ASSERT_TRUE(banner(rig).startsWith(row.read.said)) << banner(rig).toStdString();

        click(rig.button(row.read.tab));
        settle();
        EXPECT_EQ(focusedWidget(), rig.button(row.read.tab)) << "the focus stayed on the tab left";
        auto* result = screen()->findChild<platform::ui::SelectableText*>(row.read.result);
        ASSERT_TRUE(result && result->isVisible());
        EXPECT_TRUE(inView(result)) << "the result is out of view";
        EXPECT_TRUE(inView(read)) << "the button that asked for it is out of view";
        // With the page where the person left it, the result would reach below the view: the
        // page brought it up, and this window's size tests that.
        const int shown = bar->value();
        bar->setValue(left);
        settle();
        ASSERT_FALSE(inView(result)) << "the result is in view where the page was left: nothing is tested";
        bar->setValue(shown);
        settle();
        const bool nft = row.read.result == std::string("nftSnapshot");
        saveScreenshot(&rig.window(), nft ? "operations_read_ended_on_another_tab" : "operations_inspection_ended_on_another_tab");
    }
}

// A click on a tab gives it the focus, wherever the focus was: on the back arrow, where Space
// would leave the screen, or on a button scrolled out of view, where Space would start its
// action. The clicked tab has the focus with its ring, and Space there leaves the screen as it is.
TEST_F(HiddenTabTest, AClickedTabHasTheFocusAndSpaceStaysThere) {
    rig.window().resize(420, 440);
    settle();
    struct Row {
        const char* what;
        /// Puts the focus away from the tabs; gives where it is.
        std::function<QWidget*()> focusElsewhere;
        const char* clicked;
    };
    const Row rows[] = {
        {"the back arrow", [&]() -> QWidget* {
             QWidget* back = screen()->findChild<platform::ui::AppBar*>()->backButton();
             back->setFocus(Qt::TabFocusReason);
             return back;
         }, "Rewards"},
        {"a button scrolled out of view", [&]() -> QWidget* {
             chooseTab(rig, "NFT actions");
             QAbstractButton* review = rig.button("Estimate, review and sign once");
             EXPECT_TRUE(tabTo(review)) << describeWidget(focusedWidget());
             for (QWidget* w = review->parentWidget(); w; w = w->parentWidget()) {
                 if (auto* area = qobject_cast<QScrollArea*>(w)) {
                     area->verticalScrollBar()->setValue(0);
                     break;
                 }
             }
             settle();
             EXPECT_FALSE(inView(review)) << "the button is in view: nothing is tested";
             return review;
         }, "NFT read"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QWidget* before = row.focusElsewhere();
        settle();
        ASSERT_EQ(focusedWidget(), before) << describeWidget(focusedWidget());
        QAbstractButton* tab = rig.button(row.clicked);
        clickInWindow(tab);
        settle();
        EXPECT_EQ(focusedWidget(), tab) << "the click left the focus on " << describeWidget(focusedWidget());
        EXPECT_TRUE(tab->isChecked());
        EXPECT_TRUE(inView(tab));
        EXPECT_TRUE(showsRingNow(tab)) << "the clicked tab shows no ring";
        const size_t requests = rig.node.requests().size();
        pressKey(Qt::Key_Space);
        settle();
        ASSERT_NE(screen(), nullptr) << "Space left the screen";
        EXPECT_EQ(rig.window().navigator().depth(), 2);
        EXPECT_FALSE(screen()->busy()) << "Space started an action out of sight";
        EXPECT_EQ(rig.node.requests().size(), requests);
        EXPECT_TRUE(tab->isChecked());
        EXPECT_EQ(focusedWidget(), tab);
    }
    saveScreenshot(&rig.window(), "operations_clicked_tab");
}

// Shift+Tab from a page's first control onto the tab bar lands on the tab of that page.
TEST_F(HiddenTabTest, ShiftTabOntoTheTabBarLandsOnTheCurrentTab) {
    struct Row {
        const char* tab;
        std::function<QWidget*()> firstControl;
    };
    const Row rows[] = {
        {"NFT read", [&]() -> QWidget* { return field(rig, "Collection"); }},
        {"NFT actions", [&]() -> QWidget* { return screen()->findChild<platform::ui::DropDown*>()->box(); }},
        {"Rewards", [&]() -> QWidget* { return field(rig, "Completed era"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tab);
        chooseTab(rig, row.tab);
        QWidget* first = row.firstControl();
        first->setFocus(Qt::TabFocusReason);
        settle();
        ASSERT_EQ(focusedWidget(), first);
        pressKey(Qt::Key_Tab, Qt::ShiftModifier);
        settle();
        EXPECT_EQ(focusedWidget(), rig.button(row.tab)) << describeWidget(focusedWidget());
        // And Tab from the back arrow lands on it too (the tabs before it are Shift+Tab away).
        ASSERT_TRUE(backTabTo(screen()->findChild<platform::ui::AppBar*>()->backButton()))
            << describeWidget(focusedWidget());
        pressKey(Qt::Key_Tab);
        EXPECT_EQ(focusedWidget(), rig.button(row.tab)) << describeWidget(focusedWidget());
    }
}

// What a read shows is reached with Tab, with a ring, and copied at the keyboard alone: the
// banner's text and the result, of an NFT read and of a reward page inspected.
TEST_F(HiddenTabTest, TheBannerAndTheResultAreReachedWithTabAndCopiedAtTheKeyboard) {
    for (const Read& row : reads()) {
        SCOPED_TRACE(row.button);
        chooseTab(rig, row.tab);
        row.fill();
        QAbstractButton* read = rig.button(row.button);
        ASSERT_TRUE(tabTo(read)) << describeWidget(focusedWidget());
        pressKey(Qt::Key_Space);
        ASSERT_TRUE(spinUntil([&] { return !screen()->busy(); }, 20'000));
        settle();
        auto* result = screen()->findChild<platform::ui::SelectableText*>(row.result);
        auto* said = screen()->findChild<platform::ui::SelectableText*>("bannerText");
        ASSERT_TRUE(result && result->isVisible() && said && said->isVisible());
        ASSERT_TRUE(said->text().startsWith(row.said)) << said->text().toStdString();

        for (platform::ui::SelectableText* text : {result, said}) {
            SCOPED_TRACE(describeWidget(text));
            QApplication::clipboard()->clear();
            ASSERT_TRUE(tabTo(text)) << describeWidget(focusedWidget());
            EXPECT_TRUE(inView(text));
            pressKey(Qt::Key_A, Qt::ControlModifier);
            pressKey(Qt::Key_C, Qt::ControlModifier);
            EXPECT_EQ(QApplication::clipboard()->text(), text->text());
        }

        // Every stop of the page with both texts shown, both ways round: in view, with its ring.
        for (const TabWay way : {TabWay::forwards, TabWay::backwards}) {
            SCOPED_TRACE(way == TabWay::forwards ? "Tab" : "Shift+Tab");
            ASSERT_TRUE(tabTo(read)) << describeWidget(focusedWidget());
            const std::vector<FocusStop> stops = tabCycle(way);
            const auto stopsAt = [&](const QWidget* w) {
                return std::any_of(stops.begin(), stops.end(), [w](const FocusStop& stop) { return stop.widget == w; });
            };
            EXPECT_TRUE(stopsAt(result));
            EXPECT_TRUE(stopsAt(said));
            expectInViewWithRings(stops);
        }
        ASSERT_TRUE(tabTo(result)) << describeWidget(focusedWidget());
        if (row.result == std::string("nftSnapshot")) saveScreenshot(&rig.window(), "operations_result_focused");
    }
}

} // namespace
} // namespace zuvo::screens
