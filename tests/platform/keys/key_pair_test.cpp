/*
 * Exercises an account key pair from phrase to signature: deriving it, signing, verifying, moving
 * it and reading its address. The tests start from one fixed phrase, so they share the same key,
 * and messages come from a deterministic byte pattern. Most checks damage one input of a good
 * signature and expect verification to return false. The rest cover random nonces, an error text
 * that keeps the phrase out, and which object holds the key after a move.
 */
#include "platform/errors/errors.h"
#include "platform/hex/hex.h"
#include "platform/keys/account_key_pair.h"
#include "platform/keys/bip39.h"
#include "platform/keys/ss58.h"

#include <gtest/gtest.h>

using namespace zuvo::platform;
using namespace zuvo::platform::keys;

namespace {

const std::string _phrase = "feed message abandon panda culture alarm wheat casual quick cereal dragon into";

/// The group order l, little-endian.
const std::array<uint8_t, 32> _groupOrder = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                             0xa2, 0xde, 0xf9, 0xde, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};

std::vector<uint8_t> _message(size_t size) {
    std::vector<uint8_t> message(size);
    // The cast keeps the low eight bits: index 8 gives 255 and index 9 gives 286, stored as 30.
    for (size_t i = 0; i < size; ++i) message[i] = static_cast<uint8_t>(i * 31 + 7);
    return message;
}

} // namespace

TEST(AccountKeyPair, OwnSignaturesVerifyAndAnyFlippedBitBreaksThem) {
    const auto pair = AccountKeyPair::fromPhrase(_phrase);
    for (size_t size : {0u, 256u, 300u}) {
        SCOPED_TRACE(size);
        const auto message = _message(size);
        const Signature signature = pair.sign(message);
        EXPECT_TRUE(AccountKeyPair::verify(pair.publicKey(), message, signature));

        // An empty message has no bit to flip, and size * 8 - 1 would wrap around to a huge index.
        if (size > 0) {
            for (size_t bit : {size_t{0}, size * 8 - 1}) {
                auto changed = message;
                // Bits count from the lowest bit of byte 0. For 256 bytes the last one is 2047,
                // which is mask 0x80 in byte 255.
                changed[bit / 8] ^= static_cast<uint8_t>(1 << (bit % 8));
                EXPECT_FALSE(AccountKeyPair::verify(pair.publicKey(), changed, signature)) << bit;
            }
        }
        for (size_t bit : {0u, 100u, 255u}) {
            auto key = pair.publicKey();
            key[bit / 8] ^= static_cast<uint8_t>(1 << (bit % 8));
            EXPECT_FALSE(AccountKeyPair::verify(key, message, signature)) << bit;
        }
        // Bits 0 to 255 are the R half and 256 to 511 the scalar half. Bit 511 is the marker in
        // the top bit of byte 63, so clearing it must also make the signature fail.
        for (size_t bit : {0u, 255u, 256u, 300u, 510u, 511u}) {
            auto changed = signature;
            changed[bit / 8] ^= static_cast<uint8_t>(1 << (bit % 8));
            EXPECT_FALSE(AccountKeyPair::verify(pair.publicKey(), message, changed)) << bit;
        }
    }
}

TEST(AccountKeyPair, SignaturesAreRandomised) {
    const auto pair = AccountKeyPair::fromPhrase(_phrase);
    const auto message = _message(32);
    const Signature a = pair.sign(message);
    const Signature b = pair.sign(message);
    // Signing mixes in fresh randomness, so tests must verify a signature instead of comparing it
    // with stored bytes.
    EXPECT_NE(a, b);
    EXPECT_TRUE(AccountKeyPair::verify(pair.publicKey(), message, a));
    EXPECT_TRUE(AccountKeyPair::verify(pair.publicKey(), message, b));
}

// s + l is the same scalar but not its canonical form; a signature carrying it must fail.
TEST(AccountKeyPair, NonCanonicalScalarIsRejected) {
    const auto pair = AccountKeyPair::fromPhrase(_phrase);
    const auto message = _message(10);
    Signature signature = pair.sign(message);
    // Takes the marker bit off first, so that the 32 bytes hold the bare scalar during the
    // addition.
    signature[63] &= 0x7f;
    unsigned carry = 0;
    // Adds byte by byte from the least significant end. A signature byte of 0x20 plus 0xed makes
    // 0x10d: 0x0d is stored and 1 carries into the next byte.
    for (size_t i = 0; i < 32; ++i) {
        carry += static_cast<unsigned>(signature[32 + i]) + _groupOrder[i];
        signature[32 + i] = static_cast<uint8_t>(carry);
        carry >>= 8;
    }
    ASSERT_EQ(carry, 0u);
    ASSERT_EQ(signature[63] & 0x80, 0);  // s + l still fits below the marker bit
    // Puts the marker back; without it the signature would be refused for the missing marker and
    // the scalar's range would go untested.
    signature[63] |= 0x80;
    EXPECT_FALSE(AccountKeyPair::verify(pair.publicKey(), message, signature));
}

TEST(AccountKeyPair, InvalidPhraseIsAnArgumentErrorWithoutThePhrase) {
    // Every word also occurs in _phrase and the count is twelve, so only the checksum can refuse
    // it.
    const std::string phrase = "feed message abandon panda culture alarm wheat casual quick cereal dragon dragon";
    try {
        (void)AccountKeyPair::fromPhrase(phrase);
        ADD_FAILURE() << "accepted an invalid phrase";
    } catch (const errors::ArgumentError& e) {
        EXPECT_EQ(e.text().find("dragon"), std::string::npos) << e.text();
        EXPECT_EQ(e.text().find("panda"), std::string::npos) << e.text();
    }
}

TEST(AccountKeyPair, AMovedPairKeepsSigningAndItsSourceHoldsNoKey) {
    auto first = AccountKeyPair::fromPhrase(_phrase);
    const PublicKey key = first.publicKey();
    AccountKeyPair second = std::move(first);
    EXPECT_EQ(second.publicKey(), key);
    EXPECT_EQ(first.publicKey(), PublicKey{});  // NOLINT(bugprone-use-after-move): the source is wiped
    // This pair already holds a different key, so the move assignment has to replace live
    // contents.
    auto third = AccountKeyPair::fromMiniSecret(std::array<uint8_t, 32>{1});
    third = std::move(second);
    EXPECT_EQ(third.publicKey(), key);
    EXPECT_EQ(second.publicKey(), PublicKey{});  // NOLINT(bugprone-use-after-move)
    // Assigns into a pair that was emptied by a move, which must become fully usable again.
    second = std::move(third);
    const auto message = _message(5);
    // Signing shows that the secret half moved along; comparing public keys alone would not.
    EXPECT_TRUE(AccountKeyPair::verify(key, message, second.sign(message)));
    EXPECT_EQ(ss58::decode(second.address()).publicKey, key);
}
