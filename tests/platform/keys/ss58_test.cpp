/*
 * Tests SS58 addresses and the Base58 coding beneath them. Valid addresses are encoded and decoded
 * again at the edges of the prefix ranges. Malformed ones are made either by editing a good
 * address or by building a body with a correct checksum, so that decoding gets past the checksum
 * to the check under test. Each must throw a FormatError that gives its reason.
 */
#include "platform/crypto/crypto.h"
#include "platform/errors/errors.h"
#include "platform/keys/base58.h"
#include "platform/keys/ss58.h"

#include <gtest/gtest.h>

using namespace zuvo::platform;
using namespace zuvo::platform::keys;

namespace {

std::array<uint8_t, 32> _key() {
    std::array<uint8_t, 32> key{};
    // The largest value is 31 * 7 + 1 = 218, so nothing wraps and all 32 bytes differ; a swapped
    // or dropped byte would show.
    for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(i * 7 + 1);
    return key;
}

/// Base58 of prefix ‖ payload ‖ a correct checksum, for payloads of any length.
std::string _withChecksum(std::vector<uint8_t> body) {
    // This tag goes into the hash but not into the address, so body is kept apart from input.
    std::vector<uint8_t> input{'S', 'S', '5', '8', 'P', 'R', 'E'};
    input.insert(input.end(), body.begin(), body.end());
    const auto hash = crypto::blake2b512(input);
    // Only the first two bytes of the 64-byte hash serve as the checksum, and they must follow the
    // payload in this order.
    body.push_back(hash[0]);
    body.push_back(hash[1]);
    return base58::encode(body);
}

} // namespace

TEST(Ss58, PrefixBoundariesRoundTrip) {
    // 63 is the last prefix that fits in one byte, 64 the first that takes two, and 16383 the
    // largest that 14 bits can hold.
    for (uint16_t prefix : {0, 1, 42, 63, 64, 65, 127, 128, 4095, 16383}) {
        const std::string address = ss58::encode(_key(), prefix);
        const auto decoded = ss58::decode(address);
        EXPECT_EQ(decoded.prefix, prefix) << address;
        EXPECT_EQ(decoded.publicKey, _key()) << address;
    }
    EXPECT_EQ(ss58::encode(_key()), ss58::encode(_key(), 42));
    EXPECT_THROW(ss58::encode(_key(), 16384), errors::ArgumentError);
}

TEST(Ss58, MalformedAddresses) {
    std::string address = ss58::encode(_key());
    std::string wrongChecksum = address;
    // Picks a letter that differs from the present one and is still in the Base58 alphabet, so
    // that the checksum is what fails.
    wrongChecksum.back() = wrongChecksum.back() == 'a' ? 'b' : 'a';
    std::vector<uint8_t> longBody{42};
    longBody.insert(longBody.end(), 33, 5);
    std::vector<uint8_t> shortBody{42};
    shortBody.insert(shortBody.end(), 31, 5);
    std::vector<uint8_t> highPrefix{0x80};
    highPrefix.insert(highPrefix.end(), 33, 5);
    // The low six bits of the first byte are 0 and the top two bits of the second are 01, which
    // together read as prefix 1.
    std::vector<uint8_t> twoByteSmallPrefix{0x40, 0x40};  // prefix 1 written in the two-byte form
    twoByteSmallPrefix.insert(twoByteSmallPrefix.end(), 32, 5);

    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"", "empty text"},
        {address.substr(0, 10) + "0" + address.substr(11), "not Base58"},
        {address.substr(0, 10) + "l" + address.substr(11), "not Base58"},
        {address.substr(0, 10) + " " + address.substr(11), "not Base58"},
        {wrongChecksum, "checksum mismatch"},
        {address.substr(1), ""},
        {address + address, "wrong length"},
        {_withChecksum(longBody), "the payload is not a 32-byte public key"},
        {_withChecksum(shortBody), "the payload is not a 32-byte public key"},
        {_withChecksum(highPrefix), "unsupported prefix byte"},
        {_withChecksum(twoByteSmallPrefix), "two-byte form of a one-byte prefix"},
        {base58::encode(std::vector<uint8_t>{0x45}), "wrong length"},  // the first of two prefix bytes alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ss58::decode(c.text);
            ADD_FAILURE() << "decoded a malformed address";
        } catch (const errors::FormatError& e) {
            // Searching backwards from position 0 can match only at the start, so this tests how
            // the text begins.
            EXPECT_EQ(e.text().rfind("FormatException: Invalid SS58 address: ", 0), 0u) << e.text();
            EXPECT_NE(e.text().find(c.reason), std::string::npos) << e.text();
        }
    }
}

TEST(Base58, LeadingZerosAndKnownText) {
    EXPECT_EQ(base58::encode(std::vector<uint8_t>{}), "");
    // Each leading zero byte becomes a "1", the Base58 digit for zero, and the value 1 becomes
    // "2". Without this rule the zeros would be lost in the number.
    EXPECT_EQ(base58::encode(std::vector<uint8_t>{0, 0, 1}), "112");
    EXPECT_EQ(base58::encode(crypto::bytesOf("Hello World!")), "2NEpo7TZRRrLZSi2U");
    EXPECT_EQ(base58::decode("112"), (std::vector<uint8_t>{0, 0, 1}));
    EXPECT_EQ(base58::decode("2NEpo7TZRRrLZSi2U"),
              std::vector<uint8_t>(crypto::bytesOf("Hello World!").begin(), crypto::bytesOf("Hello World!").end()));
    // The alphabet leaves out "I". Bad text yields an empty optional here, whereas ss58::decode
    // throws.
    EXPECT_FALSE(base58::decode("I").has_value());
    // These bytes are negative where char is signed, so the digit lookup has to refuse them and
    // not use them as an index.
    EXPECT_FALSE(base58::decode("\xc3\xa9").has_value());
}
