// Dispatch errors, dispatch information and the C-like enums they carry.
#include "generated_test_support.h"

#include "generated/zuvo/types/frame_system/dispatch_event_info/dispatch_event_info.h"
#include "generated/zuvo/types/pallet_ai_predictions/pallet/error/error.h"
#include "generated/zuvo/types/sp_runtime/dispatch_error/dispatch_error.h"

namespace dispatch_test {

using namespace zuvo::generated;
using namespace zuvo::generated::testing;
using namespace zuvo::generated::types;
namespace de = sp_runtime::dispatch_error;
using frame_support::dispatch::dispatch_class::DispatchClass;
using frame_support::dispatch::pays::Pays;
using frame_system::dispatch_event_info::DispatchEventInfoCodec;
using sp_runtime::module_error::ModuleErrorCodec;

namespace {

// One row for each variant index from 0 to 14, with more than one for Token. A variant without
// fields is one byte and prints null under its name. One that carries an enum adds a second byte
// and prints that enum's name as a string: 0802 is Arithmetic with value 2, DivisionByZero.
TEST(DispatchError, DecodeTable) {
    struct Case {
        std::string hex;
        std::string json;
    };
    const Case cases[] = {
        {"00", R"({"Other":null})"},
        {"01", R"({"CannotLookup":null})"},
        {"02", R"({"BadOrigin":null})"},
        {"030c02000000", R"({"Module":{"index":12,"error":[2,0,0,0]}})"},
        {"04", R"({"ConsumerRemaining":null})"},
        {"05", R"({"NoProviders":null})"},
        {"06", R"({"TooManyConsumers":null})"},
        {"0700", R"({"Token":"FundsUnavailable"})"},
        {"0709", R"({"Token":"Blocked"})"},
        {"0802", R"({"Arithmetic":"DivisionByZero"})"},
        {"0901", R"({"Transactional":"NoLayer"})"},
        {"0a", R"({"Exhausted":null})"},
        {"0b", R"({"Corruption":null})"},
        {"0c", R"({"Unavailable":null})"},
        {"0d", R"({"RootNotAllowed":null})"},
        {"0e0d", R"({"Trie":"DecodeError"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        const auto error = expectRoundTrip(de::DispatchErrorCodec, c.hex);
        EXPECT_EQ(jsonText(error.toJson()), c.json);
        // Two hex digits stand for one byte, so 030c02000000 must be sized as 6.
        EXPECT_EQ(error.sizeHint(), c.hex.size() / 2);
    }
}

// Walks each carried enum from index 0 upwards, so a value that is moved, renamed or dropped shows
// up as a wrong name at its index.
TEST(DispatchError, TheCarriedEnumsKeepTheRuntimesOrder) {
    struct Case {
        const char* variant;  // the DispatchError byte and its JSON name
        int index;
        // The position in this list is the byte expected on the wire, so the order of the names
        // matters.
        std::vector<const char*> names;  // by codec index
    };
    const Case cases[] = {
        {"Token", 7, {"FundsUnavailable", "OnlyProvider", "BelowMinimum", "CannotCreate", "UnknownAsset", "Frozen",
                      "Unsupported", "CannotCreateHold", "NotExpendable", "Blocked"}},
        {"Arithmetic", 8, {"Underflow", "Overflow", "DivisionByZero"}},
        {"Transactional", 9, {"LimitReached", "NoLayer"}},
        {"Trie", 14, {"InvalidStateRoot", "IncompleteDatabase", "ValueAtIncompleteKey", "DecoderError", "InvalidHash",
                      "DuplicateKey", "ExtraneousNode", "ExtraneousValue", "ExtraneousHashReference",
                      "InvalidChildReference", "ValueMismatch", "IncompleteProof", "RootMismatch", "DecodeError"}},
    };
    for (const auto& c : cases) {
        for (size_t i = 0; i < c.names.size(); ++i) {
            // Two bytes, the outer variant and then the enum value. Trie is 14, so its last name,
            // at position 13, is read from 0e0d.
            const std::string hex = zuvo::platform::hex::encodeBare(
                std::vector<uint8_t>{static_cast<uint8_t>(c.index), static_cast<uint8_t>(i)});
            SCOPED_TRACE(hex);
            const auto error = expectRoundTrip(de::DispatchErrorCodec, hex);
            EXPECT_EQ(jsonText(error.toJson()), std::string("{\"") + c.variant + "\":\"" + c.names[i] + "\"}");
        }
    }
}

// The enum rows use the first index past the end: Token has values 0 to 9, so 070a asks for 10 and
// the message names TokenError instead of the outer type.
TEST(DispatchError, BadIndicesNameTheirOwnType) {
    struct Case {
        std::string hex;
        std::string message;
    };
    const Case cases[] = {
        {"0f", R"(DispatchError: Invalid variant index: "15")"},
        {"ff", R"(DispatchError: Invalid variant index: "255")"},
        {"070a", R"(TokenError: Invalid variant index: "10")"},
        {"0803", R"(ArithmeticError: Invalid variant index: "3")"},
        {"0902", R"(TransactionalError: Invalid variant index: "2")"},
        {"0e0e", R"(TrieError: Invalid variant index: "14")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorMessage([&] { de::DispatchErrorCodec.decode(bytesOf(c.hex)); }), c.message) << c.hex;
    }
    // A Module needs the pallet index and four error bytes. Only two of the four are present here,
    // which is the end of the input and not a bad index, so the exception is of another kind.
    EXPECT_THROW(de::DispatchErrorCodec.decode(bytesOf("030c0200")), zuvo::platform::errors::RangeError);
}

// Equal bytes must give equal values with equal hashes, while one changed byte anywhere in the
// module error must break equality.
TEST(DispatchError, ModuleErrorsCompareByIndexAndAllFourBytes) {
    const auto a = de::DispatchErrorCodec.decode(bytesOf("030c02000000"));
    const auto b = de::DispatchErrorCodec.decode(bytesOf("030c02000000"));
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.hashCode(), b.hashCode());
    // In turn these change the first error byte, the last error byte and the pallet index, and the
    // last one is a different variant, BadOrigin.
    for (const char* other : {"030c03000000", "030c02000001", "030b02000000", "02"}) {
        EXPECT_FALSE(a == de::DispatchErrorCodec.decode(bytesOf(other))) << other;
    }
    const auto module = expectRoundTrip(ModuleErrorCodec, "0c02000000");
    // One index byte and four error bytes. The fixed array has no length prefix, and the leading
    // 03 belongs to the outer DispatchError.
    EXPECT_EQ(ModuleErrorCodec.sizeHint(module), 5u);
    EXPECT_EQ(jsonText(module.toJson()), R"({"index":12,"error":[2,0,0,0]})");
    // Wrapping a module error: the Module variant holds it as value0.
    EXPECT_TRUE(a == de::DispatchError(de::Module{module}));
}

// A value with three error bytes can be built without complaint, because the length is checked
// only when it is encoded. Code that fills the error by hand learns of a wrong length there.
TEST(DispatchError, AModuleErrorWithoutFourBytesIsRefusedOnEncode) {
    const de::DispatchError error = de::Module{{12, scale::Bytes{2, 0, 0}}};
    EXPECT_EQ(errorMessage([&] { error.encode(); }), "Expected a byte array of length 4, found 3");
}

// Ok is the single byte 00. Err is 01 followed by the complete DispatchError, here 1 + 6 = 7
// bytes, and its JSON nests the error under Err.
TEST(DispatchResult, OkAndErrRoundTripAndPrint) {
    const engine::Codec<de::DispatchResult> codec;
    const auto ok = expectRoundTrip(codec, "00");
    EXPECT_EQ(jsonText(engine::toJson(ok)), R"({"Ok":null})");
    const auto err = expectRoundTrip(codec, "01030c02000000");
    EXPECT_EQ(jsonText(engine::toJson(err)), R"({"Err":{"Module":{"index":12,"error":[2,0,0,0]}}})");
    EXPECT_EQ(codec.sizeHint(err), 7u);
    EXPECT_FALSE(ok == err);
    // Unlike the enum messages, this one carries no type name in front.
    EXPECT_EQ(errorMessage([&] { codec.decode(bytesOf("02")); }), "Invalid index for Result: 2");
}

// The weight is two compact integers. The bytes 91 01 read little-endian are 401, whose low two
// bits mark the two-byte form, and 401 / 4 = 100 is refTime. The three zero bytes left are
// proofSize, class and paysFee.
TEST(DispatchEventInfo, DecodesWeightClassAndPays) {
    const auto info = expectRoundTrip(DispatchEventInfoCodec, "9101000000");
    EXPECT_EQ(info.weight.refTime.value, 100);
    EXPECT_EQ(info.class_, DispatchClass::normal);
    EXPECT_EQ(info.paysFee, Pays::yes);
    EXPECT_EQ(DispatchEventInfoCodec.sizeHint(info), 5u);
    const auto json = info.toJson();
    EXPECT_EQ(jsonText(json), R"({"weight":{"refTime":"100","proofSize":"0"},"class":"Normal","paysFee":"Yes"})");
    // The text form shows refTime in quotes, so this looks at the tree itself: it must be a big
    // integer there and not a string.
    EXPECT_TRUE(json.asMap().at("weight").asMap().at("refTime").isBigInt());

    // fc is 252, and 252 / 4 = 63 is the largest value the one-byte compact form can hold, so this
    // record takes four bytes instead of five.
    const auto other = expectRoundTrip(DispatchEventInfoCodec, "fc000101");
    EXPECT_EQ(other.weight.refTime.value, 63);
    EXPECT_EQ(other.class_, DispatchClass::operational);
    EXPECT_EQ(other.paysFee, Pays::no);
    EXPECT_FALSE(info == other);

    // Both weights are zero here, one byte each, so the third byte is the class and the fourth is
    // paysFee. The two inputs spoil one of them at a time.
    EXPECT_EQ(errorMessage([] { DispatchEventInfoCodec.decode(bytesOf("00000002")); }),
              R"(Pays: Invalid variant index: "2")");
    EXPECT_EQ(errorMessage([] { DispatchEventInfoCodec.decode(bytesOf("00000300")); }),
              R"(DispatchClass: Invalid variant index: "3")");
}

// The two name forms differ: textForm gives the type and the C++ member name, variantName the
// runtime's name with a capital first letter.
TEST(CLikeEnums, TextFormsAndVariantNames) {
    using sp_arithmetic::arithmetic_error::ArithmeticError;
    using sp_runtime::proving_trie::trie_error::TrieError;
    using sp_runtime::token_error::TokenError;
    using sp_runtime::transactional_error::TransactionalError;
    namespace ai = pallet_ai_predictions::pallet::error;
    EXPECT_EQ(engine::textForm(DispatchClass::normal), "DispatchClass.normal");
    EXPECT_EQ(engine::textForm(Pays::no), "Pays.no");
    EXPECT_EQ(engine::textForm(TokenError::cannotCreateHold), "TokenError.cannotCreateHold");
    EXPECT_EQ(engine::variantName(TokenError::cannotCreateHold), "CannotCreateHold");
    EXPECT_EQ(engine::textForm(ArithmeticError::divisionByZero), "ArithmeticError.divisionByZero");
    EXPECT_EQ(engine::textForm(TransactionalError::limitReached), "TransactionalError.limitReached");
    EXPECT_EQ(engine::textForm(TrieError::decodeError), "TrieError.decodeError");
    EXPECT_EQ(engine::textForm(ai::Error::evaluationRevisionConflict), "Error.evaluationRevisionConflict");
    // The counts catch a value added or lost at the end of an enum, which the spot checks above
    // would miss.
    EXPECT_EQ(engine::values<TokenError>().size(), 10u);
    EXPECT_EQ(engine::values<TrieError>().size(), 14u);
    EXPECT_EQ(engine::values<DispatchClass>().size(), 3u);
}

// The indices run from 0 to 86 without a gap, so the last valid byte is 56 in hex and 57, which is
// 87, is the first to be refused.
TEST(AiPredictionsError, EightySevenValuesLookedUpByCodecIndex) {
    namespace ai = pallet_ai_predictions::pallet::error;
    const auto all = engine::values<ai::Error>();
    // Fatal on purpose, because the lines below index into this list.
    ASSERT_EQ(all.size(), 87u);
    // A value's position in the list must be its codec index, so the list can be used as a lookup
    // table.
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(engine::codecIndex(all[i]), i);
    EXPECT_EQ(engine::variantName(all[0]), "ModelNotFound");
    EXPECT_EQ(engine::fromCodecIndex<ai::Error>(2), ai::Error::notModelOwner);
    EXPECT_EQ(engine::variantName(ai::Error::notModelOwner), "NotModelOwner");
    EXPECT_EQ(engine::variantName(*engine::fromCodecIndex<ai::Error>(86)), "EvaluationRevisionConflict");
    // An unknown index gives an empty optional here, whereas the decoder below throws for the same
    // number.
    EXPECT_EQ(engine::fromCodecIndex<ai::Error>(87), std::nullopt);
    EXPECT_EQ(engine::variantName(ai::Error::marketFeeBpsTooHigh), "MarketFeeBpsTooHigh");
    EXPECT_EQ(jsonText(ai::ErrorCodec.toJson(ai::Error::overflow)), R"("Overflow")");
    EXPECT_EQ(errorMessage([] { ai::ErrorCodec.decode(bytesOf("57")); }), R"(Error: Invalid variant index: "87")");
}

} // namespace

} // namespace dispatch_test
