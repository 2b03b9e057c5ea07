/*
 * Checks hashes, key derivation, authenticated encryption, random bytes and byte comparison.
 * Digests are compared as hex text, with or without 0x according to the encoder. Encryption is
 * checked by a round trip, then with inputs that must throw GeneralError. The tests share no
 * state, so their order does not matter.
 */
#include "platform/crypto/crypto.h"
#include "platform/errors/errors.h"
#include "platform/hex/hex.h"

#include <gtest/gtest.h>

using namespace zuvo::platform;
using namespace zuvo::platform::crypto;

TEST(Crypto, KnownAnswers) {
    EXPECT_EQ(hex::encodeBare(sha256(bytesOf("abc"))),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 32 hex digits cover the first 16 of the digest's 64 bytes.
    EXPECT_EQ(hex::encodeBare(sha512(bytesOf("abc"))).substr(0, 32), "ddaf35a193617abacc417349ae204131");
    // RFC 4231, case 2.
    EXPECT_EQ(hex::encodeBare(hmacSha256(bytesOf("Jefe"), bytesOf("what do ya want for nothing?"))),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // One iteration and 32 bytes need a single HMAC-SHA256 block, so neither repeated rounds nor
    // the joining of blocks is exercised.
    EXPECT_EQ(hex::encodeBare(pbkdf2HmacSha256(bytesOf("password"), bytesOf("salt"), 1, 32)),
              "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    EXPECT_EQ(hex::encodeBare(pbkdf2HmacSha512(bytesOf("password"), bytesOf("salt"), 1, 64)).substr(0, 32),
              "867f70cf1ade02cff3752599a3a53dc4");
    EXPECT_EQ(hex::encode(twox128(bytesOf("System"))), "0x26aa394eea5630e07c48ae0c9558cef7");
    // These are the first 16 digits of the twox128 answer, whose first half is the 64-bit hash
    // with the same seed.
    EXPECT_EQ(hex::encode(twox64(bytesOf("System"))), "0x26aa394eea5630e0");
    EXPECT_EQ(hex::encode(blake2b128(bytesOf("System"))), "0x789f1c09383940a7773420432ffd084a");
    EXPECT_EQ(hex::encode(blake2b(bytesOf("System"), 32)),
              "0xf72e3d99d040a28fb747e589243f3ecb618430419f121d07f6aa40e7a30a894b");
}

TEST(Crypto, AesGcmRoundTripAndTamper) {
    const Bytes key(32, 0x11);
    const Bytes nonce(12, 0x22);
    const Bytes sealed = aes256GcmEncrypt(key, nonce, bytesOf("secret text"));
    EXPECT_EQ(sealed.size(), 11u + kGcmTagLength);
    const Bytes opened = aes256GcmDecrypt(key, nonce, sealed);
    EXPECT_EQ(std::string(opened.begin(), opened.end()), "secret text");
    // Changing a copy keeps `sealed` intact, so the wrong-key check below can fail only because of
    // the key.
    Bytes tampered = sealed;
    tampered[0] ^= 1;
    EXPECT_THROW(aes256GcmDecrypt(key, nonce, tampered), errors::GeneralError);
    EXPECT_THROW(aes256GcmDecrypt(Bytes(32, 0), nonce, sealed), errors::GeneralError);
    EXPECT_THROW(aes256GcmDecrypt(key, nonce, Bytes(5, 0)), errors::GeneralError);
}

TEST(Crypto, RandomAndConstantTimeEqual) {
    const Bytes a = randomBytes(32);
    const Bytes b = randomBytes(32);
    EXPECT_NE(a, b);
    EXPECT_TRUE(constantTimeEqual(a, a));
    EXPECT_FALSE(constantTimeEqual(a, b));
    // The 31 bytes present all match, so only the length can decide.
    EXPECT_FALSE(constantTimeEqual(a, Bytes(a.begin(), a.begin() + 31)));
    // Lengths differ either way round, an empty side included: never equal, never read past either.
    EXPECT_FALSE(constantTimeEqual(Bytes(a.begin(), a.begin() + 31), a));
    EXPECT_FALSE(constantTimeEqual(a, Bytes{}));
    EXPECT_FALSE(constantTimeEqual(Bytes{}, a));
    EXPECT_TRUE(constantTimeEqual(Bytes{}, Bytes{}));
}
