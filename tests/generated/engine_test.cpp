// The generic engine on small types of its own: every field kind, the JSON rules (keyword
// keys, call-name keys, a per-field JSON form), the error texts and the allocation bound.
#include "generated_test_support.h"

#include "generated/zuvo/engine/define.h"
#include "generated/zuvo/types/sp_core/crypto/account_id32/account_id32.h"
#include "generated/zuvo/types/tuples/tuple2.h"

#include <gmock/gmock.h>

#include <unordered_set>

namespace zuvo::generated::testing::engine_samples {

using engine::Compact;
using engine::FixedBytes;
using engine::U128;
using engine::U64;
using types::sp_core::crypto::account_id32::AccountId32;
using types::tuples::Tuple2;

// The indices follow the order of the names, 0 to 2. The trailing underscore keeps default_ clear
// of the C++ keyword and is dropped in both name forms, Default and Colour.default.
ZUVO_C_LIKE_ENUM(Colour, red, darkGreen, default_);
ZUVO_CODEC(Colour);

// A variant without fields, read from the single byte 00 and available as the constant kNothing.
ZUVO_UNIT_VARIANT(Nothing, 0);
// Its index 3 leaves 1 and 2 unused in Failure. The bytes 03 0500 00 are this variant with code 5
// and an empty note.
struct Reason {
    uint16_t code;
    engine::Bytes note;
    ZUVO_VARIANT(Reason, 3)
};
// The list of fields must name each member, in the order in which they stand on the wire.
ZUVO_FIELDS(Reason, code, note);

/// An error-like enum with a gap in its indices.
struct Failure : engine::Enum<Failure, Nothing, Reason> {
    ZUVO_ENUM(Failure)
};
ZUVO_CODEC(Failure);

/// Every field kind in one record.
struct Record {
    uint8_t small;
    uint32_t count;
    U64 big;
    // The number inside can be larger than 128 bits in memory. The range is checked when the
    // record is encoded.
    U128 amount;
    // The compact form has a variable length, so the offset of whatever follows depends on this
    // value.
    Compact packed;
    bool flag;
    // Written without a length prefix. A value of another length can be assigned and is refused
    // only on encode.
    FixedBytes<4> tag;
    engine::Bytes data;
    std::vector<uint32_t> numbers;
    std::vector<AccountId32> accounts;
    std::optional<AccountId32> maybeAccount;
    Tuple2<AccountId32, std::optional<uint32_t>> approval;
    // Takes no bytes on the wire but still has a key in the JSON, with the value null.
    engine::Empty nothing;
    engine::UnitResult<Failure> result;
    // The underscore avoids the C++ keyword, and the JSON key is plain class.
    Colour class_;
    // The wrapper changes how the field prints and nothing else: an absent pair becomes two nulls
    // in a list instead of a single null. It stays the last field, because a test below reads its
    // option byte as the last byte of the record.
    engine::JsonAs<std::optional<Tuple2<U64, U64>>, engine::PairOrNullsJson> coordinate;
    ZUVO_STRUCT(Record)
};
// The same order is used by the hex in recordHex and by the JSON keys, so a field added to the
// record has to be added here, there and in the expected key list.
ZUVO_FIELDS(Record, small, count, big, amount, packed, flag, tag, data, numbers, accounts, maybeAccount, approval,
            nothing, result, class_, coordinate);
ZUVO_CODEC(Record);

struct DoSomething {
    uint32_t times;
    ZUVO_VARIANT(DoSomething, 0)
};
ZUVO_FIELDS(DoSomething, times);
ZUVO_UNIT_VARIANT(StopAllWork, 1);
struct Wrap {
    Record value0;
    ZUVO_VARIANT(Wrap, 2)
};
ZUVO_FIELDS(Wrap, value0);

// Declared as a call enum, which turns the variant names into snake case for the JSON keys:
// DoSomething prints as do_something, whereas a plain enum such as Failure keeps Reason as it is.
struct Call : engine::Enum<Call, DoSomething, StopAllWork, Wrap> {
    ZUVO_CALL_ENUM(Call)
};
ZUVO_CODEC(Call);

ZUVO_DEFINE_ENUM_CODEC(Failure);
ZUVO_DEFINE_CODEC(Record);
ZUVO_DEFINE_ENUM_CODEC(Call);

} // namespace zuvo::generated::testing::engine_samples

