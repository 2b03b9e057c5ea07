/*
 * Wraps OpenSSL, libsodium and xxHash in functions that take byte views and return owned buffers.
 * Blake2b and the random source call ensureSodium first, so callers need no set-up of their own.
 * Both AES-GCM directions check key and nonce before making a context. Wrong arguments are
 * reported as ArgumentError, and failing PBKDF2 or AES-GCM calls as GeneralError.
 */
#include "platform/crypto/crypto.h"

#include "platform/errors/errors.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>
#include <sodium.h>
#include <xxhash.h>

#include <memory>

namespace zuvo::platform::crypto {

using errors::ArgumentError;
using errors::GeneralError;
using errors::StateError;

// sodium_init gives 0 on success, 1 when already initialised and -1 on failure, hence the test for
// >= 0. The static runs it once even when threads arrive together, and it remembers a failure, so
// later calls throw as well.
void ensureSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw StateError("libsodium could not be initialised");
}

namespace {

// Frees the context on every way out, including the throws between OpenSSL steps.
struct _CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using _CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, _CipherCtxDeleter>;

// OpenSSL gets the key as a bare pointer and reads 32 bytes from it, so a shorter view would be
// read past its end.
void _checkGcmInputs(ByteView key, ByteView nonce) {
    if (key.size() != 32) throw ArgumentError("AES-256-GCM needs a 32-byte key");
    if (nonce.size() != kGcmNonceLength) throw ArgumentError("AES-256-GCM needs a 12-byte nonce");
}

// Shifting makes the byte order independent of the host: 0x0102 is written as 02 01 and six zero
// bytes.
void _writeLe64(uint64_t v, uint8_t* out) {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

/// Blake2b with the digest length of `out`.
void _blake2bInto(std::span<uint8_t> out, ByteView data) {
    ensureSodium();
    crypto_generichash(out.data(), out.size(), data.data(), data.size(), nullptr, 0);
}

} // namespace

std::array<uint8_t, 32> sha256(ByteView data) {
    std::array<uint8_t, 32> out{};
    SHA256(data.data(), data.size(), out.data());
    return out;
}

std::array<uint8_t, 64> sha512(ByteView data) {
    std::array<uint8_t, 64> out{};
    SHA512(data.data(), data.size(), out.data());
    return out;
}

std::array<uint8_t, 32> hmacSha256(ByteView key, ByteView data) {
    std::array<uint8_t, 32> out{};
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), data.data(), data.size(), out.data(), &length);
    return out;
}

namespace {
Bytes _pbkdf2(const EVP_MD* md, ByteView password, ByteView salt, uint32_t rounds, size_t length) {
    if (rounds == 0) throw ArgumentError("PBKDF2 needs at least one round");
    Bytes out(length);
    const int ok = PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()), static_cast<int>(password.size()),
                                     salt.data(), static_cast<int>(salt.size()), static_cast<int>(rounds), md,
                                     static_cast<int>(length), out.data());
    if (ok != 1) throw GeneralError("PBKDF2 failed");
    return out;
}
} // namespace

Bytes pbkdf2HmacSha256(ByteView password, ByteView salt, uint32_t rounds, size_t length) {
    return _pbkdf2(EVP_sha256(), password, salt, rounds, length);
}

Bytes pbkdf2HmacSha512(ByteView password, ByteView salt, uint32_t rounds, size_t length) {
    return _pbkdf2(EVP_sha512(), password, salt, rounds, length);
}

Bytes blake2b(ByteView data, size_t digestLength) {
    // Only this form needs the check; the fixed-size ones ask for 16, 32 or 64 bytes, all within
    // the range.
    if (digestLength < crypto_generichash_BYTES_MIN || digestLength > crypto_generichash_BYTES_MAX) {
        throw ArgumentError("Blake2b digest length must be 16 to 64 bytes");
    }
    Bytes out(digestLength);
    _blake2bInto(out, data);
    return out;
}

std::array<uint8_t, 16> blake2b128(ByteView data) {
    std::array<uint8_t, 16> out{};
    _blake2bInto(out, data);
    return out;
}

