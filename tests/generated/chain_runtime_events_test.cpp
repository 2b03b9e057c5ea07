// The chain's own pallets as they stand in a block's event list: behind their pallet index,
// wrapped once more under the pallet's JSON key.
#include "generated_test_support.h"
#include "variant_samples.h"

#include "generated/zuvo/types/pallet_grandpa/pallet/event/event.h"
#include "generated/zuvo/types/pallet_zuvo_worlds/pallet/event/event.h"
#include "generated/zuvo/types/zuvo_runtime/runtime_event/runtime_event.h"

namespace chain_runtime_events_test {

using namespace zuvo::generated;
using namespace zuvo::generated::testing;
namespace runtime = types::zuvo_runtime::runtime_event;
using runtime::RuntimeEventCodec;

namespace {

// One row of the table. The hex starts with the pallet's index byte, and the pallet name is both
// the variant name to expect and the single key around the inner event in the JSON.
struct PalletCase {
    const char* pallet;
    std::string hex;
    std::string json;
};

// The rows are built at run time because their long runs come from repeatHex and numbersJson. In
// the first row 0c is pallet 12, 10 is event 16 and the next eight little-endian bytes are token
// id 5. A u64 or u128 is expected as quoted text, a u32 as a plain number.
std::vector<PalletCase> palletCases() {
    const std::string a11 = numbersJson(0x11, 32);
    return {
        {"AiPredictions", "0c" "10" "0500000000000000", R"({"AiPredictions":{"PredictionTokenFrozen":{"tokenId":"5"}}})"},
        {"RewardReserve", "0d" "02" "0a000000" "281e140a",
         R"({"RewardReserve":{"FeeRoutingActivated":{"block":10,"configuration":{"rewardPotPercent":40,)"
         R"("ecosystemTreasuryPercent":30,"burnPercent":20,"tipToAuthorPercent":10}}}})"},
        {"ZuvoWorlds", "12" "02" "08" "6162" + repeatHex("11", 32) + "01",
         R"({"ZuvoWorlds":{"WorldRemoved":{"worldId":[97,98],"owner":)" + a11 + R"(,"byAdmin":true}}})"},
        {"IssuanceCap", "13" "00" + repeatHex("11", 32) + "01" + repeatHex("00", 15) + "02" + repeatHex("00", 15),
         R"({"IssuanceCap":{"Issued":{"beneficiary":)" + a11 + R"(,"amount":"1","remainingAllowance":"2"}}})"},
        {"SecurityBudget", "14" "02" "07000000" "03",
         R"({"SecurityBudget":{"EraSkipped":{"era":7,"reason":"LifetimeRewardBudgetExhausted"}}})"},
        {"ValidatorSecurity", "15" "01" "03000000" "0a000000" "00000000",
         R"({"ValidatorSecurity":{"ExpiredObservationsPruned":{"count":3,"newHead":10,"remaining":0}}})"},
        {"FounderCustody", "16" "01" "01" "0700000000000000" + repeatHex("22", 32) + "e803" + repeatHex("00", 14),
         R"({"FounderCustody":{"WithdrawalExecuted":{"category":"Ecosystem","requestId":"7","destination":)" +
             numbersJson(0x22, 32) + R"(,"amount":"1000"}}})"},
        {"Amm", "18" "02" "09000000", R"({"Amm":{"Activated":{"at":9}}})"},
        {"EquivocationPenalties", "1a" "00" "e8030000" "05000000" "64000000",
         R"({"EquivocationPenalties":{"PolicyPrepared":{"maximumFractionPpb":1000,"activationSession":5,"at":100}}})"},
        {"ZuvoNelkAssetAllocator", "1b" "00" "00" "0105000000" + repeatHex("33", 32),
         R"({"ZuvoNelkAssetAllocator":{"Initialized":{"nextAsset":null,"nextCollection":5,"evidence":)" +
             numbersJson(0x33, 32) + "}}}"},
    };
}

TEST(ChainRuntimeEvents, EachPalletBehindItsIndexAndKey) {
    for (const auto& c : palletCases()) {
        SCOPED_TRACE(c.pallet);
        // The decoded event is handed back, so the checks below look at what was read from the
        // bytes and not at a value built by hand.
        const auto event = expectRoundTrip(RuntimeEventCodec, c.hex);
        EXPECT_EQ(event.variantName(), c.pallet);
        EXPECT_EQ(jsonText(event.toJson()), c.json);
        // The wrapper takes the hash of the event it holds.
        EXPECT_EQ(event.sizeHint(), bytesOf(c.hex).size());
        // The generic lambda is instantiated for every alternative, so this compiles only while
        // each pallet wrapper has a value0 member.
        std::visit([&](const auto& v) { EXPECT_EQ(event.hashCode(), engine::hashCode(v.value0)); }, event.asVariant());
    }
}

// An error names the innermost enum that met the bad byte. In 1205 the pallet byte 12 is accepted
// and event 5 fails, so the message speaks of the pallet's Event and not of RuntimeEvent.
TEST(ChainRuntimeEvents, InnerErrorsPassThroughAndFreeIndicesFail) {
    EXPECT_EQ(errorMessage([] { RuntimeEventCodec.decode(bytesOf("1205")); }), "Event: Invalid variant index: \"5\"");
    // Pallet 22, event 0, then category 3: the failure lies two levels below the runtime event.
    EXPECT_EQ(errorMessage([] { RuntimeEventCodec.decode(bytesOf("160003")); }),
              "CustodyCategory: Invalid variant index: \"3\"");
    EXPECT_EQ(errorMessage([] { RuntimeEventCodec.decode(bytesOf("180004")); }), "EventV1: Invalid variant index: \"4\"");
    // These are gaps inside the range in use: 22, 24 and 26 are pallets in the table above. A
    // decoder that only compared with the highest index would let them through.
    for (unsigned index : {23u, 25u}) {
        EXPECT_EQ(invalidIndexMessage(RuntimeEventCodec, index),
                  "RuntimeEvent: Invalid variant index: \"" + std::to_string(index) + "\"");
    }
}

// Both pallets have an event called Paused without fields, so only the wrapper tells the two
// values apart, in equality as in the JSON key.
TEST(ChainRuntimeEvents, NamesakePausedEventsOfTwoPallets) {
    const auto worlds = expectRoundTrip(RuntimeEventCodec, "1203");
    EXPECT_EQ(jsonText(worlds.toJson()), R"({"ZuvoWorlds":{"Paused":null}})");
    const runtime::RuntimeEvent grandpa = runtime::Grandpa{types::pallet_grandpa::pallet::event::kPaused};
    EXPECT_FALSE(worlds == grandpa);
    EXPECT_EQ(jsonText(grandpa.toJson()), R"({"Grandpa":{"Paused":null}})");
    // The value read from bytes equals one built from the pallet's unit constant.
    EXPECT_TRUE(worlds == runtime::RuntimeEvent(runtime::ZuvoWorlds{types::pallet_zuvo_worlds::pallet::event::kPaused}));
}

TEST(ChainRuntimeEvents, SwapNoticeThroughTheRuntimeEvent) {
    const std::string hex = "18" "00" "03" "00" "0107000000" + repeatHex("71", 32) + repeatHex("72", 32) +
                            "0107000000" "00" + repeatHex("01", 16) + repeatHex("02", 16) + repeatHex("03", 16) +
                            repeatHex("04", 16) + "01";
    const auto event = expectRoundTrip(RuntimeEventCodec, hex);
    // One byte each for pallet, notice, swap event and Native asset make 4, then 5 for Registered
    // 7, 64 for two 32-byte runs, 5 + 1 for the next two assets, 64 for four 16-byte runs and 1 at
    // the end: 144.
    EXPECT_EQ(event.sizeHint(), 144u);
    const std::string text = jsonText(event.toJson());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind(R"({"Amm":{"Notice":{"event":{"SwapExecuted":{"pool":{"asset0":{"Native":null},"asset1":{"Registered":7}},)", 0), 0u);
}

} // namespace

} // namespace chain_runtime_events_test
