#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

/// SS58 addresses: encoded with prefix 42, decoded with any prefix (0 to 16383).
namespace zuvo::platform::keys::ss58 {

inline constexpr uint16_t kZuvoPrefix = 42;

struct Decoded {
    uint16_t prefix = 0;
    std::array<uint8_t, 32> publicKey{};
};

/// The SS58 text of a 32-byte public key (one-byte prefixes below 64, two-byte up to 16383).
std::string encode(std::span<const uint8_t, 32> publicKey, uint16_t prefix = kZuvoPrefix);

/// Decodes any prefix, always checking the checksum and a 32-byte payload; a malformed text is
/// a FormatError saying what is wrong.
Decoded decode(std::string_view address);

} // namespace zuvo::platform::keys::ss58
