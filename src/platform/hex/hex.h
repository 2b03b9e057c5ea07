#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zuvo::platform::hex {

/// Lower-case hex with a leading "0x".
std::string encode(std::span<const uint8_t> bytes);
/// Lower-case hex without a prefix.
std::string encodeBare(std::span<const uint8_t> bytes);

/// Hex text to bytes; one leading "0x" (or "0X") is optional. An odd length or a non-hex
/// digit is a FormatError carrying the text.
std::vector<uint8_t> decode(std::string_view text);

/// The form hashes are compared in: trimmed, lower-cased, one leading "0x" removed.
std::string normalizeHash(std::string_view text);

/// Whether two hash texts name the same hash after normalizeHash.
bool sameHash(std::string_view a, std::string_view b);

} // namespace zuvo::platform::hex
