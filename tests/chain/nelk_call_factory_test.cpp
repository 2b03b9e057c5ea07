// The plans of the five reviewed operations: titles, pallet and call names, the argument summary
// (the journal's format: keys in order, value forms) and the exact call bytes.
#include "chain/nelk/nelk_call_plan.h"
#include "platform/errors/errors.h"
#include "platform/hex/hex.h"
#include "platform/keys/ss58.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace zuvo;
using chain::NelkCallFactory;
using chain::NelkCallPlan;
using BigInt = platform::json::BigInt;
namespace ss58 = platform::keys::ss58;

const std::string kValidator = "5EFQkQMHHNi3m8b4eQFSmKTQ4P6VAAdxWWARaJoemYE2yVQZ";
const std::string kBuyer = "5H678hKaU5YfM8LtzXNT5Pn5VbjsgT4x8LWkdkKK2Nc2Dtpk";

// Expected bytes are built from the public key alone, so one hex string fits an account in
// whichever prefix its address was written.
std::string accountHex(const std::string& address) {
    return platform::hex::encodeBare(ss58::decode(address).publicKey);
}

/// u32 little-endian, hex.
std::string u32(uint32_t v) {
    // Byte i is the value shifted right by 8 * i bits and cut to 8 bits, so the lowest byte comes
    // first: u32(7) gives 07000000 and u32(100) gives 64000000.
    std::string out;
    for (int i = 0; i < 4; ++i) out += platform::hex::encodeBare(std::vector<uint8_t>{uint8_t(v >> (8 * i))});
    return out;
}

/// u128 little-endian of a small value, hex.
std::string u128(uint64_t v) {
    std::string out;
    // Only the low eight bytes come from the value. The guard on i is needed because shifting a
    // 64-bit integer by 64 bits or more is undefined in C++. u128(1000) gives e803 followed by
    // fourteen zero bytes.
    for (int i = 0; i < 16; ++i)
        out += platform::hex::encodeBare(std::vector<uint8_t>{uint8_t(i < 8 ? v >> (8 * i) : 0)});
    return out;
}

