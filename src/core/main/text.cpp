/*
 * Trims white space from both ends of UTF-8 text, one code point at a time. A byte sequence that
 * does not decode counts as text, so trimming stops there and keeps it.
 */
#include "core/main/text.h"

#include <QChar>

#include <optional>

namespace zuvo::core {

namespace {

struct _CodePoint {
    char32_t value;
    size_t length;
};

/// The well-formed code point that starts at `at`, or none.
std::optional<_CodePoint> _decodeAt(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    char32_t value = 0;
    if (lead < 0x80) return _CodePoint{lead, 1};
    if ((lead & 0xE0) == 0xC0) { length = 2; value = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { length = 3; value = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { length = 4; value = lead & 0x07; }
    else return std::nullopt;
    if (at + length > text.size()) return std::nullopt;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
        // Each continuation byte adds six bits: E2 80 83 starts with 2, becomes 0x80, then 0x2003,
        // an em space.
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    return _CodePoint{value, length};
}

bool _isSpaceAt(std::string_view text, size_t at, size_t& length) {
    const auto point = _decodeAt(text, at);
    if (!point) return false;
    length = point->length;
    // The byte order mark is added by hand, since QChar::isSpace does not count it.
    return QChar::isSpace(point->value) || point->value == U'\uFEFF';
}

} // namespace

std::string trimmed(std::string_view text) {
    size_t begin = 0;
    size_t length = 0;
    while (begin < text.size() && _isSpaceAt(text, begin, length)) begin += length;
    size_t end = text.size();
    while (end > begin) {
        size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        // The code point must end exactly at `end`: for a space followed by a stray 0x80, start +
        // 1 falls short, so both bytes stay.
        if (!_isSpaceAt(text, start, length) || start + length != end) break;
        end = start;
    }
    return std::string(text.substr(begin, end - begin));
}

} // namespace zuvo::core
