/*
 * Pins down how JSON text is written, parsed and held as a tree of values. Trees go out through
 * toCompact or toIndented and come back through parse, so some tests make the round trip and
 * compare trees. A Sink takes a document as a series of calls, and the same calls are fed to a
 * TreeBuilder and a TextWriter to show that both routes agree. Integers wider than 64 bits run
 * through writing and parsing, where no digit may be lost. The tests share no state, so their
 * order does not matter.
 */
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/json/writer.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace zuvo::platform;
using namespace zuvo::platform::json;

TEST(JsonWriter, KeepsInsertionOrderAndReplacesInPlace) {
    Map m;
    m.set("zeta", 1);
    m.set("alpha", 2);
    m.set("mid", nullptr);
    // Setting a key again replaces its value but keeps its first place, so "zeta" still comes
    // before "alpha".
    m.set("zeta", "again");
    EXPECT_EQ(toCompact(Value(m)), R"({"zeta":"again","alpha":2,"mid":null})");
}

TEST(JsonWriter, BigIntegersAreDecimalStrings) {
    // 2^100 is written in quotes because it is a BigInt; the plain 7 beside it stays a bare
    // number.
    const BigInt big = BigInt(1) << 100;
    EXPECT_EQ(toCompact(Value(List{Value(big), Value(7), Value(true)})), R"(["1267650600228229401496703205376",7,true])");
}

TEST(JsonWriter, BigIntegersOfEveryWidthHaveTheLibrarysDigits) {
    // One and two limbs are written without the library's conversion; chunk borders and
    // zeros inside a chunk are where such a writer goes wrong.
    const BigInt two64 = BigInt(1) << 64;
    // 10^19 is the largest power of ten that fits in 64 unsigned bits, so its multiples and
    // neighbours sit on the borders of 19-digit chunks.
    const BigInt ten19("10000000000000000000");
    // 10^38 + 5 splits into 1, nineteen zeros, and 5 padded to nineteen digits: losing the padding
    // would shorten the number. 2^128 - 1 is the last value of two 64-bit limbs, 2^128 the first
    // that needs three.
    const BigInt rows[] = {0, 1, 9, BigInt(UINT64_MAX), two64, two64 + 1, ten19 - 1, ten19, ten19 * ten19 - 1,
                           ten19 * ten19, ten19 * ten19 + 5, ten19 * 3 + 7, (BigInt(1) << 128) - 1,
                           BigInt(1) << 128, (BigInt(1) << 200) + 3, -1, -two64 - 1};
    for (const BigInt& v : rows) {
        std::string text;
        TextWriter writer(text);
        writer.bigInteger(v);
        // The library's own str() is the reference, with the quotes added that the writer puts
        // around a BigInt.
        EXPECT_EQ(text, "\"" + v.str() + "\"") << v.str();
    }
}

TEST(JsonWriter, PiecesWrittenDirectlyGiveTheTreesText) {
    // A sink fed piece by piece writes what the tree it builds writes, compact and indented.
    const auto feed = [](Sink& sink) {
        sink.beginMap();
        sink.key("a\"b");
        // Bytes come out as a list of numbers; these values are the first and last of one, two and
        // three digits.
        sink.bytes(std::vector<uint8_t>{0, 9, 10, 99, 100, 255});
        sink.key("empty");
        sink.beginList();
        sink.endList();
        sink.key("nested");
        sink.beginList();
        sink.beginMap();
        sink.endMap();
        sink.bytes({});
        sink.null();
        sink.boolean(false);
        sink.integer(-42);
        sink.number(0.5);
        sink.string("tab\there\x01");
        sink.bigInteger(BigInt(1) << 70);
        sink.endList();
        sink.endMap();
    };
    TreeBuilder tree;
    feed(tree);
    // The tree is taken only after the whole feed, when every list and map begun has been ended.
    const Value value = tree.take();
    // An indent of 0 must match the compact text, and 2 the indented one.
    for (const int indent : {0, 2}) {
        std::string text;
        TextWriter writer(text, indent);
        feed(writer);
        EXPECT_EQ(text, indent == 0 ? toCompact(value) : toIndented(value));
    }
    // The fixed text catches a fault that the tree and the direct writer might share, which
    // comparing them with each other would not show.
    EXPECT_EQ(toCompact(value),
              R"({"a\"b":[0,9,10,99,100,255],"empty":[],"nested":[{},[],null,false,-42,0.5,"tab\there\u0001","1180591620717411303424"]})");
}