// Each row pairs one factory call with the plan it must give. In the bytes an optional value is 00
// when absent, or 01 followed by the value, so setPrice(1, 2, 5, blank) ends in 01, sixteen price
// bytes and 00. A swap's direction byte belongs to its optional price: with no price a single 00
// stands for both, and the flag changes nothing. A missing price and a price of 0 differ too: the
// first removes the listing, the second lists at zero.
TEST(NelkCallFactory, BuildsEachOperationsPlan) {
    // The API object gets a null provider, so these plans have to be built without a node to ask.
    const NelkCallFactory factory(std::make_shared<generated::zuvo::Zuvo>(nullptr));
    // The same public key as kValidator in another spelling. The first row expects the summary to
    // keep the address as it was given, while the call bytes hold the bare key.
    const std::string validatorInPrefix0 = ss58::encode(ss58::decode(kValidator).publicKey, 0);
    // Nfts is pallet 17 (0x11): set_price 31, buy_item 32, create_swap 34, claim_swap 36;
    // SecurityBudget is pallet 20 (0x14): claim_reward_page 1. PriceDirection: Send 0, Receive 1.
    struct Case {
        const char* what;
        // The call is kept as a function and run in the loop below, so a plan is built only when
        // its row is checked.
        std::function<NelkCallPlan()> make;
        // The call is written without 0x, which the comparison adds. It starts with the pallet
        // byte and the call byte, so 1120 is pallet 17, call 32.
        std::string pallet, callName, title, summary, call;
    } cases[] = {
        {"reward page, validator in prefix 0", [&] { return factory.claimRewardPage(7, 2, validatorInPrefix0); },
         "SecurityBudget", "claim_reward_page", "Claim one eligible NELK SecurityBudget reward page",
         R"({"era":7,"validator":")" + validatorInPrefix0 + R"(","page":2})",
         "1401" + u32(7) + accountHex(kValidator) + u32(2)},
        {"set price without a price", [&] { return factory.setPrice(1, 2, std::nullopt, std::nullopt); }, "Nfts",
         "set_price", "Remove the NFT sale listing",
         R"({"collection":1,"item":2,"price":null,"whitelistedBuyer":null})", "111f" + u32(1) + u32(2) + "00" + "00"},
        {"set price 0", [&] { return factory.setPrice(1, 2, BigInt(0), std::nullopt); }, "Nfts", "set_price",
         "List the NFT for sale", R"({"collection":1,"item":2,"price":"0","whitelistedBuyer":null})",
         "111f" + u32(1) + u32(2) + "01" + u128(0) + "00"},
        {"set price with a blank buyer", [&] { return factory.setPrice(1, 2, BigInt(5), std::string_view(" \t ")); },
         "Nfts", "set_price", "List the NFT for sale",
         R"({"collection":1,"item":2,"price":"5","whitelistedBuyer":null})",
         "111f" + u32(1) + u32(2) + "01" + u128(5) + "00"},
        {"set price with a buyer",
         [&] { return factory.setPrice(1, 2, BigInt("1000000000000000000"), std::string_view(" " + kBuyer + " ")); },
         "Nfts", "set_price", "List the NFT for sale",
         R"({"collection":1,"item":2,"price":"1000000000000000000","whitelistedBuyer":")" + kBuyer + R"("})",
         "111f" + u32(1) + u32(2) + "01" + "000064a7b3b6e00d0000000000000000" + "0100" + accountHex(kBuyer)},
        {"buy item", [&] { return factory.buyItem(BigInt(1000), 3, 4); }, "Nfts", "buy_item", "Buy the listed NFT",
         R"({"collection":3,"item":4,"bidPrice":"1000"})", "1120" + u32(3) + u32(4) + u128(1000)},
        {"create swap, price sent by the offerer",
         [&] { return factory.createSwap(1, 2, 3, 4u, BigInt(5), true, 100); }, "Nfts", "create_swap",
         "Create an NFT swap offer",
         R"({"offeredCollection":1,"offeredItem":2,"desiredCollection":3,"desiredItem":4,"price":"5",)"
         R"("priceDirection":"Send","duration":100})",
         "1122" + u32(1) + u32(2) + u32(3) + "01" + u32(4) + "01" + u128(5) + "00" + u32(100)},
        {"create swap, price received, any item",
         [&] { return factory.createSwap(1, 2, 3, std::nullopt, BigInt(5), false, 100); }, "Nfts", "create_swap",
         "Create an NFT swap offer",
         R"({"offeredCollection":1,"offeredItem":2,"desiredCollection":3,"desiredItem":null,"price":"5",)"
         R"("priceDirection":"Receive","duration":100})",
         "1122" + u32(1) + u32(2) + u32(3) + "00" + "01" + u128(5) + "01" + u32(100)},
        {"create swap without a price ignores the flag",
         [&] { return factory.createSwap(1, 2, 3, 4u, std::nullopt, true, 100); }, "Nfts", "create_swap",
         "Create an NFT swap offer",
         R"({"offeredCollection":1,"offeredItem":2,"desiredCollection":3,"desiredItem":4,"price":null,)"
         R"("priceDirection":null,"duration":100})",
         "1122" + u32(1) + u32(2) + u32(3) + "01" + u32(4) + "00" + u32(100)},
        {"claim swap with a witness price", [&] { return factory.claimSwap(1, 2, 3, 4, BigInt(7), false); }, "Nfts",
         "claim_swap", "Claim the reviewed NFT swap offer",
         R"({"sendCollection":1,"sendItem":2,"receiveCollection":3,"receiveItem":4,"witnessPrice":"7",)"
         R"("priceDirection":"Receive"})",
         "1124" + u32(1) + u32(2) + u32(3) + u32(4) + "01" + u128(7) + "01"},
        {"claim swap without a witness price", [&] { return factory.claimSwap(1, 2, 3, 4, std::nullopt, true); },
         "Nfts", "claim_swap", "Claim the reviewed NFT swap offer",
         R"({"sendCollection":1,"sendItem":2,"receiveCollection":3,"receiveItem":4,"witnessPrice":null,)"
         R"("priceDirection":null})",
         "1124" + u32(1) + u32(2) + u32(3) + u32(4) + "00"},
    };
    for (const Case& c : cases) {
        const NelkCallPlan plan = c.make();
        EXPECT_EQ(plan.pallet, c.pallet) << c.what;
        EXPECT_EQ(plan.callName, c.callName) << c.what;
        EXPECT_EQ(plan.title, c.title) << c.what;
        // The summary is compared as text, so a change in key order fails here even when the
        // values are the same. Amounts are expected as quoted strings and ids as plain numbers.
        EXPECT_EQ(platform::json::toCompact(plan.argumentsSummary), c.summary) << c.what;
        EXPECT_EQ(plan.callHex(), "0x" + c.call) << c.what;
    }
}

TEST(NelkCallFactory, AnAddressTheDecoderRefusesGivesItsError) {
    const NelkCallFactory factory(std::make_shared<generated::zuvo::Zuvo>(nullptr));
    std::string broken = kBuyer;
    // Both letters belong to the base58 alphabet and the length stays the same, so the decoder
    // gets as far as the checksum. The choice between two letters makes sure that the last one
    // really changes: here k becomes m.
    broken.back() = broken.back() == 'k' ? 'm' : 'k';  // checksum no longer matches
    std::string decoderText;
    try {
        // The decoder is called directly first, to get the text that the factory's own errors must
        // match.
        ss58::decode(broken);
    } catch (const platform::errors::FormatError& e) {
        decoderText = e.text();
    }
    // Without this stop, a decoder that accepted the address would leave an empty text, and the
    // comparisons below would say nothing about its error.
    ASSERT_FALSE(decoderText.empty());
    // The two factory methods here that take an address, one for the validator and one for the
    // buyer. Both must refuse it while the plan is being built.
    const std::function<void()> uses[] = {
        [&] { factory.claimRewardPage(1, 0, broken); },
        [&] { factory.setPrice(1, 2, BigInt(5), std::string_view(broken)); },
    };
    for (const auto& use : uses) {
        try {
            use();
            // Reached only when the factory accepts the broken address. An exception of another
            // type is not caught here and fails the test as well.
            ADD_FAILURE() << "no error";
        } catch (const platform::errors::FormatError& e) {
            EXPECT_EQ(e.text(), decoderText);
        }
    }
}

} // namespace
