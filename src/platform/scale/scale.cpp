/*
 * Turns numbers, flags and byte arrays into SCALE bytes and back. Readers move the cursor of a
 * ByteInput forward, so fields must be read in the order they were written; writers append to a
 * ByteOutput. The larger forms build on the smaller ones: a byte sequence is a compact length
 * followed by raw bytes, and a compact integer uses the fixed-width readers and writers for its
 * longer modes.
 */
#include "platform/scale/scale.h"

#include "platform/errors/errors.h"

namespace zuvo::platform::scale {

using errors::ArgumentError;
using errors::GeneralError;
using errors::RangeError;

void ByteInput::_pastEnd() {
    throw RangeError(kPastEndMessage);
}

uint8_t ByteInput::readByte() {
    if (_position >= _data.size()) _pastEnd();
    return _data[_position++];
}

// Compares n with the bytes left instead of adding it to the cursor, so a huge n cannot wrap round
// and pass. A failed read leaves the cursor where it was, and the view is valid only as long as
// the input array.
std::span<const uint8_t> ByteInput::readBytes(size_t n) {
    if (n > remaining()) _pastEnd();
    auto view = _data.subspan(_position, n);
    _position += n;
    return view;
}

uint8_t readU8(ByteInput& in) {
    return in.readByte();
}

uint16_t readU16(ByteInput& in) {
    auto b = in.readBytes(2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t readU32(ByteInput& in) {
    auto b = in.readBytes(4);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}

uint64_t readU64Native(ByteInput& in) {
    auto b = in.readBytes(8);
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | b[static_cast<size_t>(i)];
    return v;
}

BigInt readUnsigned(ByteInput& in, size_t width) {
    auto b = in.readBytes(width);
    BigInt v = 0;
    for (size_t i = width; i-- > 0;) {
        v <<= 8;
        v |= b[i];
    }
    return v;
}

BigInt readU64(ByteInput& in) {
    return BigInt(readU64Native(in));
}

BigInt readU128(ByteInput& in) {
    return readUnsigned(in, 16);
}

void writeU8(ByteOutput& out, uint8_t value) {
    out.writeByte(value);
}

void writeU16(ByteOutput& out, uint16_t value) {
    out.writeByte(static_cast<uint8_t>(value));
    out.writeByte(static_cast<uint8_t>(value >> 8));
}

void writeU32(ByteOutput& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.writeByte(static_cast<uint8_t>(value >> (8 * i)));
}

void checkWidth(const BigInt& value, size_t width) {
    // Zero is tested first because msb throws for it. For width 1, 255 has its top bit at index 7
    // and passes, while 256 has it at 8 and is refused.
    if (value < 0 || (value != 0 && msb(value) >= width * 8)) {
        throw ArgumentError("Value " + value.str() + " does not fit in an unsigned integer of " +
                            std::to_string(width * 8) + " bits");
    }
}

void writeUnsigned(ByteOutput& out, const BigInt& value, size_t width) {
    checkWidth(value, width);
    BigInt v = value;
    for (size_t i = 0; i < width; ++i) {
        out.writeByte(static_cast<uint8_t>(static_cast<unsigned>(v & 0xff)));
        v >>= 8;
    }
}

void writeU64(ByteOutput& out, const BigInt& value) {
    writeUnsigned(out, value, 8);
}

void writeU128(ByteOutput& out, const BigInt& value) {
    writeUnsigned(out, value, 16);
}

// Compact integers ----------------------------------------------------------------------------

BigInt readCompact(ByteInput& in) {
    const uint8_t first = in.readByte();
    // The two low bits of the first byte choose the mode; the other six hold value bits or, in the
    // last mode, a length. Bytes 15 01 have mode 01 and join to 0x0115 = 277, which shifted right
    // by 2 gives 69.
    switch (first & 0b11) {
    case 0b00:
        return BigInt(first >> 2);
    case 0b01: {
        const uint8_t second = in.readByte();
        return BigInt(((static_cast<unsigned>(second) << 8) | first) >> 2);
    }
    case 0b10: {
        auto rest = in.readBytes(3);
        const uint32_t raw = static_cast<uint32_t>(first) | (static_cast<uint32_t>(rest[0]) << 8) |
                             (static_cast<uint32_t>(rest[1]) << 16) | (static_cast<uint32_t>(rest[2]) << 24);
        return BigInt(raw >> 2);
    }
    default: {
        // The upper six bits hold the byte count less 4, so 4 to 67 bytes follow.
        const size_t length = static_cast<size_t>(first >> 2) + 4;
        return readUnsigned(in, length);
    }
    }
}

size_t compactSize(uint64_t value) {
    if (value < (1ULL << 6)) return 1;
    if (value < (1ULL << 14)) return 2;
    if (value < (1ULL << 30)) return 4;
    size_t bytes = 0;
    while (value != 0) {
        ++bytes;
        value >>= 8;
    }
    return 1 + bytes;
}

size_t compactSize(const BigInt& value) {
    if (value < 0) throw ArgumentError("A compact integer cannot be negative: " + value.str());
    if (value < (BigInt(1) << 30)) return compactSize(static_cast<uint64_t>(value));
    const size_t bytes = (msb(value) / 8) + 1;
    // The prefix has six bits for the byte count less 4, so 63 + 4 = 67 is the most it can
    // express.
    if (bytes > 67) throw ArgumentError("Value " + value.str() + " is too large for a compact integer");
    return 1 + bytes;
}

void writeCompact(ByteOutput& out, const BigInt& value) {
    // Negative and oversized values are rejected here, before a byte is written. The size limits
    // leave two bits free for the mode: a value below 2^30 still fits in 32 bits once shifted.
    const size_t size = compactSize(value);
    if (size <= 4) {
        const auto v = static_cast<uint32_t>(value);
        if (size == 1) {
            out.writeByte(static_cast<uint8_t>(v << 2));
        } else if (size == 2) {
            writeU16(out, static_cast<uint16_t>((v << 2) | 0b01));
        } else {
            writeU32(out, (v << 2) | 0b10);
        }
        return;
    }
    const size_t bytes = size - 1;
    // 2^32 needs 5 bytes, so the prefix is (1 << 2) | 3 = 7, which readCompact turns back into 5.
    out.writeByte(static_cast<uint8_t>(((bytes - 4) << 2) | 0b11));
    writeUnsigned(out, value, bytes);
}

size_t readCompactLength(ByteInput& in, size_t minElementSize) {
    const BigInt length = readCompact(in);
    if (minElementSize == 0) {
        // Elements of no size: still refuse absurd counts.
        if (length > BigInt(1u << 24)) throw errors::RangeError(kPastEndMessage);
        return static_cast<size_t>(length);
    }
    // Compared before narrowing, since a compact value can be far wider than size_t. Dividing
    // avoids an overflowing product: with 10 bytes left and elements of at least 4, a count of 2
    // passes and 3 fails.
    if (length > BigInt(in.remaining() / minElementSize)) {
        throw errors::RangeError(kPastEndMessage);
    }
    return static_cast<size_t>(length);
}

void writeCompactLength(ByteOutput& out, size_t length) {
    writeCompact(out, BigInt(length));
}

// Flags --------------------------------------------------------------------------------------

bool readBool(ByteInput& in) {
    return in.readByte() != 0;
}

void writeBool(ByteOutput& out, bool value) {
    out.writeByte(value ? 1 : 0);
}

bool readOptionTag(ByteInput& in) {
    return in.readByte() != 0;
}

void writeOptionTag(ByteOutput& out, bool present) {
    out.writeByte(present ? 1 : 0);
}

bool readResultIsErr(ByteInput& in) {
    const uint8_t tag = in.readByte();
    // Stricter than the flag readers; the bad tag has already been consumed when this throws.
    if (tag > 1) throw GeneralError("Invalid index for Result: " + std::to_string(tag));
    return tag == 1;
}

void writeResultTag(ByteOutput& out, bool isErr) {
    out.writeByte(isErr ? 1 : 0);
}

// Byte arrays ----------------------------------------------------------------------------------

Bytes readFixedBytes(ByteInput& in, size_t n) {
    auto view = in.readBytes(n);
    return Bytes(view.begin(), view.end());
}

void writeFixedBytes(ByteOutput& out, std::span<const uint8_t> bytes, size_t n) {
    // No length goes on the wire, so the reader must already know n, and a mismatch would shift
    // the fields that follow.
    if (bytes.size() != n) {
        throw ArgumentError("Expected a byte array of length " + std::to_string(n) + ", found " +
                            std::to_string(bytes.size()));
    }
    out.writeBytes(bytes);
}

Bytes readByteSequence(ByteInput& in) {
    // A minimum of 1 byte per element caps the length at the bytes left, so the copy below cannot
    // run past the end.
    const size_t length = readCompactLength(in, 1);
    return readFixedBytes(in, length);
}

void writeByteSequence(ByteOutput& out, std::span<const uint8_t> bytes) {
    writeCompactLength(out, bytes.size());
    out.writeBytes(bytes);
}

size_t byteSequenceSize(size_t length) {
    // For example, 64 bytes need a two-byte prefix, which gives 66.
    return compactSize(static_cast<uint64_t>(length)) + length;
}

} // namespace zuvo::platform::scale
