#include "chain/hash_bytes.h"

#include "platform/crypto/crypto.h"
#include "platform/hex/hex.h"

#include <string>

namespace zuvo::chain {

std::vector<uint8_t> hashBytes(std::string_view text) {
    // The hex decoder drops one leading "0x" or "0X" itself. Only the lower-case prefix is one
    // here; an upper-case one must reach the decoder as digits, and so fail.
    if (text.starts_with("0X")) return platform::hex::decode("0x" + std::string(text));
    return platform::hex::decode(text);
}

std::string sha256Hex(std::span<const uint8_t> bytes) {
    return platform::hex::encodeBare(platform::crypto::sha256(bytes));
}

} // namespace zuvo::chain
