// The shared value types: addresses, the staking payee, the 32-byte types and the pair.
#include "generated_test_support.h"

#include "generated/zuvo/types/pallet_staking/reward_destination/reward_destination.h"
#include "generated/zuvo/types/primitive_types/h256/h256.h"
#include "generated/zuvo/types/sp_consensus_grandpa/app/public/public.h"
#include "generated/zuvo/types/sp_core/crypto/account_id32/account_id32.h"
#include "generated/zuvo/types/sp_runtime/multiaddress/multi_address/multi_address.h"
#include "generated/zuvo/types/tuples/tuple2.h"
#include "generated/zuvo/types/tuples_1/tuple2.h"

namespace shared_values_test {

using namespace zuvo::generated;
using namespace zuvo::generated::testing;
using namespace zuvo::generated::types;
namespace ma = sp_runtime::multiaddress::multi_address;
namespace rd = pallet_staking::reward_destination;
using sp_core::crypto::account_id32::AccountId32;
using sp_core::crypto::account_id32::AccountId32Codec;

namespace {

// Each case is decoded, encoded again, measured and printed. The size is written out by hand, so a
// size hint is checked against a constant and not against the encoder's own result.
TEST(MultiAddress, EveryVariantDecodesEncodesSizesAndPrints) {
    struct Case {
        std::string hex;
        size_t size;
        std::string json;
    };
    // Index and the length of Raw are compact integers, whose low two bits select the form. In
    // fdff, read as 0xfffd, the bits 01 mean two bytes, and 0xfffd >> 2 is 16383. In 33 the bits
    // 11 mean a byte count in the upper six bits: 12 + 4 = 16 bytes follow, here the largest u128.
    // That makes 1 + 1 + 16 = 18 bytes with the variant index.
    const Case cases[] = {
        {"00" + repeatHex("ab", 32), 33, R"({"Id":)" + numbersJson(0xab, 32) + "}"},
        {"0100", 2, R"({"Index":"0"})"},
        {"01fdff", 3, R"({"Index":"16383"})"},
        {"0133ffffffffffffffffffffffffffffffff", 18, R"({"Index":"340282366920938463463374607431768211455"})"},
        {"0200", 2, R"({"Raw":[]})"},
        {"0208" "0102", 4, R"({"Raw":[1,2]})"},
        {"021901" + repeatHex("07", 70), 73, R"({"Raw":)" + numbersJson(7, 70) + "}"},
        {"03" + repeatHex("cd", 32), 33, R"({"Address32":)" + numbersJson(0xcd, 32) + "}"},
        {"04" + repeatHex("ef", 20), 21, R"({"Address20":)" + numbersJson(0xef, 20) + "}"},
    };
    for (const auto& c : cases) {
        // The trace adds the hex input to a failure in this loop, including one reported inside
        // expectRoundTrip.
        SCOPED_TRACE(c.hex);
        const auto value = expectRoundTrip(ma::MultiAddressCodec, c.hex);
        EXPECT_EQ(ma::MultiAddressCodec.sizeHint(value), c.size);
        EXPECT_EQ(jsonText(value.toJson()), c.json);
    }
}

TEST(MultiAddress, RawOfSeventyBytesTakesATwoByteLength) {
    // Parentheses give 70 bytes of value 7. Braces would list elements instead, as the one-byte
    // input in UnknownIndicesFail does.
    const ma::MultiAddress raw = ma::Raw{scale::Bytes(70, 7)};
    const scale::Bytes bytes = raw.encode();
    // A wrong size ends the test here, before the bytes are indexed. The total is 1 for the
    // variant, 2 for the length and 70 for the data.
    ASSERT_EQ(bytes.size(), 73u);
    EXPECT_EQ(raw.sizeHint(), 73u);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1], 0x19);  // 70 << 2 | 0b01, little-endian
    EXPECT_EQ(bytes[2], 0x01);
}

