#pragma once

#include <array>
#include <cstdint>

namespace zuvo::platform::keys {

/// The Keccak-f[1600] permutation over a 200-byte state (lanes little-endian, x + 5y order).
void keccakF1600(std::array<uint8_t, 200>& state) noexcept;

} // namespace zuvo::platform::keys
