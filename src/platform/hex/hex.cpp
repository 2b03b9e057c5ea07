/*
 * Converts bytes to lower-case hex and back, and brings hash texts to one comparable form.
 * Decoding is strict and throws on an odd length or a character outside hex. normalizeHash does
 * not check digits, so sameHash compares text and accepts any input.
 */
#include "platform/hex/hex.h"

#include "platform/errors/errors.h"

#include <array>
#include <cctype>

namespace zuvo::platform::hex {
namespace {

constexpr char kDigits[] = "0123456789abcdef";

int _nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::string encodeBare(std::span<const uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0x0f]);
    }
    return out;
}

std::string encode(std::span<const uint8_t> bytes) {
    return "0x" + encodeBare(bytes);
}

std::vector<uint8_t> decode(std::string_view text) {
    std::string_view digits = text;
    if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.remove_prefix(2);
    }
    // The prefix is not counted: "0x123" has three digits and fails, while "0x" alone gives an
    // empty result.
    if (digits.size() % 2 != 0) {
        throw errors::FormatError("Invalid hex text (odd length): " + std::string(text));
    }
    // Written in place through a table: the text can be a whole runtime's metadata.
    static const auto nibbles = [] {
        std::array<int8_t, 256> table{};
        for (int c = 0; c < 256; ++c) table[static_cast<size_t>(c)] = static_cast<int8_t>(_nibble(static_cast<char>(c)));
        return table;
    }();
    std::vector<uint8_t> out(digits.size() / 2);
    // Read as unsigned because a plain char can be negative and would index before the table.
    const auto* in = reinterpret_cast<const unsigned char*>(digits.data());
    int bad = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const int hi = nibbles[in[2 * i]];
        const int lo = nibbles[in[2 * i + 1]];
        // A non-hex character maps to -1, whose sign bit survives every OR, so one test after the
        // loop replaces a branch per digit. For "1f", hi is 1 and lo is 15, giving 0x1f.
        bad |= hi | lo;
        out[i] = static_cast<uint8_t>((static_cast<unsigned>(hi) << 4) | static_cast<unsigned>(lo));
    }
    if (bad < 0) throw errors::FormatError("Invalid hex text: " + std::string(text));
    return out;
}

std::string normalizeHash(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    std::string out;
    out.reserve(end - begin);
    for (size_t i = begin; i < end; ++i) {
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(text[i]))));
    }
    // Runs after lower-casing so that "0X" matches too: " 0XAB " becomes "ab".
    if (out.rfind("0x", 0) == 0) out.erase(0, 2);
    return out;
}

bool sameHash(std::string_view a, std::string_view b) {
    return normalizeHash(a) == normalizeHash(b);
}

} // namespace zuvo::platform::hex
