#include "chain/phase6b/redaction.h"
#include "chain/phase6b/transaction_intent.h"

#include <gtest/gtest.h>

using namespace zuvo::chain::phase6b;
namespace json = zuvo::platform::json;

// Cases the shared vectors leave out: values of the kinds JSON text cannot carry, white space
// beyond ASCII, and error texts that are not well-formed UTF-8.
TEST(Redaction, ArbitraryPrecisionIntegersBecomeDecimalText) {
    const json::Map redacted =
        _safeMap(json::Map{{"amount", json::BigInt("1000000000000000000")}, {"a", json::Map{{"pin", 1}}}});
    EXPECT_EQ(json::toCompact(redacted), "{\"amount\":\"1000000000000000000\",\"a\":{\"pin\":\"[REDACTED]\"}}");
}

// A record holding an integer of 64 or more digits once wrote it as digits that read back as hex
// key material: the arguments changed on reading, the intent key no longer matched, and the
// journal could never be read again. Redaction now gives the same map when it runs again.
TEST(Redaction, RedactingTwiceChangesNothing) {
    const json::BigInt huge = json::BigInt(10) * json::BigInt("1" + std::string(70, '0'));
    const json::Map input{{"value", huge},
                          {"blockHash", huge},
                          {"list", json::List{huge, json::BigInt("340282366920938463463374607431768211455")}}};
    const json::Map once = _safeMap(input);
    EXPECT_EQ(_safeMap(once), once);
    EXPECT_EQ(once.at("value").asString(), "[REDACTED]");
    EXPECT_EQ(once.at("blockHash").asString(), huge.str());
    EXPECT_EQ(once.at("list").asList()[1].asString(), "340282366920938463463374607431768211455");
    const TransactionIntent intent("Nfts", "buy_item", input, "5Signer");
    EXPECT_EQ(TransactionIntent("Nfts", "buy_item", intent.arguments(), "5Signer").key(), intent.key());
}

TEST(Redaction, PhrasesSplitAtAnyWhiteSpace) {
    // Twelve words joined by no-break spaces and ideographic spaces still have a phrase's shape.
    std::string phrase;
    for (int i = 0; i < 12; ++i) phrase += (i == 0 ? "" : (i % 2 ? "\u00a0" : "\u3000")) + std::string("orange");
    EXPECT_EQ(_safeValue(phrase, "note").asString(), "[REDACTED]");
    EXPECT_EQ(_safeValue("\u00a0hello\u00a0", "note").asString(), "\u00a0hello\u00a0");
}

// Every length a recovery phrase comes in is redacted, and the lengths next to them are not.
TEST(Redaction, EveryRecoveryPhraseLengthIsRedacted) {
    for (int words = 11; words <= 25; ++words) {
        std::string text;
        for (int i = 0; i < words; ++i) text += (i == 0 ? "" : " ") + std::string("abandon");
        const bool phrase = words == 12 || words == 15 || words == 18 || words == 21 || words == 24;
        EXPECT_EQ(_safeValue(text, "note").asString(), phrase ? "[REDACTED]" : text) << words << " words";
    }
}

TEST(Redaction, ErrorTextsStayWellFormedUtf8) {
    struct Row {
        const char* what;
        std::string input;
        std::string expected;
    };
    const std::vector<Row> rows{
        {"a stray byte reads as U+FFFD", "bad \xff byte", "bad \xef\xbf\xbd byte"},
        {"a torn sequence at the end", "path \xe2\x82", "path \xef\xbf\xbd\xef\xbf\xbd"},
        {"an overlong form", "x\xc0\xafy", "x\xef\xbf\xbd\xef\xbf\xbdy"},
        // 199 letters and a character of two UTF-16 code units: the pair would pass 200, so the
        // cut comes before it.
        {"a surrogate pair at the limit", std::string(199, 'a') + "\xf0\x9f\x98\x80" + "b",
         std::string(199, 'a') + "..."},
        // 198 letters then the pair: exactly 200 code units, then more.
        {"a surrogate pair that fits", std::string(198, 'a') + "\xf0\x9f\x98\x80" + "b",
         std::string(198, 'a') + "\xf0\x9f\x98\x80" + "..."},
        {"two-byte characters are one unit each", std::string(200, 'a').replace(0, 1, "") + "\xc3\xa9" + "x",
         std::string(199, 'a') + "\xc3\xa9" + "..."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string safe = _safeErrorText(std::string_view(row.input));
        EXPECT_EQ(safe, row.expected);
        // What the journal writes of it reads back.
        EXPECT_NO_THROW(json::parse(json::toCompact(json::Value(safe))));
    }
}

TEST(Redaction, SafeFieldsWrapsValuesThatAreNotMaps) {
    EXPECT_EQ(json::toCompact(_safeFields(json::Value(json::BigInt("18446744073709551621")))),
              "{\"value\":\"18446744073709551621\"}");
    EXPECT_EQ(json::toCompact(_safeFields(json::Map{{"who", json::List{1, 2}}, {"amount", json::BigInt("20000000000000000000")}})),
              "{\"who\":[1,2],\"amount\":\"20000000000000000000\"}");
    EXPECT_EQ(json::toCompact(_safeFields(nullptr)), "{\"value\":null}");
}

// A key is lower-cased with the full Unicode mapping before anything but ASCII letters and digits
// is dropped, so capitals outside ASCII that lower-case to ASCII letters name the same key.
TEST(Redaction, KeysLowerCaseThroughUnicodeBeforeTheyAreCompared) {
    struct Row {
        const char* key;
        bool redacted;
    };
    const std::vector<Row> rows{
        {"P\u0130N", true},                 // dotted capital I: "i" and a combining dot
        {"private\u212Aey", true},          // Kelvin sign: "k"
        {"SIGNED-EXTRINSIC", true},
        {"\uFF30\uFF29\uFF2E", false},      // full-width letters stay outside ASCII
        {"p\u00EDn", false},                // an accented letter is dropped, not folded
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.key);
        const json::Map redacted = _safeMap(json::Map{{row.key, "1234"}});
        EXPECT_EQ(redacted.at(row.key).asString(), row.redacted ? "[REDACTED]" : "1234");
    }
}
