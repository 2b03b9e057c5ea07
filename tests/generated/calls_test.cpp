// Runtime calls as the builders make them: bytes, exact sizes, JSON, equality; and the
// signed-extension registry.
#include "generated_test_support.h"

#include "generated/zuvo/types/pallet_nfts/types/price_direction/price_direction.h"
#include "generated/zuvo/types/pallet_nfts/types/price_with_direction/price_with_direction.h"
#include "generated/zuvo/types/zuvo_runtime/runtime_call/runtime_call.h"
#include "generated/zuvo/zuvo/extrinsics.h"
#include "generated/zuvo/zuvo/registry.h"

namespace calls_test {

// Not `using namespace zuvo::generated`: its `zuvo` (the API root's namespace) would make the
// outer `zuvo` ambiguous.
using namespace ::zuvo::generated::testing;
using namespace ::zuvo::generated::types;
namespace engine = ::zuvo::generated::engine;
namespace scale = ::zuvo::platform::scale;
namespace ma = sp_runtime::multiaddress::multi_address;
namespace rc = zuvo_runtime::runtime_call;
using pallet_nfts::types::price_direction::PriceDirection;
using pallet_nfts::types::price_direction::PriceDirectionCodec;
using pallet_nfts::types::price_with_direction::PriceWithDirection;
using pallet_nfts::types::price_with_direction::PriceWithDirectionCodec;
using rc::RuntimeCall;
using rc::RuntimeCallCodec;

namespace {

// Ten to the eighteenth. As 0x0de0b6b3a7640000 it fills eight bytes, so in compact form it takes
// nine with its prefix, and the expected sizes below count on that.
const engine::BigInt kOneZuvo("1000000000000000000");

// The account is the same byte 32 times. Inside a MultiAddress it encodes to 33 bytes, because the
// Id form puts its variant index 00 in front.
ma::MultiAddress idOf(uint8_t byte) {
    return ma::Id{scale::Bytes(32, byte)};
}

// Bare hex, with no 0x prefix, so the expected strings can be joined from pieces and their length
// halved to get the byte count.
std::string hexOf(const RuntimeCall& call) {
    return ::zuvo::platform::hex::encodeBare(call.encode());
}

// GoogleTest constructs a new fixture object for each test, so the call builders in tx are not
// shared between tests.
class Calls : public ::testing::Test {
protected:
    ::zuvo::generated::zuvo::Extrinsics tx;
};

// A call's bytes are the pallet index, the call index, then the arguments in order with nothing
// between them. The transfer of 5 is 02, 00, then 00 for the Id address form, 32 account bytes and
// 14 for the amount. Collection, item, duration, era and page take four little-endian bytes each.
TEST_F(Calls, EncodingsOfEveryBuiltCall) {
    // Encodes to 17 bytes: 05, fifteen zero bytes, then 01 for receive. As an optional argument it
    // gets one more 01 in front.
    const PriceWithDirection price5Receive{5, PriceDirection::receive};
    struct Case {
        const char* name;
        RuntimeCall call;
        std::string hex;
    };
    const std::string acct = repeatHex("aa", 32);
    // Balances and staking amounts use SCALE's compact form, whose low two bits name the mode: 5
    // becomes 5 << 2 = 0x14; 64 becomes 64 << 2 | 1 = 0x0101, two bytes; 2^30 takes the prefix 03
    // and four bytes; 10^18 takes 13, which is (8 - 4) << 2 | 3, and eight bytes. Prices and bids
    // in nfts use 16 fixed bytes instead, so 1000 is e803 and 14 zero bytes. An optional argument
    // is 00 when absent, or 01 followed by the value.
    const Case cases[] = {
        {"transfer 10^18", tx.balances.transferAllowDeath(idOf(0xaa), kOneZuvo), "020000" + acct + "13000064a7b3b6e00d"},
        {"transfer 5", tx.balances.transferAllowDeath(idOf(0xaa), 5), "020000" + acct + "14"},
        {"bond 10^18", tx.staking.bond(kOneZuvo), "0a0013000064a7b3b6e00d00"},
        {"bond_extra 64", tx.staking.bondExtra(64), "0a010101"},
        {"unbond 2^30", tx.staking.unbond(engine::BigInt(1) << 30), "0a020300000040"},
        {"nominate one", tx.staking.nominate({idOf(0xaa)}), "0a050400" + acct},
        {"nominate none", tx.staking.nominate({}), "0a0500"},
        {"set_price none", tx.nfts.setPrice(1, 2, std::nullopt, std::nullopt), "111f" "01000000" "02000000" "00" "00"},
        {"set_price 5", tx.nfts.setPrice(1, 2, engine::BigInt(5), std::nullopt),
         "111f" "01000000" "02000000" "0105" + repeatHex("00", 15) + "00"},
        {"set_price 5 with buyer", tx.nfts.setPrice(1, 2, engine::BigInt(5), idOf(0xaa)),
         "111f" "01000000" "02000000" "0105" + repeatHex("00", 15) + "0100" + acct},
        {"buy_item", tx.nfts.buyItem(1, 2, 1000), "1120" "01000000" "02000000" "e803" + repeatHex("00", 14)},
        {"create_swap bare", tx.nfts.createSwap(1, 2, 3, std::nullopt, std::nullopt, 100),
         "1122" "01000000" "02000000" "03000000" "00" "00" "64000000"},
        {"create_swap full", tx.nfts.createSwap(1, 2, 3, 4u, price5Receive, 100),
         "1122" "01000000" "02000000" "03000000" "0104000000" "0105" + repeatHex("00", 15) + "01" "64000000"},
        {"claim_swap bare", tx.nfts.claimSwap(1, 2, 3, 4, std::nullopt),
         "1124" "01000000" "02000000" "03000000" "04000000" "00"},
        {"claim_swap priced", tx.nfts.claimSwap(1, 2, 3, 4, price5Receive),
         "1124" "01000000" "02000000" "03000000" "04000000" "0105" + repeatHex("00", 15) + "01"},
        {"claim_reward_page", tx.securityBudget.claimRewardPage(12, scale::Bytes(32, 0xaa), 0),
         "1401" "0c000000" + acct + "00000000"},
    };
    for (const auto& c : cases) {
        // Without the trace a failure would show only two hex strings and not which row they came
        // from.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hexOf(c.call), c.hex);
        // Two hex digits make one byte. The hint has to be the exact length, not an upper bound,
        // and it is asked of both the call and the codec so that the two cannot drift apart.
        EXPECT_EQ(c.call.sizeHint(), c.hex.size() / 2);
        EXPECT_EQ(RuntimeCallCodec.sizeHint(c.call), c.hex.size() / 2);
    }
}

TEST_F(Calls, SizesNamedForTheCallsTheWalletSends) {
    // 2 index bytes + 33 for the address + 9 for the compact amount.
    EXPECT_EQ(tx.balances.transferAllowDeath(idOf(1), kOneZuvo).encode().size(), 44u);
    // 2 + 9 for the amount + 1 for the payee. The builder takes only the amount and fills in
    // Staked as the payee itself.
    EXPECT_EQ(tx.staking.bond(kOneZuvo).encode().size(), 12u);
    // 2 + 1 for the compact list length + 33 for the one address.
    EXPECT_EQ(tx.staking.nominate({idOf(1)}).encode().size(), 36u);
    EXPECT_EQ(tx.nfts.setPrice(1, 2, std::nullopt, std::nullopt).encode().size(), 12u);
    // 16 more than the unpriced call: the option byte is there in both, and only the u128 behind
    // it is added.
    EXPECT_EQ(tx.nfts.setPrice(1, 2, engine::BigInt(5), std::nullopt).encode().size(), 28u);
    EXPECT_EQ(tx.nfts.buyItem(1, 2, 1000).encode().size(), 26u);
    EXPECT_EQ(tx.nfts.createSwap(1, 2, 3, std::nullopt, std::nullopt, 9).encode().size(), 20u);
    // 2 + four u32 values + 1 option byte + 17 for the price with its direction.
    EXPECT_EQ(tx.nfts.claimSwap(1, 2, 3, 4, PriceWithDirection{5, PriceDirection::receive}).encode().size(), 36u);
    // Era has a fixed width, so zero and the largest u32 must give the same 42 bytes: 2 + 4 + 32 +
    // 4. A compact era would make these sizes differ. The validator is a plain 32-byte account
    // without the address variant byte.
    for (uint32_t era : {0u, 12u, 0xffffffffu}) {
        EXPECT_EQ(tx.securityBudget.claimRewardPage(era, scale::Bytes(32, 1), 3).encode().size(), 42u);
    }
}

// A call without arguments adds nothing after its pallet and call index, and its JSON holds null
// where other calls hold an argument map.
TEST_F(Calls, UnitCallsAreTheirTwoIndexBytes) {
    namespace staking = pallet_staking::pallet::pallet::call;
    namespace budget = pallet_security_budget::pallet::call;
    struct Case {
        RuntimeCall call;
        std::string hex;
        std::string json;
    };
    const Case cases[] = {
        {rc::Staking{staking::kChill}, "0a06", R"({"Staking":{"chill":null}})"},
        {rc::Staking{staking::kSetController}, "0a08", R"({"Staking":{"set_controller":null}})"},
        {rc::Staking{staking::kForceNoEras}, "0a0c", R"({"Staking":{"force_no_eras":null}})"},
        {rc::Staking{staking::kForceNewEra}, "0a0d", R"({"Staking":{"force_new_era":null}})"},
        {rc::Staking{staking::kForceNewEraAlways}, "0a10", R"({"Staking":{"force_new_era_always":null}})"},
        {rc::SecurityBudget{budget::kActivate}, "1400", R"({"SecurityBudget":{"activate":null}})"},
        {rc::SecurityBudget{budget::kRetryNormalFee}, "1402", R"({"SecurityBudget":{"retry_normal_fee":null}})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hexOf(c.call), c.hex);
        EXPECT_EQ(c.call.sizeHint(), 2u);
        EXPECT_EQ(jsonText(c.call.toJson()), c.json);
    }
}

// The outer key is the pallet, the next one the call in snake case, and the argument names below
// are in camel case. Amounts print as quoted decimals and u32 values as plain numbers. An absent
// optional stays in the map as null instead of being left out.
TEST_F(Calls, JsonFormsKeyedByPalletAndCallName) {
    EXPECT_EQ(jsonText(tx.balances.transferAllowDeath(idOf(7), 5).toJson()),
              R"({"Balances":{"transfer_allow_death":{"dest":{"Id":)" + numbersJson(7, 32) + R"(},"value":"5"}}})");
    EXPECT_EQ(jsonText(tx.securityBudget.claimRewardPage(12, scale::Bytes(32, 3), 0).toJson()),
              R"({"SecurityBudget":{"claim_reward_page":{"era":12,"validator":)" + numbersJson(3, 32) + R"(,"page":0}}})");
    EXPECT_EQ(jsonText(tx.staking.bond(9).toJson()), R"({"Staking":{"bond":{"value":"9","payee":{"Staked":null}}}})");
    EXPECT_EQ(jsonText(tx.staking.bondExtra(9).toJson()), R"({"Staking":{"bond_extra":{"maxAdditional":"9"}}})");
    EXPECT_EQ(jsonText(tx.staking.nominate({idOf(1), idOf(2)}).toJson()),
              R"({"Staking":{"nominate":{"targets":[{"Id":)" + numbersJson(1, 32) + R"(},{"Id":)" + numbersJson(2, 32) + "}]}}}");
    EXPECT_EQ(jsonText(tx.nfts.setPrice(1, 2, std::nullopt, std::nullopt).toJson()),
              R"({"Nfts":{"set_price":{"collection":1,"item":2,"price":null,"whitelistedBuyer":null}}})");
    EXPECT_EQ(jsonText(tx.nfts.createSwap(1, 2, 3, 4u, PriceWithDirection{5, PriceDirection::send}, 6).toJson()),
              R"({"Nfts":{"create_swap":{"offeredCollection":1,"offeredItem":2,"desiredCollection":3,)"
              R"("maybeDesiredItem":4,"maybePrice":{"amount":"5","direction":"Send"},"duration":6}}})");
    EXPECT_EQ(jsonText(tx.nfts.buyItem(1, 2, 3).toJson()),
              R"({"Nfts":{"buy_item":{"collection":1,"item":2,"bidPrice":"3"}}})");
    EXPECT_EQ(jsonText(tx.nfts.claimSwap(1, 2, 3, 4, std::nullopt).toJson()),
              R"({"Nfts":{"claim_swap":{"sendCollection":1,"sendItem":2,"receiveCollection":3,"receiveItem":4,"witnessPrice":null}}})");
    // Amounts are arbitrary-precision integers inside the tree.
    const auto json = tx.balances.transferAllowDeath(idOf(7), 5).toJson();
    // The printed text shows "5" in quotes, which a string would do as well, so the type of the
    // node itself is checked here.
    EXPECT_TRUE(json.asMap().at("Balances").asMap().at("transfer_allow_death").asMap().at("value").isBigInt());
}

TEST_F(Calls, EqualArgumentsGiveEqualCallsAndOthersDiffer) {
    const auto a = tx.staking.nominate({idOf(1), idOf(2)});
    const auto b = tx.staking.nominate({idOf(1), idOf(2)});
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.hashCode(), b.hashCode());
    // Targets compare as a sequence: the same two accounts in another order make another call.
    EXPECT_FALSE(a == tx.staking.nominate({idOf(2), idOf(1)}));
    // The same amount under two call variants must not compare equal.
    EXPECT_FALSE(tx.staking.bond(5) == tx.staking.unbond(5));
    // A present price differs from an absent one.
    EXPECT_FALSE(tx.nfts.setPrice(1, 2, engine::BigInt(5), std::nullopt) == tx.nfts.setPrice(1, 2, std::nullopt, std::nullopt));
    EXPECT_TRUE(tx.securityBudget.claimRewardPage(1, scale::Bytes(32, 1), 2) ==
                tx.securityBudget.claimRewardPage(1, scale::Bytes(32, 1), 2));
    // Namesakes of two pallets are different calls.
    const RuntimeCall balancesBurn = rc::Balances{pallet_balances::pallet::call::kBurn};
    const RuntimeCall nftsBurn = rc::Nfts{pallet_nfts::pallet::call::kBurn};
    // Both calls carry no arguments and share a name, so only the pallet variant around them can
    // tell them apart.
    EXPECT_FALSE(balancesBurn == nftsBurn);
    EXPECT_EQ(hexOf(balancesBurn), "020a");
    EXPECT_EQ(hexOf(nftsBurn), "1105");
}

// The builders accept any argument and store it; lengths and ranges are checked when encode()
// runs. Code that needs to know early whether a call is valid has to encode it.
TEST_F(Calls, ArgumentsThatDoNotFitAreRefusedOnlyWhenEncoded) {
    const auto shortValidator = tx.securityBudget.claimRewardPage(12, scale::Bytes(31, 1), 0);
    EXPECT_EQ(errorMessage([&] { shortValidator.encode(); }), "Expected a byte array of length 32, found 31");
    // 2^128 is one more than the largest u128.
    const auto tooMuch = tx.nfts.buyItem(1, 2, engine::BigInt(1) << 128);
    EXPECT_THROW(tooMuch.encode(), ::zuvo::platform::errors::ArgumentError);
    const auto negative = tx.balances.transferAllowDeath(idOf(1), -1);
    EXPECT_THROW(negative.encode(), ::zuvo::platform::errors::ArgumentError);
}

// Each level of a call reads its own index byte, and the error names the level that refused it:
// RuntimeCall for the pallet, Call for the call inside it.
TEST_F(Calls, DecodingFollowsTheEnumRules) {
    const auto call = tx.nfts.buyItem(1, 2, 1000);
    EXPECT_TRUE(RuntimeCallCodec.decode(call.encode()) == call);
    EXPECT_EQ(errorMessage([] { RuntimeCallCodec.decode(bytesOf("03")); }), R"(RuntimeCall: Invalid variant index: "3")");
    EXPECT_EQ(errorMessage([] { RuntimeCallCodec.decode(bytesOf("0201")); }), R"(Call: Invalid variant index: "1")");
    // 0x1f is 31. That index is set_price under pallet 11 but unknown under staking's 0a, so call
    // indices are looked up per pallet.
    EXPECT_EQ(errorMessage([] { RuntimeCallCodec.decode(bytesOf("0a1f")); }), R"(Call: Invalid variant index: "31")");
}

TEST(PriceWithDirection, SeventeenBytesThatDecodeBackEqual) {
    // 2^128 - 1, the largest amount that fits: all 16 amount bytes are ff.
    const PriceWithDirection price{engine::BigInt("340282366920938463463374607431768211455"), PriceDirection::receive};
    const scale::Bytes bytes = PriceWithDirectionCodec.encode(price);
    ASSERT_EQ(bytes.size(), 17u);
    EXPECT_EQ(PriceWithDirectionCodec.sizeHint(price), 17u);
    EXPECT_EQ(bytes.back(), 1);
    const auto decoded = PriceWithDirectionCodec.decode(bytes);
    EXPECT_TRUE(decoded == price);
    EXPECT_EQ(decoded.hashCode(), price.hashCode());
    // Dropping the last byte leaves the amount whole and the direction missing, so the read runs
    // past the end of the input.
    EXPECT_THROW(PriceWithDirectionCodec.decode(scale::Bytes(bytes.begin(), bytes.end() - 1)),
                 ::zuvo::platform::errors::RangeError);
}

TEST(PriceDirection, CodecAndTextForm) {
    EXPECT_EQ(PriceDirectionCodec.decode(bytesOf("00")), PriceDirection::send);
    EXPECT_EQ(PriceDirectionCodec.decode(bytesOf("01")), PriceDirection::receive);
    EXPECT_EQ(errorMessage([] { PriceDirectionCodec.decode(bytesOf("02")); }),
              R"(PriceDirection: Invalid variant index: "2")");
    // The text form uses the enumerator's own lower-case name, while JSON uses the capitalised
    // variant name.
    EXPECT_EQ(engine::textForm(PriceDirection::send), "PriceDirection.send");
    EXPECT_EQ(engine::textForm(PriceDirection::receive), "PriceDirection.receive");
    EXPECT_EQ(jsonText(PriceDirectionCodec.toJson(PriceDirection::receive)), R"("Receive")");
    EXPECT_EQ(PriceDirectionCodec.sizeHint(PriceDirection::send), 1u);
}

TEST(Registry, SignedExtensionListsInOrder) {
    const ::zuvo::generated::zuvo::Registry registry;
    EXPECT_EQ(registry.extrinsicVersion, 4);
    const std::vector<std::string> types{"CheckMortality", "CheckNonce", "ChargeTransactionPayment"};
    const std::vector<std::string> extra{"CheckSpecVersion", "CheckTxVersion", "CheckGenesis", "CheckMortality"};
    EXPECT_EQ(registry.getSignedExtensionTypes(), types);
    EXPECT_EQ(registry.getSignedExtensionExtra(), extra);
    // Each call gives a list of its own.
    auto first = registry.getSignedExtensionTypes();
    // Clearing the returned list must not reach the registry; if a shared list were handed out,
    // the next call would come back empty.
    first.clear();
    EXPECT_EQ(registry.getSignedExtensionTypes(), types);
}

} // namespace

} // namespace calls_test
