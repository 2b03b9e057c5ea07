#pragma once

#include <boost/multiprecision/cpp_int.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

/// SCALE codec primitives: a read cursor, a growable output and the standard encodings.
namespace zuvo::platform::scale {

using Bytes = std::vector<uint8_t>;
using BigInt = boost::multiprecision::cpp_int;

/// A read cursor over a byte array. Reading past the end is a RangeError with one fixed message.
class ByteInput {
public:
    explicit ByteInput(std::span<const uint8_t> data) : _data(data) {}

    uint8_t readByte();
    /// The next n bytes as a view into the input.
    std::span<const uint8_t> readBytes(size_t n);

    size_t position() const noexcept { return _position; }
    size_t remaining() const noexcept { return _data.size() - _position; }
    bool atEnd() const noexcept { return _position == _data.size(); }

private:
    [[noreturn]] static void _pastEnd();

    std::span<const uint8_t> _data;
    size_t _position = 0;
};

/// A growable byte buffer.
class ByteOutput {
public:
    ByteOutput() = default;
    explicit ByteOutput(size_t capacity) { _bytes.reserve(capacity); }

    void writeByte(uint8_t byte) { _bytes.push_back(byte); }
    void writeBytes(std::span<const uint8_t> bytes) { _bytes.insert(_bytes.end(), bytes.begin(), bytes.end()); }

    const Bytes& bytes() const noexcept { return _bytes; }
    Bytes take() noexcept { return std::move(_bytes); }
    size_t size() const noexcept { return _bytes.size(); }

private:
    Bytes _bytes;
};

/// The message of the RangeError a read past the end of the input gives.
inline constexpr const char* kPastEndMessage = "Not enough bytes left in the SCALE input";

// Fixed-width unsigned integers, little-endian. u8 to u32 are platform integers; u64 and u128
// are arbitrary-precision integers, checked against their width on encode.
uint8_t readU8(ByteInput& in);
uint16_t readU16(ByteInput& in);
uint32_t readU32(ByteInput& in);
uint64_t readU64Native(ByteInput& in);
BigInt readU64(ByteInput& in);
BigInt readU128(ByteInput& in);
/// An unsigned integer of `width` bytes (1 to 32).
BigInt readUnsigned(ByteInput& in, size_t width);

void writeU8(ByteOutput& out, uint8_t value);
void writeU16(ByteOutput& out, uint16_t value);
void writeU32(ByteOutput& out, uint32_t value);
void writeU64(ByteOutput& out, const BigInt& value);
void writeU128(ByteOutput& out, const BigInt& value);
/// Writes `value` in `width` bytes; a negative value or one too large for the width is an
/// ArgumentError and nothing is written.
void writeUnsigned(ByteOutput& out, const BigInt& value, size_t width);
/// Throws the width ArgumentError unless 0 <= value < 2^(8*width).
void checkWidth(const BigInt& value, size_t width);

// Compact integers: one-, two- and four-byte modes and the big-integer mode. Encoding is minimal;
// decoding accepts non-minimal forms.
BigInt readCompact(ByteInput& in);
void writeCompact(ByteOutput& out, const BigInt& value);
size_t compactSize(const BigInt& value);
size_t compactSize(uint64_t value);
/// A compact length or count, checked against the bytes left (each element needs at least
/// `minElementSize` bytes) before anything is allocated.
size_t readCompactLength(ByteInput& in, size_t minElementSize = 1);
void writeCompactLength(ByteOutput& out, size_t length);

// Booleans and option tags: any non-zero byte reads as true or present; written as 1 or 0.
bool readBool(ByteInput& in);
void writeBool(ByteOutput& out, bool value);
bool readOptionTag(ByteInput& in);
void writeOptionTag(ByteOutput& out, bool present);

/// Result tag: 0 Ok, 1 Err; any other byte is a general exception "Invalid index for Result: " + byte.
bool readResultIsErr(ByteInput& in);
void writeResultTag(ByteOutput& out, bool isErr);

// Fixed byte arrays and byte sequences (compact length then the bytes).
Bytes readFixedBytes(ByteInput& in, size_t n);
/// Writes exactly n bytes; any other length is an ArgumentError naming both lengths.
void writeFixedBytes(ByteOutput& out, std::span<const uint8_t> bytes, size_t n);
Bytes readByteSequence(ByteInput& in);
void writeByteSequence(ByteOutput& out, std::span<const uint8_t> bytes);
size_t byteSequenceSize(size_t length);

/// A sequence: compact count, then each element read by `readElement`.
template <class T, class ReadElement>
std::vector<T> readSequence(ByteInput& in, ReadElement&& readElement, size_t minElementSize = 1) {
    const size_t count = readCompactLength(in, minElementSize);
    std::vector<T> items;
    items.reserve(count);
    for (size_t i = 0; i < count; ++i) items.push_back(readElement(in));
    return items;
}

template <class T, class WriteElement>
void writeSequence(ByteOutput& out, const std::vector<T>& items, WriteElement&& writeElement) {
    writeCompactLength(out, items.size());
    for (const auto& item : items) writeElement(out, item);
}

/// The empty value: nothing on the wire.
struct Empty {
    bool operator==(const Empty&) const = default;
};

} // namespace zuvo::platform::scale
