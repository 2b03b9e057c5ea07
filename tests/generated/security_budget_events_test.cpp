// The SecurityBudget pallet's events and their reason enums.
#include "generated_test_support.h"
#include "variant_samples.h"

#include "generated/zuvo/types/pallet_security_budget/pallet/allocation_failure_reason/allocation_failure_reason.h"
#include "generated/zuvo/types/pallet_security_budget/pallet/era_skip_reason/era_skip_reason.h"
#include "generated/zuvo/types/pallet_security_budget/pallet/event/event.h"
#include "generated/zuvo/types/pallet_security_budget/pallet/issuance_limit/issuance_limit.h"
#include "generated/zuvo/types/pallet_security_budget/pallet/tip_fallback_reason/tip_fallback_reason.h"
#include "generated/zuvo/types/pallet_security_budget/pallet/treasury_source/treasury_source.h"

namespace security_budget_events_test {

using namespace zuvo::generated;
using namespace zuvo::generated::testing;
namespace budget = types::pallet_security_budget::pallet;
using budget::event::EventCodec;

namespace {

// Rows stand in index order: EraSkipped is the third row and its bytes start with 02 in a later
// test, and AllocationPaused is the eighteenth and starts with 11, which is 17. A new variant
// therefore needs its row at the position of its index. The two numbers are the shortest and
// longest encoding, and they differ only where an option is present: TipStaged takes 1 + 16 + 1 =
// 18 bytes without an author and 1 + 16 + 33 = 50 with one.
TEST(SecurityBudgetEvents, EveryVariantHasItsLengthAndTheNextIndexFails) {
    // Index byte plus fields: u32 4, u128 16, account 32, bool and reasons 1, an option 1 or 33.
    static constexpr VariantBytes rows[] = {
        {"MigrationCompleted", 89, 89},
        {"Activated", 77, 77},
        {"EraSkipped", 6, 6},
        {"IssuanceTargetCalculated", 54, 54},
        {"EraBudgetReserved", 133, 133},
        {"NormalFeeStaged", 49, 49},
        {"NormalFeeRouted", 49, 49},
        {"NormalFeeDeferred", 33, 33},
        {"TipStaged", 18, 50},
        {"TipRouted", 81, 81},
        {"TipFallback", 50, 50},
        {"TipDeferred", 18, 50},
        {"TreasuryInflow", 34, 34},
        {"ValidatorRewardPaid", 73, 73},
        {"NominatorRewardPaid", 89, 89},
        {"RewardPagePaid", 57, 57},
        {"LiabilityReleased", 22, 22},
        {"AllocationPaused", 6, 6},
    };
    expectVariantTable(EventCodec, "Event", rows);
}

// The count given for an enum is also the first index it refuses: EraSkipReason has 4 values, and
// byte 04 fails in the next test.
TEST(SecurityBudgetEvents, ReasonEnums) {
    expectCLikeEnum(budget::allocation_failure_reason::AllocationFailureReasonCodec, "AllocationFailureReason", 2);
    expectCLikeEnum(budget::era_skip_reason::EraSkipReasonCodec, "EraSkipReason", 4);
    expectCLikeEnum(budget::issuance_limit::IssuanceLimitCodec, "IssuanceLimit", 6);
    expectCLikeEnum(budget::tip_fallback_reason::TipFallbackReasonCodec, "TipFallbackReason", 2);
    expectCLikeEnum(budget::treasury_source::TreasurySourceCodec, "TreasurySource", 4);
    // Index 5 is the last of the six limits, so this ties the end of the enum to its name.
    const auto multiple = budget::issuance_limit::IssuanceLimitCodec.decode(bytesOf("05"));
    EXPECT_EQ(jsonText(engine::toJson(multiple)), R"("Multiple")");
    // The text form joins the type name to the enumerator in lower camel case, while JSON carries
    // the variant name alone, as in "Multiple".
    EXPECT_EQ(engine::textForm(budget::issuance_limit::IssuanceLimit::annualCeiling), "IssuanceLimit.annualCeiling");
}

TEST(SecurityBudgetEvents, EraSkippedAndLimits) {
    // Adjacent literals join into one hex string: index 2, era 7 as a little-endian u32, then
    // reason 3, the last valid one.
    EXPECT_EQ(jsonText(expectRoundTrip(EventCodec, "02" "07000000" "03").toJson()),
              R"({"EraSkipped":{"era":7,"reason":"LifetimeRewardBudgetExhausted"}})");
    // The event index is valid here, so the message must name the nested enum and not Event.
    EXPECT_EQ(errorMessage([] { EventCodec.decode(bytesOf("02" "07000000" "04")); }),
              "EraSkipReason: Invalid variant index: \"4\"");
    // The limit `none` is a value, not an absent one.
    const auto target = expectRoundTrip(EventCodec, "03" "07000000" + repeatHex("01", 48) + "00");
    // Three u128 amounts (48 bytes) stand between the era and the limit. The trailing 00 selects
    // the first limit, which has to print as the string "None" and not as null.
    EXPECT_EQ(jsonText(target.toJson().asMap().at("IssuanceTargetCalculated").asMap().at("limit")), R"("None")");
    // Index 0x11 is 17, the last event. Its reason follows the four era bytes, and 2 is one past
    // the two known reasons.
    EXPECT_EQ(errorMessage([] { EventCodec.decode(bytesOf("11" "07000000" "02")); }),
              "AllocationFailureReason: Invalid variant index: \"2\"");
    // The reason is the last byte of this event, after 48 bytes of other fields, so those have to
    // be present for decoding to reach it.
    EXPECT_EQ(errorMessage([] { EventCodec.decode(bytesOf("0a" + repeatHex("00", 48) + "02")); }),
              "TipFallbackReason: Invalid variant index: \"2\"");
    // The source comes right after the index. Two bytes are enough to get this message, because
    // the source is refused before the missing rest is read.
    EXPECT_EQ(errorMessage([] { EventCodec.decode(bytesOf("0c" "04")); }), "TreasurySource: Invalid variant index: \"4\"");
}

TEST(SecurityBudgetEvents, TipsWithAndWithoutAuthor) {
    // 1000 is 0x03e8, written low byte first and padded to the 16 bytes of a u128.
    const std::string amount = "e8030000000000000000000000000000";
    const auto none = expectRoundTrip(EventCodec, "08" + amount + "00");
    EXPECT_EQ(none.sizeHint(), 18u);
    EXPECT_EQ(jsonText(none.toJson()), R"({"TipStaged":{"amount":"1000","author":null}})");
    const std::string author = repeatHex("42", 32);
    // An option byte of 02 is read as present but written back as 01, so the expected output is
    // passed separately from the input.
    const auto some = expectRoundTrip(EventCodec, "08" + amount + "02" + author, "08" + amount + "01" + author);
    EXPECT_EQ(some.sizeHint(), 50u);
    EXPECT_EQ(jsonText(some.toJson()), R"({"TipStaged":{"amount":"1000","author":)" + numbersJson(0x42, 32) + "}}");
    // Same shape, other variant.
    const auto deferred = expectRoundTrip(EventCodec, "0b" + amount + "01" + author);
    // Amount and author equal those of the staged tip. Equality has to take the variant into
    // account as well as the fields.
    EXPECT_FALSE(deferred == some);
    expectRoundTrip(EventCodec, "0b" + amount + "00");
}

TEST(SecurityBudgetEvents, BudgetReservedAndReleasedLiability) {
    // Eight u128 amounts follow the era: 1 + 4 + 8 * 16 = 133 bytes.
    const auto reserved = expectRoundTrip(EventCodec, "04" "09000000" + repeatHex("01", 16 * 8));
    EXPECT_EQ(reserved.sizeHint(), 133u);
    const json::Value json = reserved.toJson();
    std::vector<std::string> keys;
    // Keys are collected in the order the JSON map yields them, and the vector comparison depends
    // on that order. Reordering the fields fails this test even if each name stays the same.
    for (const auto& [key, value] : json.asMap().at("EraBudgetReserved").asMap()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"era", "grossIssuance", "stakingIssuance", "treasuryIssuance", "feeStaking",
                                              "failedAuthorTips", "retainedCarry", "total", "remainingAllowance"}));

    const std::string released = "10" "09000000" + repeatHex("00", 16);
    // The trailing bool follows the same lenient rule as an option byte: 02 reads as true and is
    // written as 01.
    const auto expired = expectRoundTrip(EventCodec, released + "02", released + "01");
    EXPECT_EQ(jsonText(expired.toJson().asMap().at("LiabilityReleased").asMap().at("expired")), "true");
}

// Both variants carry the same three u128 amounts, 1 + 48 = 49 bytes in total, so the first byte
// is the sole difference between the encodings.
TEST(SecurityBudgetEvents, LookAlikeFeeEventsStayApart) {
    const std::string amounts = repeatHex("01", 16) + repeatHex("02", 16) + repeatHex("03", 16);
    const auto staged = expectRoundTrip(EventCodec, "05" + amounts);
    const auto routed = expectRoundTrip(EventCodec, "06" + amounts);
    EXPECT_FALSE(staged == routed);
    EXPECT_EQ(staged.encode()[0], 5);
    EXPECT_EQ(routed.encode()[0], 6);
}

} // namespace

} // namespace security_budget_events_test