TEST(JsonWriter, TwoSpaceIndent) {
    Map inner{{"a", 1}, {"b", List{}}};
    // The empty list and the empty map stay on one line even in indented text.
    Map outer{{"x", List{Value(1), Value(2)}}, {"y", inner}, {"z", Map{}}};
    EXPECT_EQ(toIndented(Value(outer)),
              "{\n"
              "  \"x\": [\n"
              "    1,\n"
              "    2\n"
              "  ],\n"
              "  \"y\": {\n"
              "    \"a\": 1,\n"
              "    \"b\": []\n"
              "  },\n"
              "  \"z\": {}\n"
              "}");
}

TEST(JsonWriter, EscapesControlCharactersAndQuotes) {
    EXPECT_EQ(toCompact(Value("a\"b\\c\n\x01")), R"("a\"b\\c\n\u0001")");
    EXPECT_EQ(toCompact(Value("Zürich")), "\"Zürich\"");
}

TEST(JsonParser, ReadsEveryKindAndKeepsOrder) {
    const Value v = parse(R"({"b":[1,-2,3.5,"x",null,true],"a":{"k":false},"big":340282366920938463463374607431768211455})");
    ASSERT_TRUE(v.isMap());
    EXPECT_EQ(v.asMap().entries()[0].first, "b");
    EXPECT_EQ(v.asMap().entries()[1].first, "a");
    const auto& list = v.asMap().at("b").asList();
    EXPECT_EQ(list[0].asInt(), 1);
    EXPECT_EQ(list[1].asInt(), -2);
    EXPECT_DOUBLE_EQ(list[2].asDouble(), 3.5);
    EXPECT_EQ(list[3].asString(), "x");
    EXPECT_TRUE(list[4].isNull());
    EXPECT_TRUE(list[5].asBool());
    EXPECT_EQ(v.asMap().at("big").asBigInt(), (BigInt(1) << 128) - 1);
}

TEST(JsonParser, LargeIntegersAreNotNarrowed) {
    // This is 2^32 + 15: cut to 32 bits it would read as 15.
    EXPECT_EQ(parse("4294967311").asInt(), 4294967311LL);
    EXPECT_EQ(parse("18446744073709551615").asBigInt(), BigInt("18446744073709551615"));
    // Negative literals beyond 64 bits keep every digit too.
    EXPECT_EQ(parse("-9223372036854775808").asInt(), INT64_MIN);
    // These are one below -2^63, -2^64 and -2^128. Cut to 64 bits, the second would read as -1.
    for (const char* text : {"-9223372036854775809", "-18446744073709551617", "-340282366920938463463374607431768211457"}) {
        const Value v = parse(std::string("[") + text + "]");
        ASSERT_TRUE(v.asList().at(0).isBigInt()) << text;
        EXPECT_EQ(v.asList().at(0).asBigInt(), BigInt(text)) << text;
    }
}

TEST(JsonParser, MalformedTextAndBadUtf8AreFormatErrors) {
    // The byte 0xff never occurs in valid UTF-8, so the third text fails although its quotes
    // match.
    for (const std::string& bad : {std::string("{"), std::string("[1,]"), std::string("\"\xff\""), std::string("")}) {
        EXPECT_THROW(parse(bad), errors::FormatError) << bad;
    }
}

// Long strings take their own road through the parser and the writer (a node's metadata reply
// carries about 900 kB of hex); the tree and the text must be exactly those of short ones.
TEST(JsonLongStrings, ParseToTheSameTreeAsAnyOtherText) {
    const std::string hex = "0x" + std::string(6000, 'a') + "09";
    const std::string plain(5000, 'z');
    struct Case {
        const char* what;
        std::string text;
        Value tree;
    } cases[] = {
        {"a reply", R"({"jsonrpc":"2.0","id":7,"result":")" + hex + R"("})",
         Map{{"jsonrpc", "2.0"}, {"id", 7}, {"result", hex}}},
        {"keys and values around it, escapes before and after",
         R"({"a\"b":"x\n",")" + plain + R"(":[")" + hex + R"(","\u00e9",")" + plain + R"("],"z":"")" + "}",
         Map{{"a\"b", "x\n"}, {plain, List{Value(hex), Value("\xc3\xa9"), Value(plain)}}, {"z", ""}}},
        {"an escape inside", "\"" + plain + "\\n\\\"" + plain + "\"", Value(plain + "\n\"" + plain)},
        {"UTF-8 inside", "\"" + plain + "Z\xc3\xbcrich\"", Value(plain + "Z\xc3\xbcrich")},
        {"a backslash just before the closing quote", "[\"" + plain + "\\\\\",1]",
         List{Value(plain + "\\"), Value(1)}},
    };
    // Each text is compared with a tree built by hand, then that tree is written and parsed again,
    // so a fault in either direction shows up.
    for (const auto& c : cases) {
        EXPECT_EQ(parse(c.text), c.tree) << c.what;
        // Written back, the tree gives the same compact text as when its strings are short.
        EXPECT_EQ(parse(toCompact(c.tree)), c.tree) << c.what;
    }
    // The escapes stand between two long plain runs, both of which must survive whole around them.
    EXPECT_EQ(toCompact(Value(plain + "\"\n\x01" + plain)), "\"" + plain + "\\\"\\n\\u0001" + plain + "\"");
}