TEST(MultiAddress, ANonMinimalLengthReadsAndWritesBackMinimal) {
    // 1a010000 is 0x11a = 282. Its low bits 10 select the four-byte form, and 282 >> 2 is 70, a
    // length that also fits two bytes. The input has 75 bytes, but the value does not remember
    // that form, so it encodes and measures as 73.
    const auto raw = expectRoundTrip(ma::MultiAddressCodec, "021a010000" + repeatHex("07", 70), "021901" + repeatHex("07", 70));
    EXPECT_EQ(raw.sizeHint(), 73u);
}

TEST(MultiAddress, UnknownIndicesFail) {
    // The known indices end at 4. The list takes the first one past them, one further on and the
    // largest a byte can hold; the message prints them in decimal.
    for (int index : {5, 9, 255}) {
        const scale::Bytes bytes{static_cast<uint8_t>(index)};
        EXPECT_EQ(errorMessage([&] { ma::MultiAddressCodec.decode(bytes); }),
                  "MultiAddress: Invalid variant index: \"" + std::to_string(index) + "\"");
    }
}

TEST(MultiAddress, IdAndAddress32OverTheSameBytesAreNotEqual) {
    const scale::Bytes account(32, 0x42);
    const ma::MultiAddress id = ma::Id{account};
    const ma::MultiAddress address32 = ma::Address32{account};
    EXPECT_FALSE(id == address32);
    // The right side is wrapped in MultiAddress so that two whole values are compared. With the
    // same variant and the same bytes they are equal, which shows that the inequality above comes
    // from the variant.
    EXPECT_TRUE(id == ma::MultiAddress(ma::Id{account}));
    EXPECT_NE(jsonText(id.toJson()), jsonText(address32.toJson()));
}

TEST(MultiAddress, AnIdOfTheWrongLengthIsRefusedOnEncode) {
    // Building the value with 31 bytes succeeds; the length is checked when it is encoded. Code
    // that constructs an Id gets no error at this point.
    const ma::MultiAddress shortId = ma::Id{scale::Bytes(31, 1)};
    EXPECT_EQ(errorMessage([&] { shortId.encode(); }), "Expected a byte array of length 32, found 31");
}

