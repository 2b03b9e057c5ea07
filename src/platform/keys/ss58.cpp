/*
 * Converts 32-byte public keys to SS58 text and back. Both directions share one byte layout: one
 * or two prefix bytes, the key, then the first two bytes of a BLAKE2b-512 hash over a fixed tag,
 * the prefix and the key. encode builds that layout and writes it as Base58. decode undoes the
 * Base58, learns from the first byte where the key starts, and returns the key only once length
 * and checksum agree.
 */
#include "platform/keys/ss58.h"

#include "platform/crypto/crypto.h"
#include "platform/errors/errors.h"
#include "platform/keys/base58.h"

#include <algorithm>
#include <vector>

namespace zuvo::platform::keys::ss58 {

namespace {

constexpr uint16_t _maxPrefix = 16383;
constexpr size_t _checksumLength = 2;
// The longest text a two-byte prefix, a 32-byte key and the checksum can give is 50 characters.
constexpr size_t _maxTextLength = 64;

[[noreturn]] void _fail(const std::string& reason) {
    throw errors::FormatError("Invalid SS58 address: " + reason);
}

// Needs a prefix of at most 16383, which encode checks, so that the high byte fits the low six
// bits of the second byte. Prefix 42 gives the single byte 0x2a; prefix 255 gives 0x7f 0xc0. The
// 0x40 bit puts the first byte in 64 to 127, which is how decode recognises the two-byte form.
std::vector<uint8_t> _prefixBytes(uint16_t prefix) {
    if (prefix < 64) return {static_cast<uint8_t>(prefix)};
    const auto first = static_cast<uint8_t>(((prefix & 0x00fc) >> 2) | 0x40);
    const auto second = static_cast<uint8_t>((prefix >> 8) | ((prefix & 0x0003) << 6));
    return {first, second};
}

std::array<uint8_t, 64> _checksumHash(std::span<const uint8_t> body) {
    constexpr std::string_view tag = "SS58PRE";
    std::vector<uint8_t> input(tag.begin(), tag.end());
    input.insert(input.end(), body.begin(), body.end());
    return crypto::blake2b512(input);
}

} // namespace

std::string encode(std::span<const uint8_t, 32> publicKey, uint16_t prefix) {
    if (prefix > _maxPrefix) throw errors::ArgumentError("SS58 prefix above 16383");
    std::vector<uint8_t> body = _prefixBytes(prefix);
    body.insert(body.end(), publicKey.begin(), publicKey.end());
    const auto hash = _checksumHash(body);
    body.insert(body.end(), hash.begin(), hash.begin() + _checksumLength);
    return base58::encode(body);
}

Decoded decode(std::string_view address) {
    if (address.empty()) _fail("empty text");
    if (address.size() > _maxTextLength) _fail("wrong length");
    const auto data = base58::decode(address);
    if (!data) _fail("not Base58");
    if (data->empty()) _fail("wrong length");

    Decoded out;
    size_t prefixLength = 1;
    const uint8_t first = (*data)[0];
    if (first < 64) {
        out.prefix = first;
    } else if (first < 128) {
        if (data->size() < 2) _fail("wrong length");
        const uint8_t second = (*data)[1];
        // The cast drops the 0x40 marker, which the shift moves to bit 8: 0x7f 0xc0 gives 0xff
        // here and 0 for the upper part, so 255.
        const auto lower = static_cast<uint8_t>((first << 2) | (second >> 6));
        const auto upper = static_cast<uint8_t>(second & 0x3f);
        out.prefix = static_cast<uint16_t>(lower | (upper << 8));
        // Keeps one spelling per prefix: 42 could otherwise also arrive as 0x4a 0x80.
        if (out.prefix < 64) _fail("two-byte form of a one-byte prefix");
        prefixLength = 2;
    } else {
        _fail("unsupported prefix byte");
    }

    // Exactly 35 bytes with a one-byte prefix or 36 with two; the span, comparison and copy below
    // rely on it to stay in range.
    if (data->size() != prefixLength + out.publicKey.size() + _checksumLength) {
        _fail("the payload is not a 32-byte public key");
    }
    const std::span<const uint8_t> body(data->data(), prefixLength + out.publicKey.size());
    const auto hash = _checksumHash(body);
    if (!std::equal(hash.begin(), hash.begin() + _checksumLength, data->begin() + static_cast<ptrdiff_t>(body.size()))) {
        _fail("checksum mismatch");
    }
    std::copy_n(data->begin() + static_cast<ptrdiff_t>(prefixLength), out.publicKey.size(), out.publicKey.begin());
    return out;
}

} // namespace zuvo::platform::keys::ss58