TEST(JsonLongStrings, MalformedTextFailsWhereItIsMalformed) {
    const std::string plain(5000, 'z');
    // The error names the position in the text as given, so it moves with the string's length.
    const auto errorOf = [](const std::string& text) {
        try {
            parse(text);
        } catch (const errors::FormatError& e) {
            return std::string(e.what());
        }
        // Reached only when parse accepts the text; the assertions below reject this marker, so an
        // accepted text cannot pass as an error.
        return std::string("parsed");
    };
    // The tails are a trailing comma, text after the end of the list, and a control byte after the
    // string's closing quote.
    for (const std::string& tail : {std::string(",]"), std::string("]x"), std::string("\x01\"]")}) {
        const std::string shortError = errorOf("[\"z\"" + tail);
        const std::string longError = errorOf("[\"" + plain + "\"" + tail);
        ASSERT_NE(shortError, "parsed") << tail;
        ASSERT_NE(longError, "parsed") << tail;
        const auto position = [](const std::string& error) {
            const size_t at = error.rfind("at byte ");
            // The number starts 8 characters on, after "at byte ". If neither error names a
            // position, both give -1 and their difference of 0 fails the check below.
            return at == std::string::npos ? -1L : std::stol(error.substr(at + 8));
        };
        // The long text has 5000 characters where the short one has a single z, so the error must
        // move by 4999 bytes.
        EXPECT_EQ(position(longError) - position(shortError), long(plain.size()) - 1) << longError;
    }
    // A long string that never closes must fail, as must one with an invalid UTF-8 byte after the
    // long run.
    EXPECT_THROW(parse("[\"" + plain), errors::FormatError);
    EXPECT_THROW(parse("[\"" + plain + "\xff\"]"), errors::FormatError);
}

TEST(JsonValue, IntegersCompareByValueAcrossKinds) {
    // The same number is equal whether held as a plain integer or a BigInt, but never equal to a
    // string of its digits.
    EXPECT_EQ(Value(5), Value(BigInt(5)));
    EXPECT_NE(Value(5), Value("5"));
    EXPECT_THROW(Value("x").asInt(), errors::StateError);
}

TEST(JsonDecimal, DigitsReadAsDecimalAndAnythingElseIsNone) {
    struct Row {
        const char* text;
        std::optional<const char*> value;
    };
    // Leading zeros do not mean octal: "0777" is 777, not 511, and "0878" is valid. Only an
    // optional minus and ASCII digits are taken, so a plus sign, spaces, an exponent or another
    // script's digits give none.
    const std::vector<Row> rows{
        {"0", "0"},
        {"0777", "777"},
        {"0878", "878"},
        {"-012", "-12"},
        {"-0", "0"},
        {"1234567890123456789", "1234567890123456789"},
        {"12345678901234567890", "12345678901234567890"},
        {"00000000000000000000000000000000000000340282366920938463463374607431768211455",
         "340282366920938463463374607431768211455"},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+7", std::nullopt},
        {"0x1f", std::nullopt},
        {" 7", std::nullopt},
        {"7 ", std::nullopt},
        {"--7", std::nullopt},
        {"1e3", std::nullopt},
        {"\xd9\xa3", std::nullopt},  // ARABIC-INDIC DIGIT THREE
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const auto value = json::parseDecimal(row.text);
        // Once both sides agree on having a value, reading the row's expected text below cannot
        // hit an empty optional.
        ASSERT_EQ(value.has_value(), row.value.has_value());
        if (value) {
            EXPECT_EQ(value->str(), *row.value);
        }
    }
}
