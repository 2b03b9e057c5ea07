// The test node's submission log, which the test-node program prints on its standard output: one
// line per submission with the method, the extrinsic's hex and the node's verdict, so that a hand
// run's extrinsics can be decoded by any other client.
#include "chain/tx_service.h"
#include "signing_test_support.h"

#include <string>
#include <vector>

namespace {

using namespace zuvo;
using namespace zuvo::testing::signing;
using platform::json::List;
using platform::json::Map;
using zuvo::testing::runTask;

class SubmissionLog : public SigningNode {
protected:
    void SetUp() override {
        SigningNode::SetUp();
        node.setSubmissionLog([this](const std::string& line) { lines.push_back(line); });
    }
    void submit(const std::string& method, const std::string& extrinsicHex) {
        runTask(provider->request(method, List{extrinsicHex}));
    }

    std::vector<std::string> lines;
};

TEST_F(SubmissionLog, EverySubmissionGivesOneLineWithMethodExtrinsicAndVerdict) {
    runTask(chain::TxService(provider, api, settings).sendTransfer(chain::BigInt(1000), kPhrase, kOtherAddress));
    ASSERT_EQ(lines.size(), 1u);
    const std::string transfer = platform::hex::encode(node.submittedExtrinsics().at(0));
    EXPECT_EQ(lines[0], "author_submitExtrinsic " + transfer + " accepted");
    // What the line shows is the signed extrinsic itself.
    const std::string shown = lines[0].substr(lines[0].find(' ') + 1, transfer.size());
    EXPECT_TRUE(zuvo::testing::hasValidSignature(platform::hex::decode(shown), node));

    // The same extrinsic again (its nonce is used now), bytes that are no signed extrinsic, and
    // a refusal whose data is not text.
    submit("author_submitAndWatchExtrinsic", transfer);
    submit("author_submitExtrinsic", "0x0400");
    node.setExtrinsicValidator([](const platform::scale::Bytes&, const zuvo::testing::TestNode&) {
        auto verdict = zuvo::testing::ExtrinsicVerdict::refuse("", 1012);
        verdict.message = "Transaction is temporarily banned";
        verdict.data = Map{{"reason", "flood"}, {"blocks", 3}};
        return verdict;
    });
    submit("author_submitExtrinsic", "0x0a0b");

    EXPECT_EQ(lines, (std::vector<std::string>{
                         "author_submitExtrinsic " + transfer + " accepted",
                         "author_submitAndWatchExtrinsic " + transfer +
                             " refused: Invalid Transaction: Transaction is outdated (code 1010)",
                         "author_submitExtrinsic 0x0400 refused: Extrinsic has invalid format: not a signed "
                         "version-4 extrinsic (code 1001)",
                         "author_submitExtrinsic 0x0a0b refused: Transaction is temporarily banned: "
                         R"({"reason":"flood","blocks":3} (code 1012))",
                     }));
}

} // namespace