namespace engine_test {

using namespace zuvo::generated;
using namespace zuvo::generated::testing;
using namespace zuvo::generated::testing::engine_samples;
namespace errors = zuvo::platform::errors;

namespace {

// small 07 | count 2a000000 | big 0100..00 | amount e803 + 14 zero bytes | packed 0x91 0x01 (100)
// | flag 01 | tag deadbeef | data 08 6869 | numbers 04 05000000 | accounts 04 + 32 x 11
// | maybeAccount 01 + 32 x 22 | approval 32 x 33 + 01 07000000 | result 01 03 2a00 04 6f6b
// | class 02 | coordinate 01 0400.. 0900..
std::string recordHex() {
    // A short sequence starts with its count times four, so 08 announces the two bytes 6869 and 04
    // the one number 5. The whole record is 172 bytes long. Tests below patch it by offset or by
    // searching for a part, so a change in an early field moves what they patch.
    return "07" "2a000000" "0100000000000000" "e803" + repeatHex("00", 14) + "9101" "01" "deadbeef" "086869"
           "0405000000" "04" + repeatHex("11", 32) + "01" + repeatHex("22", 32) + repeatHex("33", 32) +
           "0107000000" "01032a00" "086f6b" "02" "01" "0400000000000000" "0900000000000000";
}

TEST(Engine, RecordRoundTripsThroughEveryFieldKind) {
    const Record r = expectRoundTrip(RecordCodec, recordHex());
    EXPECT_EQ(r.count, 42u);
    EXPECT_EQ(r.amount.value, 1000);
    EXPECT_EQ(r.packed.value, 100);
    ASSERT_TRUE(r.maybeAccount.has_value());
    EXPECT_EQ(r.maybeAccount->bytes, scale::Bytes(32, 0x22));
    // Must hold before the error is dereferenced on the next line, so it is fatal.
    ASSERT_FALSE(r.result.isOk());
    const auto* reason = r.result.error->getIf<Reason>();
    ASSERT_NE(reason, nullptr);
    EXPECT_EQ(reason->code, 42);
    EXPECT_EQ(r.class_, Colour::default_);
}

// The keys are collected by walking the map, so this checks their order as well as their names.
TEST(Engine, RecordJsonKeepsDeclarationOrderAndTheRuntimeNames) {
    const Record r = RecordCodec.decode(bytesOf(recordHex()));
    const auto json = r.toJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.asMap()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"small", "count", "big", "amount", "packed", "flag", "tag", "data",
                                              "numbers", "accounts", "maybeAccount", "approval", "nothing", "result",
                                              "class", "coordinate"}));
    const auto& m = json.asMap();
    // The kind of number follows the field's type and not its size: packed holds only 100 and is
    // still a big integer.
    EXPECT_TRUE(m.at("small").isInt());
    EXPECT_TRUE(m.at("big").isBigInt());
    EXPECT_TRUE(m.at("packed").isBigInt());
    EXPECT_EQ(jsonText(m.at("tag")), "[222,173,190,239]");
    EXPECT_EQ(jsonText(m.at("data")), "[104,105]");
    // A tuple prints as a list, and the option inside it prints its bare value when present, here
    // 7.
    EXPECT_EQ(jsonText(m.at("approval")), "[" + jsonText(engine::toJson(AccountId32(scale::Bytes(32, 0x33)))) + ",7]");
    EXPECT_EQ(jsonText(m.at("nothing")), "null");
    EXPECT_EQ(jsonText(m.at("result")), R"({"Err":{"Reason":{"code":42,"note":[111,107]}}})");
    EXPECT_EQ(jsonText(m.at("class")), R"("Default")");
    EXPECT_EQ(jsonText(m.at("coordinate")), R"(["4","9"])");
}

// The two options that are cleared here print differently when absent: maybeAccount as a single
// null, coordinate as a list of two.
TEST(Engine, PerFieldJsonFormWritesAnAbsentPairAsTwoNulls) {
    Record r = RecordCodec.decode(bytesOf(recordHex()));
    r.coordinate = std::nullopt;
    r.result = engine::UnitResult<Failure>::ok();
    r.maybeAccount.reset();
    const auto json = r.toJson();
    const auto& m = json.asMap();
    EXPECT_EQ(jsonText(m.at("coordinate")), "[null,null]");
    EXPECT_EQ(jsonText(m.at("result")), R"({"Ok":null})");
    EXPECT_EQ(jsonText(m.at("maybeAccount")), "null");
    // The form changes JSON only: the wire still carries one absent-option byte.
    const scale::Bytes bytes = RecordCodec.encode(r);
    // With the pair present this field takes 17 bytes, the option byte and two u64 values. Absent,
    // it is one zero byte at the very end.
    EXPECT_EQ(bytes.back(), 0x00);
    EXPECT_EQ(RecordCodec.sizeHint(r), bytes.size());
}

