// Runs a key-and-hash vector file: the shared one by default, another one in the same format
// when ZUVO_KEY_VECTORS names it.
#include "platform/crypto/crypto.h"
#include "platform/hex/hex.h"
#include "platform/json/json.h"
#include "platform/keys/account_key_pair.h"
#include "platform/keys/bip39.h"
#include "platform/keys/ss58.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace zuvo::platform;
using namespace zuvo::platform::keys;

namespace {

// An empty variable counts as unset, so ZUVO_KEY_VECTORS= still runs the shared file.
std::filesystem::path _vectorPath() {
    if (const char* path = std::getenv("ZUVO_KEY_VECTORS"); path != nullptr && *path != '\0') return path;
    return zuvo::testing::sharedDir() / "vectors/keys-and-hashes.json";
}

// The file is read and parsed on the first call only, and later calls return a reference into the
// same static tree. If reading or parsing throws, the static stays uninitialised and the next call
// tries again, so each test that needs the rows reports the problem itself.
const json::Map& _vectors() {
    static const json::Value root = [] {
        const auto path = _vectorPath();
        const std::string text = zuvo::testing::readFileText(path);
        if (text.empty()) throw std::runtime_error("no vector file at " + path.string());
        return json::parse(text);
    }();
    return root.asMap();
}

// A group the file lacks gives a static empty list, so the returned reference stays valid and a
// loop over it runs zero times. Such a test passes without checking anything, which is why
// FileHasRows counts the rows.
const json::List& _rows(std::string_view group) {
    static const json::List none;
    const json::Value* rows = _vectors().find(group);
    return rows != nullptr ? rows->asList() : none;
}

std::string _text(const json::Value& row, std::string_view key) {
    return row.asMap().at(key).asString();
}

// Turns a hex member into the fixed-size array that the key functions take. The length check has
// to come before the copy: a longer value would be written past the end of the array, and a
// shorter one would leave zero bytes in its tail.
template <size_t N>
std::array<uint8_t, N> _fixed(const json::Value& row, std::string_view key) {
    const auto bytes = hex::decode(_text(row, key));
    if (bytes.size() != N) throw std::runtime_error(std::string(key) + " has the wrong length");
    std::array<uint8_t, N> out{};
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return out;
}

} // namespace

// A further vector file may hold only some of the groups; the shared file holds them all.
TEST(KeyVectors, FileHasRows) {
    // The paths are compared as written, so the shared file reached by another spelling is held to
    // the looser rule for further files.
    const bool sharedFile = _vectorPath() == zuvo::testing::sharedDir() / "vectors/keys-and-hashes.json";
    size_t total = 0;
    for (const char* group : {"bip39", "sr25519_verify", "ss58", "hashes"}) {
        total += _rows(group).size();
        if (sharedFile) {
            EXPECT_FALSE(_rows(group).empty()) << group;
        }
    }
    EXPECT_GT(total, 0u);
}

TEST(KeyVectors, Bip39EntropyPhraseMiniSecretPublicKeyAddress) {
    for (const auto& row : _rows("bip39")) {
        const std::string phrase = _text(row, "phrase");
        const auto entropy = hex::decode(_text(row, "entropy"));
        SCOPED_TRACE(_text(row, "entropy"));

        EXPECT_EQ(bip39::entropyToPhrase(entropy), phrase);
        EXPECT_TRUE(bip39::isValidPhrase(phrase));
        EXPECT_EQ(bip39::phraseToEntropy(phrase), entropy);
        EXPECT_EQ(hex::encode(miniSecretFromEntropy(entropy)), _text(row, "miniSecret"));

        const auto pair = AccountKeyPair::fromPhrase(phrase);
        EXPECT_EQ(hex::encode(pair.publicKey()), _text(row, "publicKey"));
        EXPECT_EQ(pair.address(), _text(row, "ss58_42"));
        // The same key pair is reached from the stored secret without the phrase, so a mismatch
        // here alone points at the step from mini secret to key.
        const auto fromSecret = AccountKeyPair::fromMiniSecret(_fixed<32>(row, "miniSecret"));
        EXPECT_EQ(fromSecret.publicKey(), pair.publicKey());
    }
}

TEST(KeyVectors, Sr25519Verification) {
    for (const auto& row : _rows("sr25519_verify")) {
        const auto message = hex::decode(_text(row, "message"));
        // A row with false expects the signature to be refused, so the vectors can test rejection
        // as well as acceptance.
        const bool expected = row.asMap().at("valid").asBool();
        SCOPED_TRACE(_text(row, "signature"));
        EXPECT_EQ(AccountKeyPair::verify(_fixed<32>(row, "publicKey"), message, _fixed<64>(row, "signature")),
                  expected);
    }
}

TEST(KeyVectors, Ss58BothWays) {
    for (const auto& row : _rows("ss58")) {
        const auto key = _fixed<32>(row, "publicKey");
        const auto prefix = static_cast<uint16_t>(row.asMap().at("prefix").asInt());
        const std::string address = _text(row, "address");
        SCOPED_TRACE(address);
        EXPECT_EQ(ss58::encode(key, prefix), address);
        const auto decoded = ss58::decode(address);
        EXPECT_EQ(decoded.prefix, prefix);
        EXPECT_EQ(decoded.publicKey, key);
    }
}

TEST(KeyVectors, Hashes) {
    for (const auto& row : _rows("hashes")) {
        const std::string input = _text(row, "input");
        // The input member is plain text and is hashed as its own bytes, whereas the message of a
        // signature row is hex and gets decoded first.
        const auto data = crypto::bytesOf(input);
        SCOPED_TRACE(input);
        EXPECT_EQ(hex::encode(crypto::twox128(data)), _text(row, "twox128"));
        EXPECT_EQ(hex::encode(crypto::twox64(data)), _text(row, "twox64"));
        EXPECT_EQ(hex::encode(crypto::blake2b128(data)), _text(row, "blake2_128"));
        EXPECT_EQ(hex::encode(crypto::blake2b256(data)), _text(row, "blake2_256"));
    }
}
