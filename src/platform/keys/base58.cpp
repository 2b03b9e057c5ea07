/*
 * Converts between bytes and Base58 text by long-hand base conversion: each input digit multiplies
 * the number so far by the input base and is added to it. The number is held least significant
 * digit first, so it grows at the end, and is reversed for output. Leading zeros add nothing to
 * the number, so both directions count them apart and put them back in front.
 */
#include "platform/keys/base58.h"

#include <algorithm>
#include <array>

namespace zuvo::platform::keys::base58 {

namespace {

constexpr std::string_view _alphabet = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

// The table covers ASCII only, with -1 for characters outside the alphabet, so a caller must check
// the range before indexing.
constexpr std::array<int8_t, 128> _digitTable() {
    std::array<int8_t, 128> table{};
    table.fill(-1);
    for (size_t i = 0; i < _alphabet.size(); ++i) table[static_cast<uint8_t>(_alphabet[i])] = static_cast<int8_t>(i);
    return table;
}

constexpr std::array<int8_t, 128> _digits = _digitTable();

} // namespace

std::string encode(std::span<const uint8_t> bytes) {
    const size_t zeros = static_cast<size_t>(std::find_if(bytes.begin(), bytes.end(), [](uint8_t b) { return b != 0; }) -
                                             bytes.begin());
    // Base-58 digits, least significant first.
    std::vector<uint8_t> digits;
    // One byte needs log 256 / log 58, about 1.366, Base58 digits, so 1.38 per byte plus one is
    // enough room.
    digits.reserve(bytes.size() * 138 / 100 + 1);
    for (size_t i = zeros; i < bytes.size(); ++i) {
        unsigned carry = bytes[i];
        // For the bytes 01 00 the digits are first {1}; then 1 * 256 = 256 leaves 24 and carries
        // 4, giving {24, 4}, which reads "5R".
        for (uint8_t& digit : digits) {
            carry += static_cast<unsigned>(digit) << 8;
            digit = static_cast<uint8_t>(carry % 58);
            carry /= 58;
        }
        while (carry > 0) {
            digits.push_back(static_cast<uint8_t>(carry % 58));
            carry /= 58;
        }
    }
    std::string out(zeros, '1');
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) out.push_back(_alphabet[*it]);
    return out;
}

std::optional<std::vector<uint8_t>> decode(std::string_view text) {
    size_t ones = 0;
    while (ones < text.size() && text[ones] == '1') ++ones;
    // Bytes, least significant first.
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size());
    for (size_t i = ones; i < text.size(); ++i) {
        // Unsigned, so that a byte above 127 fails the range check instead of becoming a negative
        // index.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= _digits.size() || _digits[c] < 0) return std::nullopt;
        unsigned carry = static_cast<unsigned>(_digits[c]);
        // The reverse of encode: "5R" starts as {4}, then 4 * 58 + 24 = 256 leaves byte 0 and
        // carries 1, giving 01 00.
        for (uint8_t& byte : bytes) {
            carry += static_cast<unsigned>(byte) * 58;
            byte = static_cast<uint8_t>(carry & 0xff);
            carry >>= 8;
        }
        while (carry > 0) {
            bytes.push_back(static_cast<uint8_t>(carry & 0xff));
            carry >>= 8;
        }
    }
    std::vector<uint8_t> out(ones, 0);
    out.insert(out.end(), bytes.rbegin(), bytes.rend());
    return out;
}

} // namespace zuvo::platform::keys::base58
