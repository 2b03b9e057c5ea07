// The AiPredictions pallet's events, its reason enums and its onboarding settings record.
#include "generated_test_support.h"
#include "variant_samples.h"

#include "generated/zuvo/types/pallet_ai_predictions/dispute_reason/dispute_reason.h"
#include "generated/zuvo/types/pallet_ai_predictions/model_onboarding_settings/model_onboarding_settings.h"
#include "generated/zuvo/types/pallet_ai_predictions/pallet/event/event.h"
#include "generated/zuvo/types/pallet_ai_predictions/prediction_domain/prediction_domain.h"
#include "generated/zuvo/types/pallet_ai_predictions/prediction_outcome/prediction_outcome.h"
#include "generated/zuvo/types/pallet_ai_predictions/prediction_outcome_side/prediction_outcome_side.h"
#include "generated/zuvo/types/pallet_ai_predictions/settlement_outcome/settlement_outcome.h"

namespace ai_predictions_events_test {

using namespace zuvo::generated;
using namespace zuvo::generated::testing;
namespace ai = types::pallet_ai_predictions;
using ai::pallet::event::EventCodec;

namespace {

// The JSON of the settings bytes 01 00 01 00 01 0a000000. It is shared by the test of the bare
// record and the test of the event that wraps it, so both must agree on field names and order.
const char* const kSettingsJson =
    R"({"modelRegistrationEnabled":true,"predictionSubmissionEnabled":false,"marketCreationEnabled":true,)"
    R"("publicModelRegistrationEnabled":false,"requireModelApproval":true,"maxActivePredictionsPerModel":10})";

// The position of a row is the variant's index byte, so rows must stay in declaration order: a row
// inserted in the middle shifts the index of each one after it. The 47 rows take indexes 0 to 46,
// which makes 47 the first invalid one.
TEST(AiPredictionsEvents, EveryVariantHasItsLengthAndTheNextIndexFails) {
    // The two numbers are the smallest and largest encoded size, index byte included. They differ
    // only where a field is optional: ModelSubmitterUpdated takes 1 + 8 + 1 = 10 bytes without an
    // account and 32 more, 42, with one. PredictionOutcomeProposed goes from 15 to 47 and
    // PredictionOutcomeFinalized from 11 to 43 in the same way.
    static constexpr VariantBytes rows[] = {
        {"ModelRegistered", 41, 41},
        {"ModelUpdated", 41, 41},
        {"ModelApproved", 9, 9},
        {"ModelSuspended", 9, 9},
        {"ModelRejected", 9, 9},
        {"ModelSubmitterUpdated", 10, 42},
        {"ModelOnboardingConfigUpdated", 10, 10},
        {"PredictionOpened", 17, 17},
        {"PredictionSubmitted", 50, 50},
        {"PredictionValidated", 50, 50},
        {"PredictionClosed", 9, 9},
        {"TokenizationConfigUpdated", 3, 3},
        {"PredictionTokenized", 49, 49},
        {"PredictionTokenTransferred", 73, 73},
        {"PredictionTokenTransferApproved", 73, 73},
        {"PredictionTokenApprovalRevoked", 41, 41},
        {"PredictionTokenFrozen", 9, 9},
        {"PredictionTokenUnfrozen", 9, 9},
        {"PredictionTokenBurned", 9, 9},
        {"PredictionTokenMetadataUpdated", 41, 41},
        {"StakingConfigUpdated", 18, 18},
        {"PredictionTokenStakeAdded", 73, 73},
        {"PredictionTokenStakeRemoved", 73, 73},
        {"PredictionTokenStakeLocked", 9, 9},
        {"PredictionTokenStakeReleased", 9, 9},
        {"SettlementConfigUpdated", 22, 22},
        {"PredictionOutcomeProposed", 15, 47},
        {"PredictionOutcomeDisputed", 66, 66},
        {"PredictionOutcomeFinalized", 11, 43},
        {"PredictionSettlementCancelled", 9, 9},
        {"ValidatorAuthorized", 33, 33},
        {"ValidatorRemoved", 33, 33},
        {"SettlementEconomicsConfigUpdated", 4, 4},
        {"PredictionTokenSettlementClaimed", 73, 73},
        {"PredictionDisputeBondResolved", 66, 66},
        {"PredictionMarketEconomicsConfigUpdated", 3, 3},
        {"PredictionOutcomeSideStaked", 74, 74},
        {"PredictionOutcomeSideUnstaked", 74, 74},
        {"PredictionTokenMarketLocked", 9, 9},
        {"PredictionMarketPayoutClaimed", 90, 90},
        {"PredictionMarketFeeConfigUpdated", 5, 5},
        {"PredictionMarketAccountingUpdated", 89, 89},
        {"ReservedPenaltyTransferred", 90, 90},
        {"DisputeBondAdjudicated", 43, 43},
        {"PredictionMarketNoWinnerRefund", 57, 57},
        {"EvaluationRecorded", 73, 73},
        {"EvaluationEvidenceRecorded", 46, 46},
    };
    expectVariantTable(EventCodec, "Event", rows);
}

TEST(AiPredictionsEvents, ReasonEnumsAndSettingsRecord) {
    // The number is how many values the enum has, so the highest valid byte is one less: 7 here,
    // and 12 for PredictionDomain below.
    expectCLikeEnum(ai::dispute_reason::DisputeReasonCodec, "DisputeReason", 8);
    expectCLikeEnum(ai::prediction_domain::PredictionDomainCodec, "PredictionDomain", 13);
    expectCLikeEnum(ai::prediction_outcome::PredictionOutcomeCodec, "PredictionOutcome", 3);
    expectCLikeEnum(ai::prediction_outcome_side::PredictionOutcomeSideCodec, "PredictionOutcomeSide", 2);
    expectCLikeEnum(ai::settlement_outcome::SettlementOutcomeCodec, "SettlementOutcome", 5);
    // Five one-byte flags and a four-byte number make 9 bytes, with nothing optional. Inside the
    // event the index byte brings it to 10.
    expectRecordBytes(ai::model_onboarding_settings::ModelOnboardingSettingsCodec, 9, 9);
}

TEST(AiPredictionsEvents, EnumValuesByTheirBytes) {
    using ai::prediction_domain::PredictionDomain;
    // Byte 0b is index 11, the last but one of the 13 domains; 0c, checked below, is the last.
    const auto domain = ai::prediction_domain::PredictionDomainCodec.decode(bytesOf("0b"));
    EXPECT_EQ(domain, PredictionDomain::zuvoEcosystem);
    // The JSON name starts with a capital while the C++ value and the text form do not, so the two
    // spellings have to be checked apart.
    EXPECT_EQ(jsonText(engine::toJson(domain)), R"("ZuvoEcosystem")");
    EXPECT_EQ(engine::textForm(domain), "PredictionDomain.zuvoEcosystem");
    EXPECT_EQ(ai::prediction_domain::PredictionDomainCodec.decode(bytesOf("0c")), PredictionDomain::other);

    const auto side = ai::prediction_outcome_side::PredictionOutcomeSideCodec.decode(bytesOf("01"));
    EXPECT_EQ(jsonText(engine::toJson(side)), R"("No")");
    // Namesake values of two enums sit at the same index with the same JSON name.
    EXPECT_EQ(jsonText(engine::toJson(ai::prediction_outcome::PredictionOutcomeCodec.decode(bytesOf("02")))),
              R"("Inconclusive")");
    // The two enums differ in size, 3 values against 5, so equal bytes here do not make them
    // interchangeable.
    EXPECT_EQ(jsonText(engine::toJson(ai::settlement_outcome::SettlementOutcomeCodec.decode(bytesOf("02")))),
              R"("Inconclusive")");
}

TEST(AiPredictionsEvents, SettingsRecordFlagsAndNumber) {
    using ai::model_onboarding_settings::ModelOnboardingSettingsCodec;
    // Numbers are little-endian: 0a000000 is 10, the last field of the JSON. The flags alternate,
    // so two neighbouring fields read in the wrong order would show up.
    const auto settings = expectRoundTrip(ModelOnboardingSettingsCodec, "0100010001" "0a000000");
    EXPECT_EQ(jsonText(settings.toJson()), kSettingsJson);
    // Any non-zero flag byte is true and comes back as 01.
    const auto loose = expectRoundTrip(ModelOnboardingSettingsCodec, "ff00020080" "0a000000", "0100010001" "0a000000");
    // Equality looks at the decoded values, so the looser input bytes ff, 02 and 80 leave no trace
    // in the record.
    EXPECT_TRUE(loose == settings);
}

TEST(AiPredictionsEvents, WorkedEvents) {
    // Index 10 in hex is 16, PredictionTokenFrozen, followed by an eight-byte little-endian token
    // id.
    const auto frozen = expectRoundTrip(EventCodec, "10" "0500000000000000");
    EXPECT_EQ(jsonText(frozen.toJson()), R"({"PredictionTokenFrozen":{"tokenId":"5"}})");
    // The quotes around "5" come from the JSON text. In the value tree the id is a big integer,
    // since 64 bits do not fit the plain numbers of every JSON reader.
    EXPECT_TRUE(frozen.toJson().asMap().at("PredictionTokenFrozen").asMap().at("tokenId").isBigInt());

    // The same nine settings bytes as in the record test, now behind index 6, so the event adds
    // its index byte and no length or padding.
    const auto config = expectRoundTrip(EventCodec, "06" "0100010001" "0a000000");
    EXPECT_EQ(jsonText(config.toJson()), std::string(R"({"ModelOnboardingConfigUpdated":{"config":)") + kSettingsJson + "}}");

    // Read in order: index 1a (26), token id 9, outcome 00 for Correct, 00 for no proposer, and
    // b0040000, which is 0x04b0 or 1200. That is 1 + 8 + 1 + 1 + 4 = 15 bytes, the smaller size in
    // the table. The four-byte number is written bare, while the eight-byte id is quoted.
    const auto proposed = expectRoundTrip(EventCodec, "1a" "0900000000000000" "00" "00" "b0040000");
    EXPECT_EQ(jsonText(proposed.toJson()),
              R"({"PredictionOutcomeProposed":{"tokenId":"9","proposedOutcome":"Correct","proposedBy":null,"disputeUntil":1200}})");
}

TEST(AiPredictionsEvents, OptionalSubmitter) {
    const std::string model = "0700000000000000";
    // The option's 00 byte ends the event. The absent account still shows up in JSON, as null, and
    // the key is not dropped.
    const auto none = expectRoundTrip(EventCodec, "05" + model + "00");
    EXPECT_EQ(none.sizeHint(), 10u);
    EXPECT_EQ(jsonText(none.toJson()), R"({"ModelSubmitterUpdated":{"modelId":"7","submitter":null}})");
    // After the 01 byte the 32 account bytes follow directly, without a length, because their
    // number is fixed.
    const auto some = expectRoundTrip(EventCodec, "05" + model + "01" + repeatHex("44", 32));
    // The size hint depends on the value held: the same variant gives 10 above and 42 here.
    EXPECT_EQ(some.sizeHint(), 42u);
    EXPECT_EQ(jsonText(some.toJson()), R"({"ModelSubmitterUpdated":{"modelId":"7","submitter":)" + numbersJson(0x44, 32) + "}}");
    EXPECT_FALSE(none == some);
    // An account inside the option compares by its bytes.
    const auto other = EventCodec.decode(bytesOf("05" + model + "01" + repeatHex("44", 31) + "45"));
    // The two accounts differ only in their last byte, 45 against 44, so a comparison that stopped
    // early or looked only at whether an account is present would fail here.
    EXPECT_FALSE(other == some);
}

TEST(AiPredictionsEvents, DomainByteOfASubmittedPrediction) {
    // Index, two eight-byte ids and 32 bytes make 49, which leaves the domain as the 50th and last
    // byte. Kept apart so that only this byte varies below.
    const std::string head = "08" "0100000000000000" "0200000000000000" + repeatHex("55", 32);
    const auto e = expectRoundTrip(EventCodec, head + "0b");
    EXPECT_EQ(jsonText(e.toJson().asMap().at("PredictionSubmitted").asMap().at("domain")), R"("ZuvoEcosystem")");
    // Byte 0d is 13, one past the last domain. The message names PredictionDomain and not Event,
    // because the inner enum's codec raises the error and the event passes it on unchanged.
    EXPECT_EQ(errorMessage([&] { EventCodec.decode(bytesOf(head + "0d")); }), "PredictionDomain: Invalid variant index: \"13\"");
}

TEST(AiPredictionsEvents, PlainBytesAndFieldOrder) {
    // The penalty's source is a bare byte: any value is that number.
    const std::string penalty = "2a" + repeatHex("01", 32) + repeatHex("02", 32) + repeatHex("00", 16);
    // An enum codec would refuse fe, so decoding to 254 shows that this field is not checked
    // against a list of values. The whole event is 1 + 32 + 32 + 16 + 1 + 8 = 90 bytes.
    const auto e = expectRoundTrip(EventCodec, penalty + "fe" "0300000000000000");
    EXPECT_EQ(e.toJson().asMap().at("ReservedPenaltyTransferred").asMap().at("source").asInt(), 254);
    // The accounting update leads with the token id, the bond resolution with the dispute id.
    const auto accounting = EventCodec.decode(bytesOf("29" "0400000000000000" + repeatHex("00", 80)));
    // Only the first eight bytes after the index are set to a non-zero value. If the token id sat
    // anywhere else, it would read as 0.
    EXPECT_EQ(accounting.getIf<ai::pallet::event::PredictionMarketAccountingUpdated>()->tokenId.value, 4);
    // The ids 1 and 2 are different on purpose: both fields have the same width, so swapping them
    // would still decode and only the values can reveal it.
    const auto bond = EventCodec.decode(bytesOf("22" "0100000000000000" "0200000000000000" + repeatHex("03", 32) + "01" +
                                                repeatHex("00", 16)));
    const auto* resolved = bond.getIf<ai::pallet::event::PredictionDisputeBondResolved>();
    // The pointer is null when another variant was decoded, so the test has to stop here before
    // the fields are read.
    ASSERT_NE(resolved, nullptr);
    EXPECT_EQ(resolved->disputeId.value, 1);
    EXPECT_EQ(resolved->tokenId.value, 2);
}

TEST(AiPredictionsEvents, LastVariantEndsWhereTheNextRecordStarts) {
    // Two events back to back: index 2e (46) with 1 + 8 + 4 + 32 + 1 = 46 bytes, then a
    // PredictionTokenFrozen of 9 bytes.
    const scale::Bytes bytes = bytesOf("2e" "0100000000000000" "02000000" + repeatHex("09", 32) + "02" "10" "0500000000000000");
    // Decoding from a shared input, instead of from the bytes directly, keeps the read position
    // between calls, which is how events that follow each other are read.
    scale::ByteInput in(bytes);
    const auto last = EventCodec.decode(in);
    EXPECT_EQ(jsonText(last.toJson().asMap().at("EvaluationEvidenceRecorded").asMap().at("outcome")), R"("Inconclusive")");
    // The second event must be left untouched. An event carries no length of its own, so one byte
    // too many or too few here would make the next index byte wrong.
    EXPECT_EQ(in.remaining(), 9u);
    EXPECT_TRUE(EventCodec.decode(in).is<ai::pallet::event::PredictionTokenFrozen>());
    // This time the message names Event, since the outer index itself is out of range.
    EXPECT_EQ(invalidIndexMessage(EventCodec, 47), "Event: Invalid variant index: \"47\"");
}

} // namespace

} // namespace ai_predictions_events_test
