/*
 * Accepts or refuses bytes as UTF-8 with one forward scan. The scan walks the text a sequence at a
 * time and gives the offset of the first bad one. The yes-or-no test and the throwing conversion
 * both rest on it, so they agree on what is well formed.
 */
#include "platform/json/utf8.h"

#include "platform/errors/errors.h"

#include <optional>

namespace zuvo::platform::json {

namespace {

/// The offset of the first malformed sequence, or none.
std::optional<size_t> _firstMalformed(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    size_t at = 0;
    while (at < text.size()) {
        const unsigned char lead = byte(at);
        if (lead < 0x80) {
            ++at;
            continue;
        }
        size_t length = 0;
        // The range the second byte must fall in rules out overlong forms, surrogates and
        // code points above U+10FFFF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // Three-byte forms start at U+0800, which is E0 A0 80, so a smaller second byte would
            // be overlong. ED A0 80 would be the surrogate U+D800.
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return at;
        }
        // A sequence cut off by the end is malformed at its lead byte. This test must precede the
        // reads of the bytes that follow.
        if (at + length > text.size()) return at;
        if (byte(at + 1) < low || byte(at + 1) > high) return at;
        for (size_t i = 2; i < length; ++i) {
            if ((byte(at + i) & 0xC0) != 0x80) return at;
        }
        at += length;
    }
    return std::nullopt;
}

} // namespace

bool isStrictUtf8(std::string_view bytes) { return !_firstMalformed(bytes).has_value(); }

std::string strictUtf8(std::span<const uint8_t> bytes) {
    std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (const auto at = _firstMalformed(text)) {
        throw errors::FormatError("Invalid UTF-8 byte sequence at offset " + std::to_string(*at));
    }
    return text;
}

} // namespace zuvo::platform::json
