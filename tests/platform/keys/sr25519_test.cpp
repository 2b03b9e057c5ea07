#include "platform/hex/hex.h"
#include "platform/keys/sr25519.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zuvo::platform;
namespace sr25519 = zuvo::platform::keys::sr25519;

namespace {

template <size_t N>
std::array<uint8_t, N> _fixed(std::string_view text) {
    const auto bytes = hex::decode(std::string(text));
    std::array<uint8_t, N> out{};
    std::copy_n(bytes.begin(), std::min(N, bytes.size()), out.begin());
    return out;
}

std::array<uint8_t, 32> _countingBytes() {
    std::array<uint8_t, 32> out{};
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(i);
    return out;
}

} // namespace

// Expected halves worked out apart from the wallet: SHA-512 of the mini-secret, the low half
// clamped and shifted right by three bits as one little-endian number, the high half as it is.
TEST(Sr25519, ExpandsAMiniSecretIntoItsClampedScalarAndItsNonceSeed) {
    struct Case {
        std::array<uint8_t, 32> miniSecret;
        const char* key;
        const char* nonce;
    };
    const Case cases[] = {
        {_fixed<32>("0xfcf8af59ac62339d94128a8030b09a621ab57ac922c4cbeaec57fd19f8fe447b"),
         "0x70e2203b8c8a756e882b3acf0dc7f05778d7d1ead93280da6b7a638dc254980a",
         "0x95d50586dd4aa363ead4e2b4128aca278ad175b296c9bb6de0ac2117b241a4af"},
        {_countingBytes(), "0x87d29d94134be13d30adc66e053ca9aab38d02c8db5bc23cb4249ef0e3dff10d",
         "0xa9d71862a3e5746b571be3d187b0041046f52ebd850c7cbd5fde8ee38473b649"},
        // The top bit of the low half is set here and must be cleared.
        {_fixed<32>("0xfefefefefefefefefefefefefefefefefefefefefefefefefefefefefefefe01"),
         "0x8d4b952d49dacf162ef29a72e498a880b7e4c1423a00dfcc2195c9c3da786409",
         "0x69fe8ea44e9bee3a3f1b45f15de2c00e439f1bf1e204b02e956a6699d23bb343"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto expanded = sr25519::expandMiniSecret(c.miniSecret);
        EXPECT_EQ(hex::encode(expanded.key), c.key);
        EXPECT_EQ(hex::encode(expanded.nonce), c.nonce);
    }
}

// With the witness random fixed a signature is a function of its inputs; the nonce seed, the
// message and the witness random each move R, and every such signature verifies.
TEST(Sr25519, TheSignaturesNonceDrawsOnTheNonceSeedTheMessageAndTheWitnessRandom) {
    const auto secret = sr25519::expandMiniSecret(_countingBytes());
    const auto publicKey = sr25519::publicKeyOf(secret.key);
    const std::vector<uint8_t> message = {1, 2, 3};
    const std::array<uint8_t, 32> random{7};

    const auto base = sr25519::sign(secret, publicKey, message, random);
    EXPECT_EQ(sr25519::sign(secret, publicKey, message, random), base);
    EXPECT_TRUE(sr25519::verify(publicKey, message, base));

    auto otherNonce = secret;
    otherNonce.nonce[31] ^= 1;
    const std::vector<uint8_t> otherMessage = {1, 2, 4};
    const std::array<uint8_t, 32> otherRandom{8};
    struct Case {
        const char* change;
        std::array<uint8_t, 64> signature;
        const std::vector<uint8_t>& message;
    };
    const Case cases[] = {
        {"nonce seed", sr25519::sign(otherNonce, publicKey, message, random), message},
        {"message", sr25519::sign(secret, publicKey, otherMessage, random), otherMessage},
        {"witness random", sr25519::sign(secret, publicKey, message, otherRandom), message},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        EXPECT_FALSE(std::equal(base.begin(), base.begin() + 32, c.signature.begin()));
        EXPECT_TRUE(sr25519::verify(publicKey, c.message, c.signature));
    }
}

// With the identity or an undecodable public key k·A has no value of its own; a signature built
// around that must still fail: s = l is not canonical, and an undecodable key is refused before R
// is compared with s·B.
TEST(Sr25519, SignaturesAgainstDegenerateKeysAreRefused) {
    const std::array<uint8_t, 32> groupOrder = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                                0xa2, 0xde, 0xf9, 0xde, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};
    const std::array<uint8_t, 32> one{1};
    const auto basePoint = sr25519::publicKeyOf(one);
    auto signatureOf = [](const std::array<uint8_t, 32>& r, const std::array<uint8_t, 32>& s) {
        std::array<uint8_t, 64> out{};
        std::copy(r.begin(), r.end(), out.begin());
        std::copy(s.begin(), s.end(), out.begin() + 32);
        out[63] |= 0x80;
        return out;
    };
    std::array<uint8_t, 32> undecodable{};
    undecodable.fill(0xff);
    struct Case {
        const char* name;
        std::array<uint8_t, 32> publicKey;
        std::array<uint8_t, 64> signature;
    };
    const Case cases[] = {
        {"identity key, R identity, s = l", std::array<uint8_t, 32>{}, signatureOf({}, groupOrder)},
        {"undecodable key, R = B, s = 1", undecodable, signatureOf(basePoint, one)},
    };
    const std::vector<uint8_t> message = {1, 2, 3};
    for (const auto& c : cases) {
        EXPECT_FALSE(sr25519::verify(c.publicKey, message, c.signature)) << c.name;
    }
}
