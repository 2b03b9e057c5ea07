/*
 * Checks the SCALE codec in both directions: values are written to a ByteOutput, compared with
 * known bytes or sizes, and read back through a ByteInput that must end exactly at its end.
 * Compact integers get the closest look, at each boundary where their encoded size changes. The
 * remaining tests cover refusal: a writer throws ArgumentError for a value that does not fit and
 * leaves the output empty, and a reader throws RangeError when its input is too short.
 */
#include "platform/errors/errors.h"
#include "platform/hex/hex.h"
#include "platform/scale/scale.h"

#include <gtest/gtest.h>

using namespace zuvo::platform;
using namespace zuvo::platform::scale;

namespace {
Bytes encodeCompact(const BigInt& v) {
    ByteOutput out;
    writeCompact(out, v);
    return out.take();
}
} // namespace

TEST(Compact, RoundTripsWithMinimalExactSizes) {
    struct Case {
        BigInt value;
        std::string hex;
    };
    const BigInt max128 = (BigInt(1) << 128) - 1;
    // The two lowest bits of the first byte give the mode, and the rest is little-endian. 63 is
    // 63*4 = 0xfc, while 64 needs two bytes: 64*4+1 = 257, written 01 01. From 2^30 on, the first
    // byte holds the byte count less four: 10^18 takes eight bytes, so (8-4)*4+3 = 0x13.
    const Case cases[] = {
        {0, "0x00"},
        {1, "0x04"},
        {63, "0xfc"},
        {64, "0x0101"},
        {16383, "0xfdff"},
        {16384, "0x02000100"},
        {(BigInt(1) << 30) - 1, "0xfeffffff"},
        {BigInt(1) << 30, "0x0300000040"},
        {BigInt("1000000000000000000"), "0x13000064a7b3b6e00d"},
        {BigInt(UINT64_MAX), "0x13ffffffffffffffff"},
        {max128, "0x33ffffffffffffffffffffffffffffffff"},
    };
    for (const auto& c : cases) {
        const Bytes bytes = encodeCompact(c.value);
        EXPECT_EQ(hex::encode(bytes), c.hex) << c.value;
        EXPECT_EQ(compactSize(c.value), bytes.size()) << c.value;
        // The 64-bit overload (lengths and size hints) has the same boundaries.
        if (c.value <= BigInt(UINT64_MAX)) {
            EXPECT_EQ(compactSize(static_cast<uint64_t>(c.value)), bytes.size()) << c.value;
        }
        ByteInput in(bytes);
        EXPECT_EQ(readCompact(in), c.value);
        EXPECT_TRUE(in.atEnd());
    }
}

TEST(Compact, NonMinimalFormsDecode) {
    // Zero in two-byte, four-byte and big-integer mode. The reader accepts forms longer than
    // needed, so decoding and encoding again may give different bytes.
    for (const char* text : {"0x0100", "0x02000000", "0x0300000000"}) {
        const Bytes bytes = hex::decode(text);
        ByteInput in(bytes);
        EXPECT_EQ(readCompact(in), 0) << text;
        EXPECT_TRUE(in.atEnd());
    }
    const Bytes five = hex::decode("0x1500000000");  // 5 in four-byte mode
    ByteInput in(five);
    EXPECT_EQ(readCompact(in), 5);
}

TEST(Compact, NegativeIsRefused) {
    ByteOutput out;
    EXPECT_THROW(writeCompact(out, BigInt(-1)), errors::ArgumentError);
    // The value is checked before anything is written, so a failed call leaves no partial bytes
    // behind.
    EXPECT_EQ(out.size(), 0u);
}

TEST(Compact, TruncatedInputIsARangeError) {
    // In turn: no first byte, one of two bytes, three of four, and a prefix that announces eight
    // bytes with only three following.
    for (const char* text : {"0x", "0x01", "0x020000", "0x13000064"}) {
        const Bytes bytes = hex::decode(text);
        ByteInput in(bytes);
        EXPECT_THROW(readCompact(in), errors::RangeError) << text;
    }
}

TEST(FixedWidth, U128RefusesValuesOutsideItsWidth) {
    ByteOutput out;
    EXPECT_THROW(writeU128(out, BigInt(-1)), errors::ArgumentError);
    EXPECT_THROW(writeU128(out, BigInt(1) << 128), errors::ArgumentError);
    EXPECT_THROW(writeU64(out, BigInt(1) << 64), errors::ArgumentError);
    EXPECT_EQ(out.size(), 0u);
    // 2^128 is one too many, so this is the largest value accepted, and it fills all sixteen
    // bytes.
    writeU128(out, (BigInt(1) << 128) - 1);
    EXPECT_EQ(out.bytes(), Bytes(16, 0xff));
}

TEST(FixedWidth, LittleEndianRoundTrip) {
    ByteOutput out;
    writeU8(out, 0x12);
    writeU16(out, 0x3456);
    writeU32(out, 0x789abcde);
    writeU64(out, BigInt("0x0102030405060708"));
    writeU128(out, BigInt("1267650600228229401496703205376"));
    // The first 15 bytes are the 1, 2, 4 and 8 byte fields, each with its lowest byte first. The
    // 128-bit field is checked only by reading it back.
    EXPECT_EQ(hex::encode(out.bytes()).substr(0, 2 + 2 * 15), "0x125634debc9a780807060504030201");
    ByteInput in(out.bytes());
    EXPECT_EQ(readU8(in), 0x12);
    EXPECT_EQ(readU16(in), 0x3456);
    EXPECT_EQ(readU32(in), 0x789abcdeu);
    EXPECT_EQ(readU64(in), BigInt("0x0102030405060708"));
    EXPECT_EQ(readU128(in), BigInt("1267650600228229401496703205376"));
    EXPECT_TRUE(in.atEnd());
}

