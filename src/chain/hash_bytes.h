#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zuvo::chain {

/// Hex text from the node to bytes: one leading "0x" is removed and the rest must be an even
/// number of hex digits, otherwise a FormatError carrying the text. It computes no hash.
std::vector<uint8_t> hashBytes(std::string_view text);

/// SHA-256 of `bytes` as 64 lower-case hex digits without a prefix: the form the runtime guard,
/// the probe and the signer compare metadata and runtime code digests in.
std::string sha256Hex(std::span<const uint8_t> bytes);

} // namespace zuvo::chain
