/*
 * Checks storage keys byte by byte: the 32-byte prefix made from pallet and entry name, and the
 * hashed map keys appended to it. A builder starts with the prefix, each key() call adds a hash
 * followed by the encoded key itself, and take() hands out the finished bytes. The order of the
 * key() calls is the order in the result.
 */
#include "platform/rpc/storage_key_builder.h"

#include "platform/errors/errors.h"
#include "platform/hex/hex.h"

#include <gtest/gtest.h>

namespace {
using namespace zuvo::platform;
using rpc::StorageHasher;
using rpc::StorageKeyBuilder;

// Each cast keeps only the low eight bits, so 0x01020304 gives 04 03 02 01.
std::vector<uint8_t> u32le(uint32_t v) {
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

TEST(StorageKeyBuilder, PrefixesOfWellKnownEntries) {
    struct Case {
        const char* pallet;
        const char* entry;
        const char* prefix;
    };
    // The first 16 bytes depend on the pallet alone, which is why the three System rows begin
    // alike; the last 16 come from the entry name.
    const Case cases[] = {
        {"System", "Account", "0x26aa394eea5630e07c48ae0c9558cef7b99d880ec681799c0cf30e8886371da9"},
        {"System", "Number", "0x26aa394eea5630e07c48ae0c9558cef702a5c1b19ab7a04f536c519aca4983ac"},
        {"System", "Events", "0x26aa394eea5630e07c48ae0c9558cef780d41e5e16056765bc8461851072c9d7"},
        {"Staking", "Nominators", "0x5f3e4907f716ac89b6347d15ececedca9c6a637f62ae2af1c7e31eed7e96be04"},
        {"Session", "Validators", "0xcec5070d609dd3497f72bde07fc96ba088dcde934c658227ee1dfafcd6e16903"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hex::encode(StorageKeyBuilder::prefix(c.pallet, c.entry)), c.prefix) << c.pallet << "." << c.entry;
    }
}

TEST(StorageKeyBuilder, Blake2ConcatOfAnAccountId) {
    const auto alice = hex::decode("0xd43593c715fdd31c61141abd04a99fd6822c8558854ccde39a5684e7a56da27d");
    // The third argument counts the bytes expected after the prefix: a 16-byte hash and the
    // 32-byte account id. With the prefix that makes 32 + 48 = 80.
    const auto key = StorageKeyBuilder("System", "Account", 16 + 32).key(StorageHasher::blake2_128Concat, alice).take();
    EXPECT_EQ(key.size(), 80u);
    EXPECT_EQ(hex::encode(key),
              "0x26aa394eea5630e07c48ae0c9558cef7b99d880ec681799c0cf30e8886371da9"
              "de1e86a9a8c739864cf3cc5ec2bea59fd43593c715fdd31c61141abd04a99fd6822c8558854ccde39a5684e7a56da27d");
}

TEST(StorageKeyBuilder, Twox64ConcatOfABlockNumber) {
    // This hasher puts 8 bytes before the key, and block number 0 shows as the four zero bytes at
    // the end.
    const auto key = StorageKeyBuilder("System", "BlockHash", 8 + 4).key(StorageHasher::twox64Concat, u32le(0)).take();
    EXPECT_EQ(hex::encode(key),
              "0x26aa394eea5630e07c48ae0c9558cef7a44704b568d21667356a5a050c118746b4def25cfda6ef3a00000000");
}

TEST(StorageKeyBuilder, TwoKeysWrittenInPlace) {
    // The writer form hashes what it wrote: the same as hashing a ready encoding.
    StorageKeyBuilder builder("Nfts", "Item", 2 * (16 + 4));
    // The 4 announces how many bytes the callback will write.
    builder.key(StorageHasher::blake2_128Concat, 4, [](scale::ByteOutput& out) { scale::writeU32(out, 1); });
    builder.key(StorageHasher::blake2_128Concat, u32le(2));
    const auto key = builder.take();
    // No size is given here, so the result must not depend on that argument.
    const auto expected = StorageKeyBuilder("Nfts", "Item")
                              .key(StorageHasher::blake2_128Concat, u32le(1))
                              .key(StorageHasher::blake2_128Concat, u32le(2))
                              .take();
    // 32 bytes of prefix and two parts of 16 + 4 make 72.
    EXPECT_EQ(key.size(), 72u);
    EXPECT_EQ(key, expected);
    // The first encoded key starts after the prefix and its hash, at 32 + 16 = 48.
    EXPECT_EQ(std::vector<uint8_t>(key.begin() + 48, key.begin() + 52), u32le(1));
    EXPECT_EQ(std::vector<uint8_t>(key.end() - 4, key.end()), u32le(2));
}

TEST(StorageKeyBuilder, AnEncodingOfTheWrongSizeIsRefused) {
    StorageKeyBuilder builder("System", "Account", 48);
    // The call announces 32 bytes but the callback writes 4. A key built from that would point at
    // a different entry, so the builder throws.
    EXPECT_THROW(builder.key(StorageHasher::blake2_128Concat, 32, [](scale::ByteOutput& out) { scale::writeU32(out, 7); }),
                 errors::StateError);
}

} // namespace