std::array<uint8_t, 32> blake2b256(ByteView data) {
    std::array<uint8_t, 32> out{};
    _blake2bInto(out, data);
    return out;
}

std::array<uint8_t, 64> blake2b512(ByteView data) {
    std::array<uint8_t, 64> out{};
    _blake2bInto(out, data);
    return out;
}

std::array<uint8_t, 8> twox64(ByteView data) {
    std::array<uint8_t, 8> out{};
    _writeLe64(XXH64(data.data(), data.size(), 0), out.data());
    return out;
}

// Seed 0 fills the first eight bytes and seed 1 the last eight, so the first half equals twox64 of
// the same data.
std::array<uint8_t, 16> twox128(ByteView data) {
    std::array<uint8_t, 16> out{};
    _writeLe64(XXH64(data.data(), data.size(), 0), out.data());
    _writeLe64(XXH64(data.data(), data.size(), 1), out.data() + 8);
    return out;
}

// The nonce is not part of the output, so the caller must keep it for decryption. It must not be
// used twice with one key, which would break both the secrecy and the authentication of GCM.
Bytes aes256GcmEncrypt(ByteView key, ByteView nonce, ByteView plaintext) {
    _checkGcmInputs(key, nonce);
    _CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw GeneralError("AES-GCM context could not be made");
    Bytes out(plaintext.size() + kGcmTagLength);
    int length = 0;
    // The order matters: the cipher is chosen first, then the nonce length is set, and only then
    // are key and nonce loaded, because that length decides how much of the nonce is read.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce.data()) != 1 ||
        EVP_EncryptUpdate(ctx.get(), out.data(), &length, plaintext.data(), static_cast<int>(plaintext.size())) != 1) {
        throw GeneralError("AES-GCM encryption failed");
    }
    int finalLength = 0;
    // GCM does not pad, so the ciphertext is as long as the plaintext and the final step adds no
    // bytes. A 20-byte plaintext gives 36 bytes, with the tag at offset 20.
    if (EVP_EncryptFinal_ex(ctx.get(), out.data() + length, &finalLength) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kGcmTagLength),
                            out.data() + plaintext.size()) != 1) {
        throw GeneralError("AES-GCM encryption failed");
    }
    return out;
}

Bytes aes256GcmDecrypt(ByteView key, ByteView nonce, ByteView ciphertextAndTag) {
    _checkGcmInputs(key, nonce);
    if (ciphertextAndTag.size() < kGcmTagLength) throw GeneralError("AES-GCM input is shorter than its tag");
    // The check above keeps this from wrapping below zero. A 36-byte input splits into 20 and 16;
    // one of exactly 16 bytes is an empty plaintext with its tag.
    const size_t cipherLength = ciphertextAndTag.size() - kGcmTagLength;
    _CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw GeneralError("AES-GCM context could not be made");
    Bytes out(cipherLength);
    int length = 0;
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce.data()) != 1 ||
        EVP_DecryptUpdate(ctx.get(), out.data(), &length, ciphertextAndTag.data(), static_cast<int>(cipherLength)) != 1) {
        wipe(out);
        throw GeneralError("AES-GCM decryption failed");
    }
    Bytes tag(ciphertextAndTag.begin() + static_cast<std::ptrdiff_t>(cipherLength), ciphertextAndTag.end());
    int finalLength = 0;
    // The tag must be set before the final step, which compares it. Until that succeeds the
    // decrypted bytes are unverified, so on failure they are wiped and not returned.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kGcmTagLength), tag.data()) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), out.data() + length, &finalLength) != 1) {
        wipe(out);
        throw GeneralError("AES-GCM authentication failed");
    }
    return out;
}

void fillRandom(std::span<uint8_t> out) {
    ensureSodium();
    randombytes_buf(out.data(), out.size());
}

Bytes randomBytes(size_t count) {
    Bytes out(count);
    fillRandom(out);
    return out;
}

void wipe(std::span<uint8_t> data) {
    if (!data.empty()) sodium_memzero(data.data(), data.size());
}

// A length mismatch returns at once, so the lengths are not hidden. With equal lengths the time
// does not show where the bytes differ.
bool constantTimeEqual(ByteView a, ByteView b) {
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace zuvo::platform::crypto
