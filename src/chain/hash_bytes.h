#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace zuvo::chain {

/// Hex text from the node to bytes: one leading "0x" is removed and the rest must be an even
/// number of hex digits, otherwise a FormatError carrying the text. It computes no hash.
std::vector<uint8_t> hashBytes(std::string_view text);

} // namespace zuvo::chain
