#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zuvo::platform::json {

/// Whether the bytes are well-formed UTF-8: no stray or missing continuation bytes, no overlong
/// forms, no surrogates and nothing above U+10FFFF.
bool isStrictUtf8(std::string_view bytes);

/// The bytes as text when they are well-formed UTF-8; otherwise a FormatError naming the offset
/// of the first malformed sequence.
std::string strictUtf8(std::span<const uint8_t> bytes);

} // namespace zuvo::platform::json
