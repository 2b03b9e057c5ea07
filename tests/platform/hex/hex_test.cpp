/*
 * Checks the hex codec and the hash comparison against fixed texts: bytes to text with or without
 * a prefix, text back to bytes, and errors that quote the bad input.
 */
#include "platform/errors/errors.h"
#include "platform/hex/hex.h"

#include <gtest/gtest.h>

using namespace zuvo::platform;

TEST(Hex, EncodesLowerCaseWithPrefix) {
    const std::vector<uint8_t> bytes{0x00, 0xab, 0xff, 0x10};
    EXPECT_EQ(hex::encode(bytes), "0x00abff10");
    EXPECT_EQ(hex::encodeBare(bytes), "00abff10");
    EXPECT_EQ(hex::encode({}), "0x");
}

TEST(Hex, DecodesWithOrWithoutPrefix) {
    EXPECT_EQ(hex::decode("0x00AbfF"), (std::vector<uint8_t>{0x00, 0xab, 0xff}));
    EXPECT_EQ(hex::decode("00abff"), (std::vector<uint8_t>{0x00, 0xab, 0xff}));
    EXPECT_TRUE(hex::decode("0x").empty());
    EXPECT_TRUE(hex::decode("").empty());
}

TEST(Hex, MalformedTextIsAFormatErrorCarryingTheText) {
    // An odd digit count, a non-hex letter and a leading space all fail, and so does "0x0x00",
    // because one prefix at most is dropped and the second x is no digit.
    for (const char* bad : {"0x123", "zz", "0x0g", " 00", "0x0x00"}) {
        try {
            hex::decode(bad);
            ADD_FAILURE() << bad;
        } catch (const errors::FormatError& e) {
            EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
        }
    }
}

TEST(Hex, HashComparisonTrimsLowerCasesAndDropsOnePrefix) {
    EXPECT_EQ(hex::normalizeHash("  0xABcd \n"), "abcd");
    // Lower-casing gives "0x0xab", and dropping one prefix leaves "0xab".
    EXPECT_EQ(hex::normalizeHash("0X0xab"), "0xab");
    EXPECT_TRUE(hex::sameHash("0xABCD", " abcd"));
    EXPECT_FALSE(hex::sameHash("0xabce", "abcd"));
}