TEST(Engine, EqualityAndHashFollowEveryField) {
    const Record a = RecordCodec.decode(bytesOf(recordHex()));
    Record b = a;
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.hashCode(), b.hashCode());
    // Flips the lowest bit of the last account byte, 11 to 10 in hex, so the comparison has to
    // reach the end of a nested array. The copy is restored from the original after each change,
    // so that one difference is tested at a time.
    b.accounts[0].bytes[31] ^= 1;
    EXPECT_FALSE(a == b);
    b = a;
    b.approval.value1 = std::nullopt;
    EXPECT_FALSE(a == b);
    b = a;
    b.coordinate->value1 = 10;
    EXPECT_FALSE(a == b);
    // Inserting the same record twice must leave one entry, which needs the hash and equality to
    // agree.
    std::unordered_set<Record, engine::Hash> set{a, a};
    EXPECT_EQ(set.size(), 1u);
}

TEST(Engine, CallEnumsAreKeyedBySnakeCaseCallNames) {
    EXPECT_EQ(jsonText(Call(DoSomething{7}).toJson()), R"({"do_something":{"times":7}})");
    EXPECT_EQ(jsonText(Call(kStopAllWork).toJson()), R"({"stop_all_work":null})");
    // A variant with one `value0` field carries that field's JSON directly.
    const Record r = RecordCodec.decode(bytesOf(recordHex()));
    EXPECT_EQ(jsonText(Call(Wrap{r}).toJson()), R"({"wrap":)" + jsonText(r.toJson()) + "}");
    // The variant index adds one byte in front of the record.
    EXPECT_EQ(Call(Wrap{r}).sizeHint(), 1 + RecordCodec.sizeHint(r));
}

// Failure has the indices 0 and 3 only. The list tries the gap between them, the first index after
// them and the highest byte.
TEST(Engine, DataEnumDecodesOnlyItsIndices) {
    expectRoundTrip(FailureCodec, "00");
    expectRoundTrip(FailureCodec, "03050000");
    for (const char* hex : {"01", "02", "04", "ff"}) {
        const int index = std::stoi(hex, nullptr, 16);
        EXPECT_EQ(errorMessage([&] { FailureCodec.decode(bytesOf(hex)); }),
                  "Failure: Invalid variant index: \"" + std::to_string(index) + "\"");
    }
    // The enum's text form of the error is a general exception.
    try {
        FailureCodec.decode(bytesOf("09"));
        FAIL();
    } catch (const errors::GeneralError& e) {
        // what() puts the word Exception in front of the text, which the messages compared above
        // do not have.
        EXPECT_EQ(std::string(e.what()), "Exception: Failure: Invalid variant index: \"9\"");
    }
}

// Throws in the middle of an emplace, after the variant has given up its old value, which is how
// the next test gets a variant that holds nothing.
struct ThrowsOnConversion {
    operator Reason() const { throw std::runtime_error("no reason"); }
};

TEST(Engine, AValueOfNoVariantIsUnsupported) {
    Failure f = kNothing;
    EXPECT_THROW(f.emplace<Reason>(ThrowsOnConversion{}), std::runtime_error);
    // The standard allows a variant to be left empty by a failed emplace but does not promise it,
    // so this is confirmed before the rest relies on it.
    ASSERT_TRUE(f.valueless_by_exception());
    const std::string expected = R"(Failure: Unsupported "Failure without a variant" of type "Failure")";
    scale::ByteOutput out;
    EXPECT_EQ(errorMessage([&] { FailureCodec.encodeTo(f, out); }), expected);
    EXPECT_EQ(errorMessage([&] { FailureCodec.sizeHint(f); }), expected);
    EXPECT_EQ(errorMessage([&] { f.toJson(); }), expected);
    // The refusal comes before the first byte is written, so the output is not left half filled.
    EXPECT_EQ(out.size(), 0u);
}

