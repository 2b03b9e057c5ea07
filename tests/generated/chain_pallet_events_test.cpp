// Events of the chain's smaller pallets of its own: the allocator, validator security, founder
// custody, worlds, equivocation penalties, issuance cap and the AMM with its pool types.
#include "generated_test_support.h"
#include "variant_samples.h"

#include <gmock/gmock.h>

#include "generated/zuvo/types/pallet_zuvo_worlds/pallet/event/event.h"
#include "generated/zuvo/types/zuvo_nelk_amm/v1/asset/asset.h"
#include "generated/zuvo/types/zuvo_nelk_amm/v1/event_v1/event_v1.h"
#include "generated/zuvo/types/zuvo_nelk_amm/v1/pool_id/pool_id.h"
#include "generated/zuvo/types/zuvo_nelk_custody_governance/active/pallet/event/event.h"
#include "generated/zuvo/types/zuvo_nelk_custody_governance/custody_category/custody_category.h"
#include "generated/zuvo/types/zuvo_runtime/issuance_cap/pallet/event/event.h"
#include "generated/zuvo/types/zuvo_runtime/nelk_allocator/pallet/event/event.h"
#include "generated/zuvo/types/zuvo_runtime/nelk_amm/pallet/event/event.h"
#include "generated/zuvo/types/zuvo_runtime/nelk_penalties/pallet/event/event.h"
#include "generated/zuvo/types/zuvo_validator_security/observation/observation_kind/observation_kind.h"
#include "generated/zuvo/types/zuvo_validator_security/observation/observation_source/observation_source.h"
#include "generated/zuvo/types/zuvo_validator_security/observation/offence_observation_v1/offence_observation_v1.h"
#include "generated/zuvo/types/zuvo_validator_security/observation/pallet/event/event.h"

