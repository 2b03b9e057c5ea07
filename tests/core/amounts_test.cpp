/*
 * Pins down the conversion between coin amounts written as decimal text and whole units, at 10^18
 * units to the coin. The same tables run against the functions of zuvo::core and those of
 * zuvo_chain, so the two cannot drift apart unnoticed. A random round trip then covers sizes and
 * signs that the tables leave out. The last tests fix the range an amount must keep to fit a chain
 * balance, and the white space trimming.
 */
#include "core/main/amounts.h"
#include "core/main/text.h"
#include "core/zuvo_chain/zuvo_chain.h"

#include <gtest/gtest.h>

#include <random>

using namespace zuvo::core;

namespace {

// Takes the number as text because the larger values here, such as 2^128 coins in units, fit no
// built-in integer literal.
Amount units(const char* decimal) {
    return Amount(decimal);
}

} // namespace

TEST(Amounts, ParseTable) {
    struct Case {
        std::string text;
        std::optional<Amount> expected;
    };
    // Blank text gives no value, while a lone sign or point counts as zero. A fraction is filled
    // up to 18 digits: ".5" becomes 5 followed by 17 zeros.
    const std::vector<Case> cases = {
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", Amount(0)},
        {".", Amount(0)},
        {"-.", Amount(0)},
        {"0", Amount(0)},
        {"1", units("1000000000000000000")},
        {"1.", units("1000000000000000000")},
        {".5", units("500000000000000000")},
        {"007", units("7000000000000000000")},
        {"08", units("8000000000000000000")},  // leading zeros are decimal, never octal
        {"0.09", units("90000000000000000")},
        {"0.000000000000000513", Amount(513)},
        {"-0.5", units("-500000000000000000")},
        {"  12.25 \t\n", units("12250000000000000000")},
        {"\u00A02\u3000", units("2000000000000000000")},  // Unicode white space is trimmed too
        {"0.000000000000000001", Amount(1)},
        {"0.0000000000000000019", Amount(1)},  // the 19th digit is cut, not rounded
        {"0.9999999999999999999999", units("999999999999999999")},
        {"340282366920938463463374607431768211456.000000000000000001",  // 2^128 coins and one unit
         units("340282366920938463463374607431768211456000000000000000001")},
        {"1.2.3", std::nullopt},
        {"+1", std::nullopt},
        {"1e3", std::nullopt},
        {"1,5", std::nullopt},
        {"--1", std::nullopt},
        {"- 1", std::nullopt},
        {"1 000", std::nullopt},
        {"1.-5", std::nullopt},
        {"0x10", std::nullopt},
        {"ZUVO 1", std::nullopt},
        {"\u0661", std::nullopt},        // Arabic-Indic digit one
        {"\uFF11", std::nullopt},        // fullwidth digit one
        {"1.\u0665", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseZuvoToUnits(c.text), c.expected) << "text: [" << c.text << "]";
        EXPECT_EQ(zuvo_chain::parseZuvoToUnits(c.text), c.expected) << "text: [" << c.text << "]";
    }
}

TEST(Amounts, FormatTable) {
    struct Case {
        Amount amount;
        std::string expected;
    };
    // Zeros at the end of the fraction are dropped and those after the point are kept:
    // 1000000000000000010 units is 1 coin and 10 units, written with 17 decimals as
    // 1.00000000000000001.
    const std::vector<Case> cases = {
        {Amount(0), "0"},
        {Amount(1), "0.000000000000000001"},
        {Amount(-1), "-0.000000000000000001"},
        {units("1000000000000000000"), "1"},
        {units("1500000000000000000"), "1.5"},
        {units("-1500000000000000000"), "-1.5"},
        {units("10000000000000000000"), "10"},
        {units("1000000000000000010"), "1.00000000000000001"},
        {units("340282366920938463463374607431768211456000000000000000001"),
         "340282366920938463463374607431768211456.000000000000000001"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatZuvo(c.amount), c.expected);
        EXPECT_EQ(zuvo_chain::formatZuvo(c.amount), c.expected);
    }
    // A missing amount reads "0" just like a real zero, so the text alone cannot tell them apart.
    EXPECT_EQ(formatZuvo(std::nullopt), "0");
    EXPECT_EQ(formatZuvo(parseZuvoToUnits("01.50")), "1.5");
    EXPECT_EQ(kZuvoUnit(), units("1000000000000000000"));
}

TEST(Amounts, FormatThenParseGivesTheAmountBack) {
    // The fixed seed gives the same amounts on each run, so a failure can be repeated.
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 2000; ++i) {
        // Up to 200 bits, so values above 2^128 come up often; half of them negative.
        Amount amount = 0;
        const int words = 1 + static_cast<int>(random() % 4);
        for (int w = 0; w < words; ++w) amount = (amount << 64) | Amount(random());
        amount >>= static_cast<unsigned>(random() % 64);
        if (i % 7 == 0) amount %= 1000;  // small ones, with long runs of fraction zeros
        if (random() % 2) amount = -amount;
        const std::string text = formatZuvo(amount);
        EXPECT_EQ(parseZuvoToUnits(text), amount) << text;
        EXPECT_EQ(zuvo_chain::parseZuvoToUnits(text), amount) << text;
        EXPECT_NE(text.back(), '.');
        // Tested only when there is a point, since a whole number such as "10" rightly ends in 0.
        if (text.find('.') != std::string::npos) {
            EXPECT_NE(text.back(), '0') << text;
        }
    }
}

TEST(Amounts, OnlyUnsigned128BitAmountsFitTheChain) {
    // Both borders are tried on either side: 0 and -1, then 2^128 - 1 and 2^128.
    const Amount largest = (Amount(1) << 128) - 1;
    EXPECT_TRUE(fitsChainBalance(0));
    EXPECT_TRUE(fitsChainBalance(largest));
    EXPECT_FALSE(fitsChainBalance(largest + 1));
    EXPECT_FALSE(fitsChainBalance(-1));
}

TEST(Text, TrimmedRemovesOnlyOuterWhiteSpace) {
    EXPECT_EQ(trimmed("  a b \t\n"), "a b");
    // These spaces take two or three bytes each in UTF-8, so trimming has to work on whole
    // characters.
    EXPECT_EQ(trimmed("\u00A0\u2003x\u3000"), "x");
    EXPECT_EQ(trimmed(" \xff "), "\xff");  // malformed bytes are kept, not replaced
    EXPECT_EQ(trimmed(" \t "), "");
}
