#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// Base58 with the Bitcoin alphabet; each leading zero byte is a leading '1'.
namespace zuvo::platform::keys::base58 {

std::string encode(std::span<const uint8_t> bytes);

/// The bytes of a Base58 text; none when it holds a character outside the alphabet.
std::optional<std::vector<uint8_t>> decode(std::string_view text);

} // namespace zuvo::platform::keys::base58
