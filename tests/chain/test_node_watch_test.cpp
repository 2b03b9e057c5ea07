// The test node's scripted watch: a hook sees the submitted bytes before the reply, puts them in a
// block with the event list the test chose, and the watch then receives its notices in order,
// errors included.
#include "generated/zuvo/zuvo/zuvo.h"
#include "platform/hex/hex.h"
#include "platform/rpc/rpc_provider_factory.h"
#include "support/events/event_list.h"
#include "support/fake_clock.h"
#include "support/node/test_node.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace zuvo;
namespace ev = zuvo::testing::events;
using platform::json::Value;
using zuvo::testing::runTask;
using zuvo::testing::TestNode;
using zuvo::testing::WatchedSubmission;
using zuvo::testing::WatchNotice;

TEST(TestNodeWatch, HookPutsTheBytesInABlockWithChosenEventsAndScriptsTheNotices) {
    TestNode node;
    zuvo::testing::FakeClock clock;
    // With the fake clock the delayed notice waits for the test's advance and not for real time.
    node.setClock(&clock);
    // The phases refer to positions in the block: 1 is the submitted extrinsic and 0 the one
    // placed before it. The records are not in index order, so the comparison at the end also
    // shows that their order is kept.
    const ev::EventRecords records{ev::initialization(ev::deposit(7, 5)), ev::applyExtrinsic(1, ev::extrinsicSuccess()),
                                   ev::applyExtrinsic(0, ev::extrinsicFailed(ev::moduleError(12, {3, 0, 0, 0})))};
    std::string blockHash;
    std::vector<uint8_t> seen;
    // The hook runs before the reply is sent, so both captured variables are set once
    // submitAndWatchExtrinsic returns. They are captured by reference and must live as long as the
    // hook can run.
    node.setWatchHook([&](const WatchedSubmission& s, TestNode& n) {
        seen = s.extrinsic;
        blockHash = n.addBlockWith(s.extrinsic, ev::eventListHex(records), {"0x0102"});
        return std::vector<WatchNotice>{WatchNotice::of("ready"), WatchNotice::failure(-32000, "stream trouble"),
                                        WatchNotice::of("inBlock", blockHash),
                                        WatchNotice::of("finalized", blockHash).delayed(std::chrono::seconds(30))};
    });
    auto provider = platform::rpc::makeRpcProvider(node.url(), node.clientOptions());
    auto reply = runTask(provider->submitAndWatchExtrinsic("0x0a0b0c"));
    ASSERT_TRUE(reply.subscription);
    EXPECT_EQ(seen, (std::vector<uint8_t>{0x0a, 0x0b, 0x0c}));

    std::vector<std::string> got;
    // Reads just three notices, since the fourth is held back until the clock moves 30 seconds.
    // The error in the middle does not end the watch: "inBlock" still follows it.
    for (int i = 0; i < 3; ++i) {
        auto notice = runTask(reply.subscription->next());
        ASSERT_TRUE(notice);
        got.push_back(notice->error ? "error " + notice->error->message : notice->status->type);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"ready", "error stream trouble", "inBlock"}));
    clock.advance(std::chrono::seconds(30));
    auto finalized = runTask(reply.subscription->next());
    ASSERT_TRUE(finalized && finalized->status);
    EXPECT_EQ(finalized->status->blockHash(), blockHash);

    // The block holds the other extrinsic first, and its state holds the event list.
    auto block = runTask(provider->request("chain_getBlock", {Value(blockHash)})).result;
    const auto& extrinsics = block.find("block")->find("extrinsics")->asList();
    ASSERT_EQ(extrinsics.size(), 2u);
    EXPECT_EQ(extrinsics[1].asString(), "0x0a0b0c");
    generated::zuvo::Zuvo api(provider);
    // The generated API takes the block hash as a fixed array of bytes, so the hex text is decoded
    // and copied over.
    const auto hashBytes = platform::hex::decode(blockHash);
    generated::zuvo::BlockHash at{};
    std::copy(hashBytes.begin(), hashBytes.end(), at.begin());
    // Reads the events from the state of that block through the generated decoder, which takes the
    // scripted list through a full encode and decode.
    const auto events = runTask(api.query.system.events(at));
    EXPECT_TRUE(events == records);
    // There is no fixture here whose TearDown would close the client.
    runTask(provider->close());
}

} // namespace
