/*
 * Checks which texts validatedPublicAccountAddress accepts as an account address and what it gives
 * back for them. A helper wraps any payload in a valid SS58 text, so that a key of the wrong
 * length can be tried without a checksum error hiding the reason. One table then pairs each input
 * with the address freed of outer white space, or with no value.
 */
#include "core/account_qr_dialog/address_check.h"

#include "platform/crypto/crypto.h"
#include "platform/keys/base58.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zuvo::core {
namespace {

// An SS58 text of any payload, with a correct checksum (to build the malformed-but-checksummed case).
std::string ss58Of(uint8_t prefix, const std::vector<uint8_t>& payload) {
    // The checksum is the first two bytes of BLAKE2b-512 over "SS58PRE", the prefix and the
    // payload. Writing the prefix as a single byte is the SS58 form for prefixes 0 to 63.
    std::vector<uint8_t> data{prefix};
    data.insert(data.end(), payload.begin(), payload.end());
    std::vector<uint8_t> pre{'S', 'S', '5', '8', 'P', 'R', 'E'};
    pre.insert(pre.end(), data.begin(), data.end());
    const auto hash = platform::crypto::blake2b512(pre);
    data.push_back(hash[0]);
    data.push_back(hash[1]);
    return platform::keys::base58::encode(data);
}

// Public test vector: one key under prefix 42 and prefix 0.
const std::string kZuvo = "5EFQkQMHHNi3m8b4eQFSmKTQ4P6VAAdxWWARaJoemYE2yVQZ";
const std::string kPolkadot = "13BhtjcM99yXCfbac3JSuUHYv168rUC6aztujbo1KdFZ9vsV";

TEST(AddressCheckTest, AcceptsOnlyTrimmedSingleWordSs58TextsWithA32ByteKey) {
    std::string wrongChecksum = kZuvo;
    // Swaps the last character for another of the Base58 alphabet, so that the checksum is what
    // fails.
    wrongChecksum.back() = wrongChecksum.back() == 'Z' ? 'Y' : 'Z';
    const std::string longKey = ss58Of(42, std::vector<uint8_t>(33, 7));
    // 1 prefix byte, 32 key bytes and 2 checksum bytes make 35 bytes, or 48 characters here.
    ASSERT_EQ(ss58Of(42, std::vector<uint8_t>(32, 7)).size(), 48u) << "the helper makes real addresses";

    struct Case {
        std::optional<std::string> input;
        std::optional<std::string> expected;
        const char* what;
    };
    const std::vector<Case> cases{
        {kZuvo, kZuvo, "a ZUVO address"},
        {"  " + kZuvo + "\n", kZuvo, "surrounding white space is trimmed"},
        {kPolkadot, kPolkadot, "another network's prefix with a 32-byte key"},
        {std::nullopt, std::nullopt, "none"},
        {"", std::nullopt, "empty"},
        {"   \t", std::nullopt, "only white space"},
        {kZuvo.substr(0, 20) + " " + kZuvo.substr(20), std::nullopt, "an inner space"},
        {kZuvo.substr(0, 20) + "\t" + kZuvo.substr(20), std::nullopt, "an inner tab"},
        {wrongChecksum, std::nullopt, "a wrong checksum"},
        {longKey, std::nullopt, "a 33-byte key"},
        {"0x60a2935b6a40c8c1a2e2fd53056956a296f55c1120c22a91cfde3c29ed1d4504", std::nullopt, "hex, not SS58"},
        {kZuvo + "0", std::nullopt, "a character outside the alphabet"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(validatedPublicAccountAddress(c.input), c.expected) << c.what;
    }
}

} // namespace
} // namespace zuvo::core
