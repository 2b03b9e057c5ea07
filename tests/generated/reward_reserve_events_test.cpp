// The RewardReserve pallet's events, its reason enums and its fee routing configuration.
#include "generated_test_support.h"
#include "variant_samples.h"

#include "generated/zuvo/types/pallet_reward_reserve/activation_rejection/activation_rejection.h"
#include "generated/zuvo/types/pallet_reward_reserve/fee_routing_configuration/fee_routing_configuration.h"
#include "generated/zuvo/types/pallet_reward_reserve/fee_routing_failure/fee_routing_failure.h"
#include "generated/zuvo/types/pallet_reward_reserve/funding_source/funding_source.h"
#include "generated/zuvo/types/pallet_reward_reserve/liability_cancellation_reason/liability_cancellation_reason.h"
#include "generated/zuvo/types/pallet_reward_reserve/pallet/event/event.h"

namespace reward_reserve_events_test {

using namespace zuvo::generated;
using namespace zuvo::generated::testing;
namespace reserve = types::pallet_reward_reserve;
using reserve::pallet::event::EventCodec;

namespace {

// Shared by the tests that embed the split in event JSON. The comparison is on exact text, so key
// order and the lack of spaces matter. The values match the wire bytes 28 1e 14 0a, which are 40,
// 30, 20 and 10 in field order.
const char* const kSplitJson =
    R"({"rewardPotPercent":40,"ecosystemTreasuryPercent":30,"burnPercent":20,"tipToAuthorPercent":10})";

TEST(RewardReserveEvents, EveryVariantHasItsLengthAndTheNextIndexFails) {
    // Each row gives a name with its shortest and longest encoded length, counting the leading
    // index byte. Row position is the variant index, so a row must not be moved:
    // TransactionFeeRouted is row 14 and is decoded below with prefix 0e. The two lengths differ
    // only where an event holds an optional author, whose presence adds 32 bytes.
    static constexpr VariantBytes rows[] = {
        {"RewardSystemActivated", 29, 29},
        {"RewardActivationRejected", 2, 2},
        {"FeeRoutingActivated", 9, 9},
        {"RewardPotFundingRecorded", 34, 34},
        {"EraRewardBudgetFinalized", 61, 61},
        {"EraRewardLiabilityReserved", 37, 37},
        {"EraRewardSkippedNoPoints", 21, 21},
        {"EraRewardSkippedPartialPointSource", 5, 5},
        {"EraRewardSkippedAllocationPaused", 21, 21},
        {"EraRewardLiabilityCancelled", 22, 22},
        {"ValidatorRewardClaimed", 73, 73},
        {"NominatorRewardClaimed", 89, 89},
        {"EraRewardPagePaid", 105, 105},
        {"FeeContributionReceived", 33, 33},
        {"TransactionFeeRouted", 82, 114},
        {"RewardPotFeeContribution", 33, 33},
        {"EcosystemTreasuryFeeContribution", 33, 33},
        {"FeeRoutingConfigurationChanged", 9, 9},
        {"FeeRoutingDeferred", 49, 49},
        {"FeeRoutingCompleted", 49, 49},
        {"FeeRoutingFailed", 34, 34},
        {"AuthorTipDeferred", 18, 50},
        {"AuthorTipCompleted", 49, 49},
        {"EcosystemTreasurySpent", 49, 49},
        {"RewardReserveLow", 33, 33},
        {"RewardPotBelowMinimum", 33, 33},
        {"TreasuryPotBelowMinimum", 33, 33},
        {"RewardAllocationPaused", 21, 21},
        {"RewardAllocationResumed", 21, 21},
        {"ClaimExpired", 21, 21},
        {"EraRoundingRemainderReleased", 21, 21},
        {"LegacyClaimOnlyEntered", 5, 5},
    };
    expectVariantTable(EventCodec, "Event", rows);
}

TEST(RewardReserveEvents, ReasonEnumsAndFeeSplit) {
    // The number is the count of variants, so valid indices stop one short of it: 11 reasons means
    // 00 to 0a. A new reason changes this count and also the out-of-range bytes used in
    // ReasonsInsideEvents.
    expectCLikeEnum(reserve::activation_rejection::ActivationRejectionCodec, "ActivationRejection", 11);
    expectCLikeEnum(reserve::fee_routing_failure::FeeRoutingFailureCodec, "FeeRoutingFailure", 8);
    expectCLikeEnum(reserve::funding_source::FundingSourceCodec, "FundingSource", 2);
    expectCLikeEnum(reserve::liability_cancellation_reason::LiabilityCancellationReasonCodec, "LiabilityCancellationReason", 1);
    expectRecordBytes(reserve::fee_routing_configuration::FeeRoutingConfigurationCodec, 4, 4);

    using reserve::activation_rejection::ActivationRejection;
    // 0a is index 10, the last valid one, so this pins the end of the enum's order.
    EXPECT_EQ(reserve::activation_rejection::ActivationRejectionCodec.decode(bytesOf("0a")),
              ActivationRejection::activationStateInvalid);
    // The text form is qualified by the enum's name and uses the C++ enumerator spelling, unlike
    // the JSON form, which is the bare capitalised variant name.
    EXPECT_EQ(engine::textForm(ActivationRejection::alreadyActivated), "ActivationRejection.alreadyActivated");
}

TEST(RewardReserveEvents, FeeSplitTakesAnyFourBytes) {
    using reserve::fee_routing_configuration::FeeRoutingConfigurationCodec;
    const auto split = expectRoundTrip(FeeRoutingConfigurationCodec, "281e140a");
    EXPECT_EQ(jsonText(split.toJson()), kSplitJson);
    // c8 is 200, so a share above 100 still decodes and encodes unchanged: the codec does not
    // check percentages or their sum.
    expectRoundTrip(FeeRoutingConfigurationCodec, "c8000000");
    // Only the last byte differs, 10 against 11, so equality has to reach the final field.
    EXPECT_FALSE(split == FeeRoutingConfigurationCodec.decode(bytesOf("281e140b")));
}

TEST(RewardReserveEvents, FeeRoutingActivated) {
    // Index 2, then the block as a little-endian u32 (0a000000 is 10), then the four split bytes:
    // 1 + 4 + 4 = 9 bytes, as in the table.
    const auto e = expectRoundTrip(EventCodec, "02" "0a000000" "281e140a");
    EXPECT_EQ(jsonText(e.toJson()), std::string(R"({"FeeRoutingActivated":{"block":10,"configuration":)") + kSplitJson + "}}");
    // Old and new splits sit back to back with the same layout, so they are given different
    // values; swapping them would change the JSON.
    const auto changed = expectRoundTrip(EventCodec, "11" "281e140a" "00000064");
    EXPECT_EQ(jsonText(changed.toJson()),
              std::string(R"({"FeeRoutingConfigurationChanged":{"old":)") + kSplitJson +
                  R"(,"new":{"rewardPotPercent":0,"ecosystemTreasuryPercent":0,"burnPercent":0,"tipToAuthorPercent":100}}})");
}

TEST(RewardReserveEvents, OptionalAuthors) {
    // Five 16-byte amounts come before the optional author. With the index and the option tag that
    // makes 1 + 80 + 1 = 82 bytes, or 114 once a 32-byte author follows.
    const std::string amounts = repeatHex("01", 16 * 5);
    const auto none = expectRoundTrip(EventCodec, "0e" + amounts + "00");
    EXPECT_EQ(none.sizeHint(), 82u);
    // An absent author keeps its key in the JSON with a null value; at() relies on the key being
    // there.
    EXPECT_TRUE(none.toJson().asMap().at("TransactionFeeRouted").asMap().at("author").isNull());
    const std::string author = repeatHex("77", 32);
    // The third argument is the expected re-encoding. Option tag 02 is read as present, but is
    // written back as the canonical 01, so the output differs from the input in that one byte.
    const auto some = expectRoundTrip(EventCodec, "0e" + amounts + "02" + author, "0e" + amounts + "01" + author);
    EXPECT_EQ(some.sizeHint(), 114u);
    EXPECT_EQ(jsonText(some.toJson().asMap().at("TransactionFeeRouted").asMap().at("author")), numbersJson(0x77, 32));

    // Here the author comes first, so its tag directly follows the index: 1 + 1 + 16 = 18 bytes
    // without an author and 50 with one.
    EXPECT_EQ(expectRoundTrip(EventCodec, "15" "00" + repeatHex("02", 16)).sizeHint(), 18u);
    EXPECT_EQ(expectRoundTrip(EventCodec, "15" "01" + author + repeatHex("02", 16)).sizeHint(), 50u);
}

TEST(RewardReserveEvents, ReasonsInsideEvents) {
    const std::string era = "05000000";
    const auto cancelled = expectRoundTrip(EventCodec, "09" + era + repeatHex("00", 16) + "00");
    EXPECT_EQ(jsonText(cancelled.toJson().asMap().at("EraRewardLiabilityCancelled").asMap().at("reason")),
              R"("NoRewardPoints")");
    // The error names the nested enum rather than the event, and prints the index in decimal.
    EXPECT_EQ(errorMessage([&] { EventCodec.decode(bytesOf("09" + era + repeatHex("00", 16) + "01")); }),
              "LiabilityCancellationReason: Invalid variant index: \"1\"");
    // One JSON name in two enums.
    EXPECT_EQ(jsonText(expectRoundTrip(EventCodec, "0109").toJson()),
              R"({"RewardActivationRejected":{"reason":"PendingRoutingInconsistent"}})");
    const auto failed = expectRoundTrip(EventCodec, "14" + repeatHex("00", 32) + "07");
    EXPECT_EQ(jsonText(failed.toJson().asMap().at("FeeRoutingFailed").asMap().at("reason")), R"("PendingRoutingInconsistent")");
    EXPECT_EQ(errorMessage([] { EventCodec.decode(bytesOf("01" "0b")); }), "ActivationRejection: Invalid variant index: \"11\"");
    // The source is the first field, so decoding stops at it and the rest of the event can be left
    // out of the input.
    EXPECT_EQ(errorMessage([] { EventCodec.decode(bytesOf("03" "02")); }), "FundingSource: Invalid variant index: \"2\"");
    EXPECT_EQ(errorMessage([] { EventCodec.decode(bytesOf("14" + repeatHex("00", 32) + "08")); }),
              "FeeRoutingFailure: Invalid variant index: \"8\"");
}

TEST(RewardReserveEvents, FieldWidthsAndOrder) {
    // durationMillis is a u64: the budget event is 61 bytes and its later fields line up.
    const std::string budget = "04" "01000000" "0200000000000000" + repeatHex("03", 16) + repeatHex("04", 16) + repeatHex("05", 16);
    const auto finalized = expectRoundTrip(EventCodec, budget);
    const auto* b = finalized.getIf<reserve::pallet::event::EraRewardBudgetFinalized>();
    // ASSERT rather than EXPECT, because the lines below dereference the pointer and must not run
    // if it is null.
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->durationMillis.value, 2);
    // Each amount is filled with its own repeated byte, so a field read at the wrong offset gives
    // a different number. The repetition also makes the value the same in either byte order, so
    // this checks position, not endianness.
    EXPECT_EQ(b->annualBudgetUsed.value, engine::BigInt("0x05050505050505050505050505050505"));

    const std::string head = "0c" "01000000" "02000000" + repeatHex("0a", 32);
    const std::string tail = repeatHex("01", 16) + repeatHex("02", 16);
    const auto paid = expectRoundTrip(EventCodec, head + repeatHex("0b", 32) + tail);
    const auto* p = paid.getIf<reserve::pallet::event::EraRewardPagePaid>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->validator.bytes, scale::Bytes(32, 0x0a));
    EXPECT_EQ(p->caller.bytes, scale::Bytes(32, 0x0b));
    EXPECT_EQ(p->remainingLiability.value, engine::BigInt("0x02020202020202020202020202020202"));
    // The two events differ only in the caller, the second of two adjacent 32-byte accounts.
    EXPECT_FALSE(paid == EventCodec.decode(bytesOf(head + repeatHex("0c", 32) + tail)));

    // Index 1f is 31, the last row of the table, and 2a000000 is 42 in little-endian order.
    const auto legacy = expectRoundTrip(EventCodec, "1f" "2a000000");
    EXPECT_EQ(jsonText(legacy.toJson()), R"({"LegacyClaimOnlyEntered":{"cutoffEra":42}})");
}

} // namespace

} // namespace reward_reserve_events_test
