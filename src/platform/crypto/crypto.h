#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

/// Hashes, MACs, key derivation, AES-GCM and the secure random source.
namespace zuvo::platform::crypto {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

/// A view of text as bytes (UTF-8 as stored).
inline ByteView bytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

/// Initialises libsodium once for the whole program; a StateError when it cannot be.
void ensureSodium();

std::array<uint8_t, 32> sha256(ByteView data);
std::array<uint8_t, 64> sha512(ByteView data);
std::array<uint8_t, 32> hmacSha256(ByteView key, ByteView data);
Bytes pbkdf2HmacSha256(ByteView password, ByteView salt, uint32_t rounds, size_t length);
Bytes pbkdf2HmacSha512(ByteView password, ByteView salt, uint32_t rounds, size_t length);

/// Blake2b with a native digest length of 16 to 64 bytes (not a truncation).
Bytes blake2b(ByteView data, size_t digestLength);
std::array<uint8_t, 16> blake2b128(ByteView data);
std::array<uint8_t, 32> blake2b256(ByteView data);
std::array<uint8_t, 64> blake2b512(ByteView data);

/// XXH64 with seed 0, written little-endian.
std::array<uint8_t, 8> twox64(ByteView data);
/// XXH64 with seeds 0 and 1, each written little-endian.
std::array<uint8_t, 16> twox128(ByteView data);

inline constexpr size_t kGcmNonceLength = 12;
inline constexpr size_t kGcmTagLength = 16;

/// AES-256-GCM with no associated data: the ciphertext followed by the 16-byte tag.
Bytes aes256GcmEncrypt(ByteView key, ByteView nonce, ByteView plaintext);
/// Decrypts ciphertext ‖ tag; a wrong key, nonce or tag is a GeneralError.
Bytes aes256GcmDecrypt(ByteView key, ByteView nonce, ByteView ciphertextAndTag);

/// Bytes from the operating system's secure random source.
Bytes randomBytes(size_t count);
void fillRandom(std::span<uint8_t> out);

/// Overwrites memory in a way the compiler keeps.
void wipe(std::span<uint8_t> data);

/// Constant-time equality of two byte runs (false when the lengths differ).
bool constantTimeEqual(ByteView a, ByteView b);

} // namespace zuvo::platform::crypto
