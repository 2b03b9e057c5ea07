// The operations screen's reads and reviewed operations against the test node, its blocks and
// the loopback gateway: the NFT read and the reward-page inspection at the finalized head, the
// fresh gate of a claim, pricing and the review dialog, and what stops an operation before the
// dialog opens.
#include "nelk_operations_rig.h"

#include "chain/nelk/nelk_call_plan.h"
#include "platform/async/completion.h"
#include "platform/json/json.h"

#include <gtest/gtest.h>

namespace zuvo::screens {
namespace {

using namespace std::chrono_literals;
using namespace zuvo::testing;
using namespace testing;
using Screen = NelkOperationsScreen;
using Answer = FakeDeviceAuthScript::Answer;
namespace json = platform::json;
namespace ss58 = platform::keys::ss58;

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
    EXPECT_TRUE(journal().empty());
}

TEST_F(OperationsTest, AnNftActionIsReviewedWithTheFieldsAsTyped) {
    open();
    chooseTab(rig, "NFT actions");
    chooseAction(rig, Screen::NftAction::setPrice);
    typeInto(field(rig, "Item / send item"), "7");
    typeInto(field(rig, kAmountField), "0");
    typeInto(field(rig, "Whitelisted buyer (optional)"), "   ");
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
    for (const char* button : {"Inspect finalized eligibility", "Recheck, review and claim once"}) {
        EXPECT_FALSE(rig.button(button)->isEnabled()) << button;
    }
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

} // namespace
} // namespace zuvo::screens