TEST(RewardDestination, EveryVariantDecodesEncodesAndPrints) {
    struct Case {
        std::string hex;
        std::string json;
    };
    // Variants without fields still print as an object with a null inside. The destination None is
    // therefore {"None":null} and cannot be mistaken for an absent value.
    const Case cases[] = {
        {"00", R"({"Staked":null})"},
        {"01", R"({"Stash":null})"},
        {"02", R"({"Controller":null})"},
        {"03" + repeatHex("09", 32), R"({"Account":)" + numbersJson(9, 32) + "}"},
        {"04", R"({"None":null})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        const auto value = expectRoundTrip(rd::RewardDestinationCodec, c.hex);
        EXPECT_EQ(jsonText(value.toJson()), c.json);
        // Two hex digits make one byte, so the size follows from the input: 1 for the unit
        // variants and 66 / 2 = 33 for Account.
        EXPECT_EQ(value.sizeHint(), c.hex.size() / 2);
    }
    EXPECT_TRUE(rd::RewardDestinationCodec.decode(bytesOf("00")) == rd::RewardDestination(rd::kStaked));
    EXPECT_EQ(errorMessage([] { rd::RewardDestinationCodec.decode(bytesOf("05")); }),
              "RewardDestination: Invalid variant index: \"5\"");
}

TEST(RewardDestination, UnitVariantsEqualOnlyThemselves) {
    const rd::RewardDestination staked = rd::kStaked;
    const rd::RewardDestination stash = rd::kStash;
    EXPECT_FALSE(staked == stash);
    EXPECT_TRUE(staked == rd::RewardDestination(rd::kStaked));
    // Equal values must have equal hashes even when built separately. The unequal hashes on the
    // next line are not required by equality in general, but they show that the variant enters the
    // hash.
    EXPECT_EQ(staked.hashCode(), rd::RewardDestination(rd::kStaked).hashCode());
    EXPECT_NE(staked.hashCode(), stash.hashCode());
}

TEST(ByteArrayTypes, DecodeThirtyTwoBytesAndRefuseOtherLengths) {
    const std::string hex = repeatHex("5a", 32);
    // The 32 bytes are the whole encoding, with no length in front. The three types share this
    // layout but keep separate codecs.
    const AccountId32 id = expectRoundTrip(AccountId32Codec, hex);
    EXPECT_EQ(AccountId32Codec.sizeHint(id), 32u);
    expectRoundTrip(primitive_types::h256::H256Codec, hex);
    expectRoundTrip(sp_consensus_grandpa::app::public_::PublicCodec, hex);
    EXPECT_EQ(jsonText(engine::toJson(id)), numbersJson(0x5a, 32));
    // As with the address variants, the constructor takes 31 bytes and the encoder refuses them.
    EXPECT_EQ(errorMessage([] { AccountId32Codec.encode(AccountId32(scale::Bytes(31, 0))); }),
              "Expected a byte array of length 32, found 31");
    // Too short an input is a different failure from a wrong-sized value: the reader runs out of
    // bytes and throws RangeError.
    EXPECT_THROW(AccountId32Codec.decode(bytesOf(repeatHex("00", 31))), zuvo::platform::errors::RangeError);
    // A default account is 32 zero bytes, not an empty array, so it already has the length the
    // encoder demands.
    EXPECT_EQ(AccountId32().bytes, scale::Bytes(32, 0));
}

TEST(Tuple2, PairsOfTheListedKindsRoundTripAndPrint) {
    using Price = tuples::Tuple2<engine::U128, std::optional<AccountId32>>;
    // A pair is its two parts back to back: 16 bytes for the amount 5, then an option of 1 + 32.
    // In JSON it becomes an array, with the amount as a string.
    const auto withBuyer = expectRoundTrip(tuples::Tuple2Codec<engine::U128, std::optional<AccountId32>>,
                                           "05" + repeatHex("00", 15) + "01" + repeatHex("11", 32));
    EXPECT_EQ(jsonText(engine::toJson(withBuyer)), R"(["5",)" + numbersJson(0x11, 32) + "]");
    const Price noBuyer = tuples::Tuple2Codec<engine::U128, std::optional<AccountId32>>.decode(
        bytesOf("05" + repeatHex("00", 15) + "00"));
    EXPECT_EQ(jsonText(engine::toJson(noBuyer)), R"(["5",null])");
    EXPECT_FALSE(withBuyer == noBuyer);

    using Key = tuples::Tuple2<AccountId32, uint32_t>;
    const Key key{AccountId32(scale::Bytes(32, 1)), 7};
    // The size of a pair is the sum of its parts, 32 + 4 = 36.
    const auto& keyCodec = tuples::Tuple2Codec<AccountId32, uint32_t>;
    EXPECT_EQ(keyCodec.sizeHint(key), 36u);

    using Authority = tuples_1::Tuple2<sp_consensus_grandpa::app::public_::Public, engine::U64>;
    // This pair comes from the second tuple namespace, tuples_1, whose Tuple2 is a type of its
    // own. Its second part is a little-endian u64.
    const auto authority = expectRoundTrip(tuples_1::Tuple2Codec<sp_consensus_grandpa::app::public_::Public, engine::U64>,
                                           repeatHex("02", 32) + "0100000000000000");
    EXPECT_EQ(authority.value1.value, 1);
    const Authority same = authority;
    // The hash depends on the content, so a copy hashes like its source.
    EXPECT_EQ(engine::hashCode(same), engine::hashCode(authority));
}

} // namespace

} // namespace shared_values_test