TEST(ByteInput, ReadingPastTheEndIsOneRangeError) {
    const Bytes three{1, 2, 3};
    ByteInput in(three);
    EXPECT_THROW(readU32(in), errors::RangeError);
    try {
        ByteInput again(three);
        again.readBytes(4);
    } catch (const errors::RangeError& e) {
        EXPECT_EQ(e.message(), kPastEndMessage);
    }
}

TEST(Sequences, LengthPrefixBeyondTheInputFailsBeforeAllocating) {
    // 2^30 in big-integer mode, then ten bytes: far more elements than bytes left.
    Bytes bytes = hex::decode("0x0300000040");
    bytes.resize(bytes.size() + 10, 0xaa);
    {
        ByteInput in(bytes);
        EXPECT_THROW(readByteSequence(in), errors::RangeError);
    }
    {
        // The last argument is the least number of bytes an element takes. 2^30 elements of four
        // bytes cannot fit in the ten that are left, so the length alone is enough to refuse.
        ByteInput in(bytes);
        EXPECT_THROW(readSequence<uint32_t>(in, [](ByteInput& i) { return readU32(i); }, 4), errors::RangeError);
    }
    {
        // 2^60 elements: reserving room for them would fail on its own, so only the early check passes.
        Bytes huge = hex::decode("0x130000000000000010");
        huge.resize(huge.size() + 10, 0xaa);
        ByteInput in(huge);
        EXPECT_THROW(readSequence<uint32_t>(in, [](ByteInput& i) { return readU32(i); }, 4), errors::RangeError);
    }
}

TEST(Sequences, ElementsOfNoSizeAreCountedUpToTwoToTheTwentyFour) {
    // Elements of no size use no input, so the bytes left cannot limit their number. A fixed cap
    // does so instead: 2^24 itself is accepted and one more is refused.
    const BigInt limit = BigInt(1) << 24;
    {
        const Bytes bytes = encodeCompact(limit);
        ByteInput in(bytes);
        EXPECT_EQ(readCompactLength(in, 0), static_cast<size_t>(limit));
    }
    {
        const Bytes bytes = encodeCompact(limit + 1);
        ByteInput in(bytes);
        EXPECT_THROW(readCompactLength(in, 0), errors::RangeError);
    }
}

TEST(Compact, TheLargestCompactHasSixtySevenBytes) {
    // The six upper bits of the first byte hold at most 63, which stands for 63+4 = 67 bytes, or
    // 536 bits. With the first byte 63*4+3 = 0xff in front, the encoding has 68 bytes.
    const BigInt largest = (BigInt(1) << 536) - 1;
    const Bytes bytes = encodeCompact(largest);
    ASSERT_EQ(bytes.size(), 68u);
    EXPECT_EQ(bytes[0], 0xff);
    ByteInput in(bytes);
    EXPECT_EQ(readCompact(in), largest);
    EXPECT_THROW(compactSize(largest + 1), errors::ArgumentError);
    EXPECT_THROW(encodeCompact(largest + 1), errors::ArgumentError);
}

TEST(Flags, AnyNonZeroByteReadsTrueAndWritesBackAsOne) {
    const Bytes two{2, 2};
    ByteInput in(two);
    const bool flag = readBool(in);
    const bool present = readOptionTag(in);
    EXPECT_TRUE(flag);
    EXPECT_TRUE(present);
    ByteOutput out;
    writeBool(out, flag);
    writeOptionTag(out, present);
    // The input 02 02 comes back as 01 01, so a flag does not keep its original byte.
    EXPECT_EQ(out.bytes(), (Bytes{1, 1}));
}

TEST(Result, OnlyZeroAndOneAreTags) {
    const Bytes bytes{0, 1, 2};
    ByteInput in(bytes);
    EXPECT_FALSE(readResultIsErr(in));
    EXPECT_TRUE(readResultIsErr(in));
    try {
        // Unlike a flag, a result tag of 2 is not taken as true, because the tag chooses which of
        // two types is decoded next.
        readResultIsErr(in);
        ADD_FAILURE();
    } catch (const errors::GeneralError& e) {
        EXPECT_STREQ(e.what(), "Exception: Invalid index for Result: 2");
    }
}

TEST(Bytes, FixedArraysCheckTheirLength) {
    ByteOutput out;
    try {
        writeFixedBytes(out, Bytes(31, 0), 32);
        ADD_FAILURE();
    } catch (const errors::ArgumentError& e) {
        // The message must name both the length wanted and the length given.
        EXPECT_NE(std::string(e.what()).find("32"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("31"), std::string::npos);
    }
    EXPECT_EQ(out.size(), 0u);
    writeFixedBytes(out, Bytes(32, 7), 32);
    EXPECT_EQ(out.size(), 32u);
}

TEST(Bytes, SequenceOfSeventyBytesHasATwoByteLength) {
    ByteOutput out;
    writeByteSequence(out, Bytes(70, 9));
    // 70 is above 63, the largest one-byte compact, so its length takes two bytes: 2+70 = 72.
    EXPECT_EQ(out.size(), 72u);
    EXPECT_EQ(byteSequenceSize(70), 72u);
    ByteInput in(out.bytes());
    EXPECT_EQ(readByteSequence(in), Bytes(70, 9));
}
