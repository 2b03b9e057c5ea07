// The reviewed-operation executor against the test node: pricing authenticates first, proves the
// runtime, and never shows the node a valid signature; a refusal anywhere leaves nothing behind.
#include "chain/nelk/nelk_call_plan.h"
#include "chain/nelk/nelk_transaction_executor.h"
#include "platform/errors/errors.h"
#include "signing_test_support.h"

#include <functional>

namespace {

using namespace zuvo;
using namespace zuvo::testing::signing;
using chain::NelkCallFactory;
using chain::NelkCallPlan;
using chain::NelkPreparedReview;
using chain::NelkTransactionExecutor;
using platform::json::BigInt;
using platform::json::Map;
using zuvo::testing::NodeScript;
using zuvo::testing::runTask;

/// An authentication callback that answers `phrase` and notes every reason it was asked with.
chain::NelkAuthenticate answering(std::optional<std::string> phrase, std::vector<std::string>& reasons) {
    return [phrase, &reasons](std::string reason) -> QCoro::Task<std::optional<std::string>> {
        reasons.push_back(std::move(reason));
        co_return phrase;
    };
}

class ReviewedOperation : public SigningNode {
protected:
    NelkCallPlan plan() const { return NelkCallFactory(api).buyItem(BigInt(1000), 3, 4); }

    std::optional<NelkPreparedReview> prepare(std::optional<std::string> phrase) {
        return runTask(NelkTransactionExecutor(provider, api, settings)
                           .prepareReview(answering(std::move(phrase), reasons), plan(), kAddress));
    }
    /// The failure's text form, or "priced".
    std::string prepareOutcome(std::optional<std::string> phrase) {
        try {
            prepare(std::move(phrase));
            return "priced";
        } catch (const platform::errors::Error& e) {
            return e.text();
        }
    }
    size_t authorRequests() const {
        size_t n = 0;
        for (const auto& r : node.requests()) n += r.method.starts_with("author_");
        return n;
    }

    std::vector<std::string> reasons;
};

TEST_F(ReviewedOperation, ADeclinedAuthenticationGivesNothingAndSendsNothing) {
    EXPECT_EQ(prepare(std::nullopt), std::nullopt);
    EXPECT_EQ(reasons, std::vector<std::string>{"Authenticate to estimate the Nfts.buy_item fee"});
    EXPECT_TRUE(node.requests().empty());
}

TEST_F(ReviewedOperation, PricesThroughThePlaceholderQueryOnly) {
    node.queryInfo = Map{{"partialFee", "0x3e8"}};
    const std::optional<NelkPreparedReview> review = prepare(kPhrase);
    ASSERT_TRUE(review);
    EXPECT_EQ(review->fee, 1000);
    EXPECT_EQ(review->signerAddress, kAddress);
    EXPECT_EQ(review->callHex, plan().callHex());
    EXPECT_EQ(review->plan.title, "Buy the listed NFT");
    EXPECT_EQ(reasons, std::vector<std::string>{"Authenticate to estimate the Nfts.buy_item fee"});

    // The node saw the priced extrinsic only with a signature that does not verify, and nothing
    // that could be submitted.
    EXPECT_EQ(authorRequests(), 0u);
    const auto queries = node.requestsFor("payment_queryInfo");
    ASSERT_EQ(queries.size(), 1u);
    for (const auto& query : queries) {
        const std::vector<uint8_t> priced = platform::hex::decode(query.params.at(0).asString());
        const auto decoded = zuvo::testing::decodeSignedExtrinsic(priced);
        EXPECT_EQ(decoded.signerAddress(), kAddress);
        EXPECT_EQ(decoded.call, plan().call.encode());
        EXPECT_FALSE(zuvo::testing::hasValidSignature(priced, node));
    }
}

TEST_F(ReviewedOperation, StopsWithTheTextOfWhatFailed) {
    const std::string nextIndex = "system_accountNextIndex";
    struct Case {
        const char* what;
        std::function<void()> change;
        std::string phrase;
        std::string text;
        size_t nonceReads;
    } cases[] = {
        {"another account's phrase", [] {}, kOtherPhrase,
         "Bad state: Stored signing material does not match the selected account. Nothing was signed.", 0},
        {"the fee query fails", [&] { node.script("payment_queryInfo", NodeScript::error(-32000, "x")); }, kPhrase,
         "Bad state: The exact NELK fee could not be estimated.", 1},
        {"no partial fee", [&] { node.queryInfo = Map{{"weight", 1}}; }, kPhrase,
         "Bad state: The exact NELK fee could not be estimated.", 1},
        {"a syncing node",
         [&] { node.health = Map{{"peers", 1}, {"isSyncing", true}, {"shouldHavePeers", true}}; }, kPhrase,
         "Bad state: ZUVO endpoint is still syncing.", 0},
    };
    for (const Case& c : cases) {
        reset();
        node.health = Map{{"peers", 1}, {"isSyncing", false}, {"shouldHavePeers", true}};
        c.change();
        EXPECT_EQ(prepareOutcome(c.phrase), c.text) << c.what;
        EXPECT_EQ(node.count(nextIndex), c.nonceReads) << c.what;
        EXPECT_EQ(authorRequests(), 0u) << c.what;
    }
}

} // namespace