TEST(Engine, CLikeEnumNamesIndicesAndTextForms) {
    EXPECT_EQ(engine::variantName(Colour::darkGreen), "DarkGreen");
    EXPECT_EQ(engine::variantName(Colour::default_), "Default");
    EXPECT_EQ(engine::textForm(Colour::darkGreen), "Colour.darkGreen");
    EXPECT_EQ(engine::textForm(Colour::default_), "Colour.default");
    EXPECT_EQ(engine::codecIndex(Colour::default_), 2);
    ASSERT_EQ(engine::values<Colour>().size(), 3u);
    EXPECT_EQ(engine::values<Colour>()[1], Colour::darkGreen);
    EXPECT_EQ(engine::fromCodecIndex<Colour>(1), Colour::darkGreen);
    EXPECT_EQ(engine::fromCodecIndex<Colour>(3), std::nullopt);
    EXPECT_EQ(jsonText(ColourCodec.toJson(Colour::red)), R"("Red")");
    EXPECT_EQ(errorMessage([] { ColourCodec.decode(bytesOf("03")); }), "Colour: Invalid variant index: \"3\"");
    // A cast can produce a number that no name belongs to. Encoding refuses it and shows the
    // number, since there is no member name to print.
    const auto undeclared = static_cast<Colour>(7);
    scale::ByteOutput out;
    EXPECT_EQ(errorMessage([&] { ColourCodec.encodeTo(undeclared, out); }),
              R"x(Colour: Unsupported "Colour(7)" of type "Colour")x");
}

TEST(Engine, FlagsAboveOneReadAsSetAndWriteBackAsOne) {
    std::string hex = recordHex();
    // flag byte and the maybeAccount tag become 02.
    const size_t flagAt = 2 * (1 + 4 + 8 + 16 + 2);
    hex.replace(flagAt, 2, "02");
    // Flag, tag, data, numbers and accounts add 46 bytes to the 31, which puts the option byte at
    // 77, digit 154.
    const size_t tagAt = 2 * (1 + 4 + 8 + 16 + 2 + 1 + 4 + 3 + 5 + 33);
    hex.replace(tagAt, 2, "02");
    // The third argument is the hex expected after re-encoding: the original record, with both
    // bytes back at 01.
    const Record r = expectRoundTrip(RecordCodec, hex, recordHex());
    EXPECT_TRUE(r.flag);
    EXPECT_TRUE(r.maybeAccount.has_value());
}

TEST(Engine, TruncatedInputFailsWithTheRangeError) {
    const scale::Bytes full = bytesOf(recordHex());
    // The cuts leave nothing, only the first field, a compact integer split after the first of its
    // two bytes, and a record that lacks just its last byte.
    for (size_t cut : {size_t{0}, size_t{1}, size_t{30}, full.size() - 1}) {
        const scale::Bytes part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
        try {
            RecordCodec.decode(part);
            ADD_FAILURE() << "decoded from " << cut << " bytes";
        } catch (const errors::RangeError& e) {
            EXPECT_EQ(e.message(), scale::kPastEndMessage);
        }
    }
}

TEST(Engine, ASequenceLongerThanTheInputFailsBeforeAllocating) {
    // A count of 2^30 u32 values with four bytes behind it.
    const std::string hex = "07" "2a000000" "0100000000000000" + repeatHex("00", 16) + "00" "00" "00000000" "00"
                            "03000000400a000000";
    // The leading 03 announces a four-byte count, and 00000040 little-endian is 2^30. The elements
    // would need 2^32 bytes.
    EXPECT_THROW(RecordCodec.decode(bytesOf(hex)), errors::RangeError);
}

// The record is decoded afresh before each change, so that only one field is wrong at a time.
TEST(Engine, ValuesThatDoNotFitTheirWidthAreRefusedOnEncode) {
    Record r = RecordCodec.decode(bytesOf(recordHex()));
    // One more than the largest u128, 2^128 - 1.
    r.amount = engine::BigInt(1) << 128;
    EXPECT_THAT(errorMessage([&] { RecordCodec.encode(r); }), ::testing::HasSubstr("does not fit"));
    r = RecordCodec.decode(bytesOf(recordHex()));
    r.tag = scale::Bytes{1, 2, 3};
    EXPECT_EQ(errorMessage([&] { RecordCodec.encode(r); }), "Expected a byte array of length 4, found 3");
    r = RecordCodec.decode(bytesOf(recordHex()));
    r.big = -1;
    EXPECT_THROW(RecordCodec.encode(r), errors::ArgumentError);
}

TEST(Engine, AResultByteOtherThanZeroOrOneFails) {
    std::string hex = recordHex();
    // The bytes of the result field as they stand in recordHex: the Err byte, variant 3, code 42
    // and a two-byte note. Replacing the first two digits turns only the Err byte into 02.
    const std::string resultHex = "01032a00086f6b";
    hex.replace(hex.find(resultHex), 2, "02");
    EXPECT_EQ(errorMessage([&] { RecordCodec.decode(bytesOf(hex)); }), "Invalid index for Result: 2");
}

} // namespace

} // namespace engine_test