namespace chain_pallet_events_test {

using namespace zuvo::generated;
using namespace zuvo::generated::testing;
namespace errors = zuvo::platform::errors;

namespace alloc = types::zuvo_runtime::nelk_allocator::pallet::event;
namespace observation = types::zuvo_validator_security::observation;
namespace custody = types::zuvo_nelk_custody_governance;
namespace worlds = types::pallet_zuvo_worlds::pallet::event;
namespace penalties = types::zuvo_runtime::nelk_penalties::pallet::event;
namespace cap = types::zuvo_runtime::issuance_cap::pallet::event;
namespace amm = types::zuvo_runtime::nelk_amm::pallet::event;
namespace ammv1 = types::zuvo_nelk_amm::v1;

namespace {

// 2^128 - 1, what sixteen ff bytes decode to.
const std::string kMaxU128 = "340282366920938463463374607431768211455";

/// The JSON keys of a data enum value's one variant, in order.
std::vector<std::string> fieldKeys(const json::Value& enumJson) {
    // Takes the first entry of the outer map, so the value must hold a variant with fields; a unit
    // variant has null there and no keys to list. The order counts: callers compare with the wire
    // order of the fields, which is not alphabetical.
    std::vector<std::string> keys;
    for (const auto& [key, value] : enumJson.asMap().begin()->second.asMap()) keys.push_back(key);
    return keys;
}

// ZuvoNelkAssetAllocator ----------------------------------------------------------------------

TEST(AllocatorEvents, EveryVariantHasItsLengthAndTheNextIndexFails) {
    // Each row gives a variant's smallest and largest sample length, index byte included.
    // Initialized is 1 + 1 + 1 + 32 = 35 with both options absent and 1 + 5 + 5 + 32 = 43 with
    // both present. Rows stand in wire index order: LegacyAssetAdmitted is at position 6 counting
    // from zero, and its bytes below start with 06.
    static constexpr VariantBytes rows[] = {
        {"Initialized", 35, 43},  {"AssetPermitted", 49, 49}, {"CollectionPermitted", 33, 33},
        {"AssetCreated", 37, 37}, {"CollectionCreated", 37, 37}, {"ItemCreated", 41, 41},
        {"LegacyAssetAdmitted", 5, 5}, {"LegacyCollectionAdmitted", 38, 42},
    };
    expectVariantTable(alloc::EventCodec, "Event", rows);
}

TEST(AllocatorEvents, InitializedWithOneOptionAbsent) {
    // Index 00, then 00 for the absent next asset, 01 05000000 for next collection 5, and 32
    // evidence bytes. The options are independent, so one can be absent while the other is
    // present.
    const auto e = expectRoundTrip(alloc::EventCodec, "00" "00" "0105000000" + repeatHex("33", 32));
    EXPECT_EQ(jsonText(e.toJson()),
              R"({"Initialized":{"nextAsset":null,"nextCollection":5,"evidence":)" + numbersJson(0x33, 32) + "}}");
    const auto bare = expectRoundTrip(alloc::EventCodec, "000000" + repeatHex("21", 32));
    EXPECT_EQ(bare.sizeHint(), 35u);
    EXPECT_EQ(jsonText(bare.toJson()),
              R"({"Initialized":{"nextAsset":null,"nextCollection":null,"evidence":)" + numbersJson(0x21, 32) + "}}");
}

TEST(AllocatorEvents, LegacyAdmissions) {
    EXPECT_EQ(jsonText(expectRoundTrip(alloc::EventCodec, "062a000000").toJson()), R"({"LegacyAssetAdmitted":{"id":42}})");
    // A present next item 0 is not an absent one.
    const auto zero = expectRoundTrip(alloc::EventCodec, "07" "09000000" "0100000000" + repeatHex("21", 32));
    // The two inputs differ only in the option: 01 00000000 against a single 00. Reading the
    // absent one as zero would make them equal.
    const auto absent = expectRoundTrip(alloc::EventCodec, "07" "09000000" "00" + repeatHex("21", 32));
    EXPECT_FALSE(zero == absent);
    // In JSON the difference has to survive too: a number 0 on one side and null on the other,
    // with the key present in both.
    EXPECT_EQ(zero.toJson().asMap().at("LegacyCollectionAdmitted").asMap().at("nextItem").asInt(), 0);
    EXPECT_TRUE(absent.toJson().asMap().at("LegacyCollectionAdmitted").asMap().at("nextItem").isNull());
}

TEST(AllocatorEvents, SameFieldsUnderAnotherVariantAreAnotherEvent) {
    // An id of 7 and 32 bytes form a valid body for both AssetCreated and CollectionCreated, so
    // the index byte put in front is the only difference between the two events.
    const std::string fields = "07000000" + repeatHex("44", 32);
    const auto asset = alloc::EventCodec.decode(bytesOf("03" + fields));
    const auto collection = alloc::EventCodec.decode(bytesOf("04" + fields));
    EXPECT_TRUE(asset.is<alloc::AssetCreated>());
    EXPECT_TRUE(collection.is<alloc::CollectionCreated>());
    // Equality has to look at the variant first, since comparing the fields alone would find no
    // difference.
    EXPECT_FALSE(asset == collection);
    EXPECT_EQ(collection.variantName(), "CollectionCreated");
}

// ValidatorSecurity ---------------------------------------------------------------------------

std::string observationHex(const std::string& kind, const std::string& babeSlot, const std::string& coordinate,
                           const std::string& source = "00") {
    // Lays out the record in wire order: version 1, kind, offender, session 7, slot, coordinate,
    // proof hash, observed-at 100, source. The slot and coordinate arguments must bring their own
    // option byte, "00" for absent or "01" and the value. With both absent the length is 1 + 1 +
    // 32 + 4 + 1 + 1 + 32 + 4 + 1 = 77.
    return "01" + kind + repeatHex("aa", 32) + "07000000" + babeSlot + coordinate + repeatHex("bb", 32) + "64000000" +
           source;
}

TEST(ValidatorSecurityEvents, EveryVariantAndEnumHasItsLength) {
    // A stored observation is its index byte, two 32-byte keys and the record: 65 + 77 = 142 with
    // the options absent, 65 + 101 = 166 with both present. Pruning is three u32 values after the
    // index.
    static constexpr VariantBytes rows[] = {{"ObservationStored", 142, 166}, {"ExpiredObservationsPruned", 13, 13}};
    expectVariantTable(observation::pallet::event::EventCodec, "Event", rows);
    // The slot adds 8 bytes and the coordinate 16, hence 77 + 24 = 101.
    expectRecordBytes(observation::offence_observation_v1::OffenceObservationV1Codec, 77, 101);
    // The last argument is the number of variants, so the valid indices are 0 and 1; a test below
    // shows 2 being refused.
    expectCLikeEnum(observation::observation_kind::ObservationKindCodec, "ObservationKind", 2);
    expectCLikeEnum(observation::observation_source::ObservationSourceCodec, "ObservationSource", 2);
}

TEST(ValidatorSecurityEvents, PruningPass) {
    const auto e = expectRoundTrip(observation::pallet::event::EventCodec, "01" "03000000" "0a000000" "00000000");
    EXPECT_EQ(jsonText(e.toJson()), R"({"ExpiredObservationsPruned":{"count":3,"newHead":10,"remaining":0}})");
}

TEST(ValidatorSecurityEvents, GrandpaCoordinateIsAlwaysAPair) {
    using observation::offence_observation_v1::OffenceObservationV1Codec;
    // One option byte covers both halves of the coordinate, followed by two u64 values. They print
    // quoted, as big integers do, while the u32 session index prints as a plain number.
    const auto withPair = expectRoundTrip(
        OffenceObservationV1Codec, observationHex("01", "00", "01" "0500000000000000" "0200000000000000"));
    EXPECT_EQ(jsonText(withPair.toJson()),
              R"({"version":1,"kind":"Grandpa","offender":)" + numbersJson(0xaa, 32) +
                  R"(,"sessionIndex":7,"babeSlot":null,"grandpaCoordinate":["5","2"],"proofHash":)" +
                  numbersJson(0xbb, 32) + R"(,"observedAt":100,"source":"LocalUnsignedValidation"})");
    const auto bare = expectRoundTrip(OffenceObservationV1Codec, observationHex("00", "00", "00", "01"));
    // The tree is kept in a local because m is read over several statements and must not outlive
    // it.
    const json::Value json = bare.toJson();
    const auto& m = json.asMap();
    // An absent coordinate is a single 00 on the wire, yet its JSON is a pair of nulls and not
    // null. Readers can index it without a check, but must test the elements; the absent slot next
    // to it is a plain null.
    EXPECT_EQ(jsonText(m.at("grandpaCoordinate")), "[null,null]");
    EXPECT_TRUE(m.at("babeSlot").isNull());
    EXPECT_EQ(jsonText(m.at("kind")), R"("Babe")");
    EXPECT_EQ(jsonText(m.at("source")), R"("RehearsalImport")");
    EXPECT_EQ(OffenceObservationV1Codec.sizeHint(bare), 77u);
}

TEST(ValidatorSecurityEvents, LargestBabeSlotStaysExact) {
    using observation::offence_observation_v1::OffenceObservationV1Codec;
    // Option byte 01 and eight ff bytes give the slot 2^64 - 1, which no signed 64-bit integer can
    // hold.
    const auto r = expectRoundTrip(OffenceObservationV1Codec, observationHex("00", "01" + repeatHex("ff", 8), "00"));
    const json::Value slot = r.toJson().asMap().at("babeSlot");
    // Asserted before the value is read, so that a slot of another type stops the test here.
    ASSERT_TRUE(slot.isBigInt());
    EXPECT_EQ(slot.asBigInt(), (engine::BigInt(1) << 64) - 1);
}

TEST(ValidatorSecurityEvents, StoredObservationsDecodedTwiceAreEqual) {
    // Both options are present, so this is the long form: 1 + 32 + 32 + 101 = 166 bytes.
    const std::string hex = "00" + repeatHex("01", 32) + repeatHex("02", 32) +
                            observationHex("01", "01" + repeatHex("09", 8), "01" + repeatHex("03", 16));
    const auto e = expectRoundTrip(observation::pallet::event::EventCodec, hex);
    EXPECT_EQ(e.sizeHint(), 166u);
    EXPECT_EQ(fieldKeys(e.toJson()), (std::vector<std::string>{"identityKey", "observationKey", "record"}));
}

TEST(ValidatorSecurityEvents, BadSourceInsideTheRecordFailsTheEvent) {
    // The source is the last byte of the record, so everything before it decodes and the failure
    // comes at the very end. The message still names the innermost enum, not the event or the
    // record around it.
    const std::string hex = "00" + repeatHex("01", 32) + repeatHex("02", 32) + observationHex("00", "00", "00", "02");
    EXPECT_EQ(errorMessage([&] { observation::pallet::event::EventCodec.decode(bytesOf(hex)); }),
              "ObservationSource: Invalid variant index: \"2\"");
    const std::string badKind = "00" + repeatHex("01", 32) + repeatHex("02", 32) + observationHex("02", "00", "00");
    EXPECT_EQ(errorMessage([&] { observation::pallet::event::EventCodec.decode(bytesOf(badKind)); }),
              "ObservationKind: Invalid variant index: \"2\"");
}

// FounderCustody ------------------------------------------------------------------------------

TEST(FounderCustodyEvents, EveryVariantAndCategoryHasItsLength) {
    // An approval is 1 + 1 + 8 + 32 + 1 = 43 bytes, a withdrawal 1 + 1 + 8 + 32 + 16 = 58. Neither
    // has a field of varying length, so both columns agree.
    static constexpr VariantBytes rows[] = {{"ApprovalRecorded", 43, 43}, {"WithdrawalExecuted", 58, 58}};
    expectVariantTable(custody::active::pallet::event::EventCodec, "Event", rows);
    expectCLikeEnum(custody::custody_category::CustodyCategoryCodec, "CustodyCategory", 3);
}

TEST(FounderCustodyEvents, WithdrawalAndApproval) {
    // The first 01 is the event variant and the second the category. The request id is a u64 and
    // prints quoted like the amount, whose bytes e8 03 and fourteen zeros are 1000.
    const auto withdrawal = expectRoundTrip(custody::active::pallet::event::EventCodec,
                                            "0101" "0700000000000000" + repeatHex("22", 32) + "e803" + repeatHex("00", 14));
    EXPECT_EQ(jsonText(withdrawal.toJson()), R"({"WithdrawalExecuted":{"category":"Ecosystem","requestId":"7","destination":)" +
                                                 numbersJson(0x22, 32) + R"(,"amount":"1000"}})");
    // The decoded struct keeps the category as an enum value. Its text form is lower case, unlike
    // the "Ecosystem" in the JSON above.
    EXPECT_EQ(engine::textForm(withdrawal.getIf<custody::active::pallet::event::WithdrawalExecuted>()->category),
              "CustodyCategory.ecosystem");

    // Category 02 is Liquidity. The count is one unsigned byte, so ff reads as 255 and not as -1.
    const auto approval = expectRoundTrip(custody::active::pallet::event::EventCodec,
                                          "0002" "0100000000000000" + repeatHex("33", 32) + "ff");
    EXPECT_EQ(jsonText(approval.toJson()), R"({"ApprovalRecorded":{"category":"Liquidity","requestId":"1","signer":)" +
                                               numbersJson(0x33, 32) + R"(,"approvalCount":255}})");
}

TEST(FounderCustodyEvents, LargestAmountAndCategoryOnlyDifference) {
    const std::string tail = "0700000000000000" + repeatHex("22", 32) + repeatHex("ff", 16);
    const auto presale = expectRoundTrip(custody::active::pallet::event::EventCodec, "0100" + tail);
    const auto ecosystem = expectRoundTrip(custody::active::pallet::event::EventCodec, "0101" + tail);
    EXPECT_FALSE(presale == ecosystem);
    std::string a = jsonText(presale.toJson());
    std::string b = jsonText(ecosystem.toJson());
    // The quotes are part of the search, so neither a longer number nor an unquoted one would
    // match.
    EXPECT_NE(a.find("\"amount\":\"" + kMaxU128 + "\""), std::string::npos);
    // Swapping the one category name should make the two texts identical, which proves that no
    // other field changed. If "Presale" were not found, replace would throw out_of_range, so a
    // wrong name fails the test here as well.
    a.replace(a.find("Presale"), 7, "Ecosystem");
    EXPECT_EQ(a, b);
    // Two bytes are enough: the category is read right after the variant index, so index 3 is
    // refused before the missing request id is reached.
    EXPECT_EQ(errorMessage([] { custody::active::pallet::event::EventCodec.decode(bytesOf("0003")); }),
              "CustodyCategory: Invalid variant index: \"3\"");
}

// ZuvoWorlds ----------------------------------------------------------------------------------

TEST(ZuvoWorldsEvents, EveryVariantHasItsLength) {
    // Lean samples carry an empty world id (L = 1, n = 0), full ones 64 bytes (L = 2, n = 64).
    static constexpr VariantBytes rows[] = {
        {"WorldRegistered", 66, 131}, {"CommitmentUpdated", 66, 131}, {"WorldRemoved", 35, 100},
        {"Paused", 1, 1},             {"Unpaused", 1, 1},
    };
    // WorldRegistered comes to 1 + 1 + 0 + 64 = 66 bytes lean and 1 + 2 + 64 + 64 = 131 full.
    // WorldRemoved has one account and a flag instead of the 64 bytes at the end: 35 and 100.
    expectVariantTable(worlds::EventCodec, "Event", rows);
}

TEST(ZuvoWorldsEvents, WorldRemovedByAnAdministrator) {
    // 08 is the compact length 2 (2 << 2), so the world id is the two bytes 61 62, shown in JSON
    // as the numbers 97 and 98.
    const std::string fields = "08" "6162" + repeatHex("11", 32);
    const auto e = expectRoundTrip(worlds::EventCodec, "02" + fields + "01");
    EXPECT_EQ(jsonText(e.toJson()),
              R"({"WorldRemoved":{"worldId":[97,98],"owner":)" + numbersJson(0x11, 32) + R"(,"byAdmin":true}})");
    // Any non-zero flag is true and comes back as 01.
    for (const char* flag : {"05", "07"}) {
        // The third argument is the encoding expected back. It is needed because the input does
        // not survive byte for byte: the flag is reduced to a bool on decoding, and a bool is
        // written as 00 or 01.
        const auto same = expectRoundTrip(worlds::EventCodec, "02" + fields + flag, "02" + fields + "01");
        EXPECT_TRUE(same == e);
    }
}

TEST(ZuvoWorldsEvents, WorldIdLengths) {
    // Variant 00, then length 00 for an empty id; the 64 bytes after it are two 32-byte fields
    // filled alike.
    const auto empty = expectRoundTrip(worlds::EventCodec, "0000" + repeatHex("11", 64));
    EXPECT_EQ(empty.sizeHint(), 66u);
    EXPECT_EQ(jsonText(empty.toJson().asMap().at("WorldRegistered").asMap().at("worldId")), "[]");
    // 64 bytes need the two-byte length 01 01.
    const auto long64 = expectRoundTrip(worlds::EventCodec, "000101" + repeatHex("5a", 64) + repeatHex("11", 64));
    // 64 is the first length too large for the one-byte compact form, which ends at 63. It is
    // written as 64 << 2 | 1 = 257 = 0x0101, little-endian.
    EXPECT_EQ(long64.getIf<worlds::WorldRegistered>()->worldId.size(), 64u);
    // A length beyond the input is the byte reader's range error.
    EXPECT_THROW(worlds::EventCodec.decode(bytesOf("0008" "61")), errors::RangeError);
}

TEST(ZuvoWorldsEvents, UnitVariantsAndLookAlikes) {
    const auto paused = expectRoundTrip(worlds::EventCodec, "03");
    EXPECT_EQ(jsonText(paused.toJson()), R"({"Paused":null})");
    // A decoded unit variant has to match one built from its constant, in equality and in hash, so
    // that either can be used to look up the other.
    EXPECT_TRUE(paused == worlds::Event(worlds::kPaused));
    EXPECT_FALSE(paused == worlds::Event(worlds::kUnpaused));
    EXPECT_EQ(paused.hashCode(), worlds::Event(worlds::kPaused).hashCode());
    const std::string fields = "04" "01020304" + repeatHex("11", 32) + repeatHex("22", 32);
    EXPECT_FALSE(worlds::EventCodec.decode(bytesOf("00" + fields)) == worlds::EventCodec.decode(bytesOf("01" + fields)));
}

// EquivocationPenalties -----------------------------------------------------------------------

TEST(EquivocationPenaltiesEvents, EveryVariantHasItsLength) {
    // PenaltySubmitted is 1 + 32 for the offender + 1 for the kind + five u32 values = 54 bytes;
    // SlashTransferred is 1 + 32 + 16 = 49.
    static constexpr VariantBytes rows[] = {{"PolicyPrepared", 13, 13}, {"PenaltySubmitted", 54, 54}, {"SlashTransferred", 49, 49}};
    expectVariantTable(penalties::EventCodec, "Event", rows);
}

TEST(EquivocationPenaltiesEvents, PolicyAndPenalty) {
    // Three little-endian u32 values follow the index, so e8030000 is 0x03e8, or 1000.
    EXPECT_EQ(jsonText(expectRoundTrip(penalties::EventCodec, "00" "e8030000" "05000000" "64000000").toJson()),
              R"({"PolicyPrepared":{"maximumFractionPpb":1000,"activationSession":5,"at":100}})");
    // The offence kind is a bare byte; every u32 is unsigned.
    const auto penalty = expectRoundTrip(penalties::EventCodec, "01" + repeatHex("11", 32) + "ff" + "ffffffff" +
                                                                     "01000000" "02000000" "03000000" "04000000");
    // The era ffffffff must print as 4294967295 and the kind ff as 255; a signed reading would
    // give -1 for both.
    EXPECT_EQ(jsonText(penalty.toJson()), R"({"PenaltySubmitted":{"offender":)" + numbersJson(0x11, 32) +
                                              R"(,"kind":255,"offenceEra":4294967295,"enactmentEra":1,"requestedPpb":2,)"
                                              R"("priorMaximumPpb":3,"newQueueEntries":4}})");
}

TEST(EquivocationPenaltiesEvents, SlashesCompareByAmount) {
    const std::string destination = repeatHex("66", 32);
    // Amounts are little-endian, so the low byte comes first: 01 and fifteen zeros is 1, and
    // changing that one byte to 02 makes it 2.
    const auto one = expectRoundTrip(penalties::EventCodec, "02" + destination + "01" + repeatHex("00", 15));
    const auto two = penalties::EventCodec.decode(bytesOf("02" + destination + "02" + repeatHex("00", 15)));
    EXPECT_FALSE(one == two);
}

// IssuanceCap ---------------------------------------------------------------------------------

TEST(IssuanceCapEvents, EveryVariantHasItsLength) {
    // Issued holds one account and two u128 amounts, 1 + 32 + 16 + 16 = 65. GrossIssued holds two
    // accounts, four amounts and two single carry bytes, 1 + 64 + 64 + 2 = 131.
    static constexpr VariantBytes rows[] = {{"Issued", 65, 65}, {"GrossIssued", 131, 131}};
    expectVariantTable(cap::EventCodec, "Event", rows);
}

TEST(IssuanceCapEvents, IssuedAndGrossIssued) {
    const auto issued = expectRoundTrip(cap::EventCodec, "00" + repeatHex("12", 32) + "0a" + repeatHex("00", 15) +
                                                              "14" + repeatHex("00", 15));
    EXPECT_EQ(jsonText(issued.toJson()),
              R"({"Issued":{"beneficiary":)" + numbersJson(0x12, 32) + R"(,"amount":"10","remainingAllowance":"20"}})");

    // Stops before the two carry bytes, so that each use can append its own. Every field gets a
    // different fill byte.
    const std::string body = "01" + repeatHex("12", 32) + repeatHex("01", 16) + repeatHex("13", 32) + repeatHex("02", 16) +
                             repeatHex("03", 16) + repeatHex("04", 16);
    const auto gross = expectRoundTrip(cap::EventCodec, body + "ff00");
    EXPECT_EQ(gross.sizeHint(), 131u);
    EXPECT_EQ(fieldKeys(gross.toJson()),
              (std::vector<std::string>{"stakingBeneficiary", "stakingAmount", "treasuryBeneficiary", "treasuryAmount",
                                        "grossAmount", "remainingAllowance", "carryBefore", "carryAfter"}));
    // Only the tail is compared. The carries are single bytes and print as plain numbers, unlike
    // the quoted amounts before them.
    EXPECT_THAT(jsonText(gross.toJson()), ::testing::EndsWith(R"("carryBefore":255,"carryAfter":0}})"));
    // The bytes differ in carryAfter alone, the last field, so equality has to compare the fields
    // right to the end.
    EXPECT_FALSE(gross == cap::EventCodec.decode(bytesOf(body + "ff01")));
}

// Amm -----------------------------------------------------------------------------------------

TEST(AmmEvents, EveryVariantOfTheThreeEnumsHasItsLength) {
    // Lean samples hold Native assets and the first EventV1 variant; full ones Registered
    // assets and the last variant (SwapExecuted).
    static constexpr VariantBytes events[] = {{"Notice", 68, 151}, {"PairApproved", 7, 15}, {"Activated", 5, 5}};
    // A notice wraps an action behind one index byte of its own, so its range follows from the
    // table below: 1 + 67 = 68 and 1 + 150 = 151. A pair approval is 1 + two assets + 4, from 7 to
    // 15.
    expectVariantTable(amm::EventCodec, "Event", events);
    // Each asset grows by 4 bytes when it is Registered instead of Native. The first three actions
    // hold only the pool's two assets, a spread of 8; SwapExecuted also holds the assets in and
    // out, a spread of 16.
    static constexpr VariantBytes actions[] = {
        {"PoolCreated", 67, 75}, {"LiquidityAdded", 83, 91}, {"LiquidityRemoved", 115, 123}, {"SwapExecuted", 134, 150}};
    expectVariantTable(ammv1::event_v1::EventV1Codec, "EventV1", actions);
    static constexpr VariantBytes assets[] = {{"Native", 1, 1}, {"Registered", 5, 5}};
    expectVariantTable(ammv1::asset::AssetCodec, "Asset", assets);
    // A pool id is two assets back to back with no index of its own: 2 bytes when both are Native,
    // 10 when both are Registered.
    expectRecordBytes(ammv1::pool_id::PoolIdCodec, 2, 10);
}

TEST(AmmEvents, ActivationAndPairApproval) {
    EXPECT_EQ(jsonText(expectRoundTrip(amm::EventCodec, "0209000000").toJson()), R"({"Activated":{"at":9}})");
    // 01 is the variant, the next two zero bytes are two Native assets, and 05000000 is the block
    // of four bytes read as 5.
    EXPECT_EQ(jsonText(expectRoundTrip(amm::EventCodec, "01000005000000").toJson()),
              R"({"PairApproved":{"assetA":{"Native":null},"assetB":{"Native":null},"at":5}})");
}

// A Notice (00) holding SwapExecuted (03): pool of Native and Registered 7, trader, recipient,
// asset in, asset out, four 16-byte amounts and the exact-output flag. One test edits this string
// by character position, so a change to the leading fields has to be carried over there.
std::string swapNoticeHex() {
    return "00" "03" "00" "0107000000" + repeatHex("71", 32) + repeatHex("72", 32) + "0107000000" "00" +
           repeatHex("01", 16) + repeatHex("02", 16) + repeatHex("03", 16) + repeatHex("04", 16) + "01";
}

TEST(AmmEvents, SwapNoticeNestsTheActionUnderEvent) {
    const auto notice = expectRoundTrip(amm::EventCodec, swapNoticeHex());
    // The shortest swap action is 134 bytes; two Registered assets add 4 each and the notice's
    // index adds 1, giving 143.
    EXPECT_EQ(notice.sizeHint(), 143u);
    const json::Value json = notice.toJson();
    // Bound into the local tree above, which must stay alive for as long as the map is read.
    const json::Map& swap = json.asMap().at("Notice").asMap().at("event").asMap().at("SwapExecuted").asMap();
    EXPECT_EQ(jsonText(swap.at("pool")), R"({"asset0":{"Native":null},"asset1":{"Registered":7}})");
    EXPECT_EQ(jsonText(swap.at("trader")), numbersJson(0x71, 32));
    EXPECT_EQ(jsonText(swap.at("recipient")), numbersJson(0x72, 32));
    EXPECT_EQ(jsonText(swap.at("assetIn")), R"({"Registered":7})");
    EXPECT_EQ(jsonText(swap.at("assetOut")), R"({"Native":null})");
    EXPECT_TRUE(swap.at("amountIn").isBigInt());
    EXPECT_EQ(jsonText(swap.at("exactOutput")), "true");
    EXPECT_EQ(fieldKeys(json.asMap().at("Notice").asMap().at("event")),
              (std::vector<std::string>{"pool", "trader", "recipient", "assetIn", "assetOut", "amountIn", "amountOut",
                                        "totalFee", "protocolFee", "exactOutput"}));
}

TEST(AmmEvents, InnerIndicesFailWithTheirOwnNames) {
    std::string badPool = swapNoticeHex();
    // Two characters make one byte. Notice, SwapExecuted and the Native asset0 take characters 0
    // to 5, so character 7 is the low digit of asset1's index.
    badPool[7] = '2';  // asset1 of the pool: 01 -> 02
    EXPECT_EQ(errorMessage([&] { amm::EventCodec.decode(bytesOf(badPool)); }), "Asset: Invalid variant index: \"2\"");
    // The second asset is refused before the absent block field after it is read, so three bytes
    // are enough.
    EXPECT_EQ(errorMessage([] { amm::EventCodec.decode(bytesOf("01" "00" "02")); }), "Asset: Invalid variant index: \"2\"");
    // Actions run from 0 to 3, so 04 is the first unknown one, and the error names EventV1 instead
    // of the outer Event.
    EXPECT_EQ(errorMessage([] { amm::EventCodec.decode(bytesOf("0004")); }), "EventV1: Invalid variant index: \"4\"");
}

TEST(AmmEvents, PoolIdsAreOrderedAndAssetsCompareByNumber) {
    using ammv1::pool_id::PoolIdCodec;
    const auto oneTwo = expectRoundTrip(PoolIdCodec, "0101000000" "0102000000");
    const auto twoOne = expectRoundTrip(PoolIdCodec, "0102000000" "0101000000");
    // The codec keeps the assets in the order they arrive and does not sort them, so the pools (1,
    // 2) and (2, 1) stay different values.
    EXPECT_FALSE(oneTwo == twoOne);
    EXPECT_EQ(jsonText(oneTwo.toJson()), R"({"asset0":{"Registered":1},"asset1":{"Registered":2}})");
    const auto seven = expectRoundTrip(ammv1::asset::AssetCodec, "0107000000");
    // An asset decoded from bytes and one built in code must hash alike when they carry the same
    // number.
    EXPECT_EQ(seven.hashCode(), ammv1::asset::Asset(ammv1::asset::Registered{7}).hashCode());
    EXPECT_TRUE(expectRoundTrip(ammv1::asset::AssetCodec, "00") == ammv1::asset::Asset(ammv1::asset::kNative));
}

} // namespace

} // namespace chain_pallet_events_test
