// The storage value types: sizes, JSON forms, equality and truncated input.
#include "generated_test_support.h"

#include "generated/zuvo/types/frame_system/account_info/account_info.h"
#include "generated/zuvo/types/pallet_nfts/types/collection_details/collection_details.h"
#include "generated/zuvo/types/pallet_nfts/types/collection_metadata/collection_metadata.h"
#include "generated/zuvo/types/pallet_nfts/types/item_details/item_details.h"
#include "generated/zuvo/types/pallet_nfts/types/item_metadata/item_metadata.h"
#include "generated/zuvo/types/pallet_nfts/types/pending_swap/pending_swap.h"
#include "generated/zuvo/types/pallet_security_budget/pallet/era_budget/era_budget.h"
#include "generated/zuvo/types/pallet_staking/active_era_info/active_era_info.h"
#include "generated/zuvo/types/pallet_staking/nominations/nominations.h"
#include "generated/zuvo/types/pallet_staking/staking_ledger/staking_ledger.h"
#include "generated/zuvo/types/pallet_staking/validator_prefs/validator_prefs.h"
#include "generated/zuvo/types/sp_staking/exposure/exposure.h"
#include "generated/zuvo/types/sp_staking/paged_exposure_metadata/paged_exposure_metadata.h"

#include <functional>

namespace storage_values_test {

using namespace zuvo::generated;
using namespace zuvo::generated::testing;
using namespace zuvo::generated::types;
namespace errors = zuvo::platform::errors;

namespace {

/// Round-trips `hex` with T's codec and gives the size hint and the compact JSON text.
template <class T>
std::function<std::pair<size_t, std::string>(const std::string&)> through(const engine::Codec<T>& codec) {
    // The codec is captured by reference, so it must outlive the returned function. That holds for
    // the named codec objects passed in this file, but a temporary codec would leave the reference
    // dangling.
    return [&codec](const std::string& hex) {
        // Decodes first and reuses the value, so the size hint and the JSON below describe the
        // same object that went through the round trip.
        const T value = expectRoundTrip(codec, hex);
        return std::pair{codec.sizeHint(value), jsonText(engine::toJson(value))};
    };
}

// One row of the table. The codecs have different value types, so through() hides each behind the
// same function signature, which lets a single array and a single loop serve them all.
struct Case {
    const char* type;
    std::function<std::pair<size_t, std::string>(const std::string&)> roundTrip;
    std::string hex;
    // Expected length in bytes. It is checked against the hex input as well as the codec's size
    // hint. The rows often write it as a sum, one term for each part of the encoding.
    size_t size;
    std::string json;
};

TEST(StorageValues, SizesAndJsonForms) {
    // Two accounts with different contents, so the Nominations row with two targets would show a
    // list read in the wrong order.
    const std::string zeros32 = repeatHex("00", 32);
    const std::string acct = repeatHex("11", 32);
    // Compacts keep their width in the two low bits: 9101 is 0x0191 = 401, and 401 / 4 gives 100,
    // while 02093d00 is 4000002 and gives 1000000. In the second AccountInfo row the flags end in
    // byte 80, which sets only bit 127 and prints as 2^127. ItemDetails has the same account twice
    // among its approvals, and both entries must survive in order, the second with a null
    // deadline.
    const Case cases[] = {
        {"AccountInfo", through(frame_system::account_info::AccountInfoCodec), repeatHex("00", 80), 80,
         R"({"nonce":0,"consumers":0,"providers":0,"sufficients":0,"data":{"free":"0","reserved":"0","frozen":"0","flags":"0"}})"},
        {"AccountInfo", through(frame_system::account_info::AccountInfoCodec),
         "05000000" "01000000" "02000000" "00000000" + u128Hex(7) + u128Hex(0) + u128Hex(0) + repeatHex("00", 15) + "80", 80,
         R"({"nonce":5,"consumers":1,"providers":2,"sufficients":0,"data":{"free":"7","reserved":"0","frozen":"0","flags":"170141183460469231731687303715884105728"}})"},
        {"Nominations", through(pallet_staking::nominations::NominationsCodec), "00" "2a000000" "00", 6,
         R"({"targets":[],"submittedIn":42,"suppressed":false})"},
        {"Nominations", through(pallet_staking::nominations::NominationsCodec), "08" + acct + zeros32 + "01000000" "01", 70,
         R"({"targets":[)" + numbersJson(0x11, 32) + "," + numbersJson(0, 32) + R"(],"submittedIn":1,"suppressed":true})"},
        {"StakingLedger", through(pallet_staking::staking_ledger::StakingLedgerCodec),
         acct + "9101" "1101" "04" "04" "0504" "08" "01000000" "02000000", 32 + 2 + 2 + 4 + 9,
         R"({"stash":)" + numbersJson(0x11, 32) +
             R"(,"total":"100","active":"68","unlocking":[{"value":"1","era":"257"}],"legacyClaimedRewards":[1,2]})"},
        {"ActiveEraInfo", through(pallet_staking::active_era_info::ActiveEraInfoCodec), "07000000" "00", 5,
         R"({"index":7,"start":null})"},
        {"ActiveEraInfo", through(pallet_staking::active_era_info::ActiveEraInfoCodec),
         "07000000" "01" "ffffffffffffffff", 13, R"({"index":7,"start":"18446744073709551615"})"},
        {"Exposure", through(sp_staking::exposure::ExposureCodec), "0c" "08" "04" + acct + "04", 1 + 1 + 1 + 33,
         R"({"total":"3","own":"2","others":[{"who":)" + numbersJson(0x11, 32) + R"(,"value":"1"}]})"},
        {"PagedExposureMetadata", through(sp_staking::paged_exposure_metadata::PagedExposureMetadataCodec),
         "0c" "08" "03000000" "02000000", 10, R"({"total":"3","own":"2","nominatorCount":3,"pageCount":2})"},
        {"ValidatorPrefs", through(pallet_staking::validator_prefs::ValidatorPrefsCodec), "02093d00" "00", 5,
         R"({"commission":"1000000","blocked":false})"},
        {"CollectionDetails", through(pallet_nfts::types::collection_details::CollectionDetailsCodec),
         acct + u128Hex(9) + "01000000" "02000000" "03000000" "04000000", 64,
         R"({"owner":)" + numbersJson(0x11, 32) +
             R"(,"ownerDeposit":"9","items":1,"itemMetadatas":2,"itemConfigs":3,"attributes":4})"},
        {"CollectionMetadata", through(pallet_nfts::types::collection_metadata::CollectionMetadataCodec),
         u128Hex(1) + "0c" "697066", 20, R"({"deposit":"1","data":[105,112,102]})"},
        {"ItemDetails", through(pallet_nfts::types::item_details::ItemDetailsCodec),
         acct + "08" + acct + "01" "07000000" + acct + "00" + acct + u128Hex(3), 32 + 1 + 37 + 33 + 48,
         R"({"owner":)" + numbersJson(0x11, 32) + R"(,"approvals":[[)" + numbersJson(0x11, 32) + ",7],[" + numbersJson(0x11, 32) +
             R"(,null]],"deposit":{"account":)" + numbersJson(0x11, 32) + R"(,"amount":"3"}})"},
        {"ItemMetadata", through(pallet_nfts::types::item_metadata::ItemMetadataCodec),
         "01" + acct + u128Hex(2) + "04" "61", 1 + 32 + 16 + 2,
         R"({"deposit":{"account":)" + numbersJson(0x11, 32) + R"(,"amount":"2"},"data":[97]})"},
        {"ItemMetadata", through(pallet_nfts::types::item_metadata::ItemMetadataCodec), "00" + u128Hex(2) + "00", 18,
         R"({"deposit":{"account":null,"amount":"2"},"data":[]})"},
        {"PendingSwap", through(pallet_nfts::types::pending_swap::PendingSwapCodec), "05000000" "00" "00" "09000000", 10,
         R"({"desiredCollection":5,"desiredItem":null,"price":null,"deadline":9})"},
        {"PendingSwap", through(pallet_nfts::types::pending_swap::PendingSwapCodec),
         "05000000" "01" "06000000" "01" + u128Hex(4) + "01" "09000000", 4 + 5 + 18 + 4,
         R"({"desiredCollection":5,"desiredItem":6,"price":{"amount":"4","direction":"Receive"},"deadline":9})"},
        {"EraBudget", through(pallet_security_budget::pallet::era_budget::EraBudgetCodec),
         u128Hex(1) + u128Hex(2) + u128Hex(3) + u128Hex(4) + u128Hex(5) + u128Hex(6) + u128Hex(7) + u128Hex(8) +
             "0a000000" "e803000000000000",
         140,
         R"({"grossIssuance":"1","stakingIssuance":"2","treasuryIssuance":"3","feeStaking":"4","failedAuthorTips":"5","retainedCarry":"6","total":"7","eligibleStake":"8","eligiblePoints":10,"durationMillis":"1000"})"},
    };
    for (const auto& c : cases) {
        // Several types appear in more than one row, so the hex is added to the type name to tell
        // which row failed.
        SCOPED_TRACE(std::string(c.type) + " " + c.hex);
        // Checks the row itself before the codec is run, since a miscounted literal would
        // otherwise look like a codec error. This one is fatal and ends the whole test, so later
        // rows are not reached.
        ASSERT_EQ(c.hex.size() / 2, c.size);
        const auto [size, json] = c.roundTrip(c.hex);
        // The hint has to be the exact encoded length, not just an upper bound. StakingLedger, for
        // example, must give 32 + 2 + 2 + 4 + 9 = 49.
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(json, c.json);
    }
}

// Such input does not come back byte for byte, so expectRoundTrip is given a third argument: the
// bytes that re-encoding must produce.
TEST(StorageValues, FlagBytesAboveOneReadAsTrueAndWriteBackAsOne) {
    // The last byte, 02, is the suppressed flag. It reads as true and is written as 01, while the
    // empty target list and the block number stay as they were.
    const auto n = expectRoundTrip(pallet_staking::nominations::NominationsCodec, "00" "00000000" "02", "00" "00000000" "01");
    EXPECT_TRUE(n.suppressed);
    // The same leniency applies to an option's leading byte: 05 counts as present, the eight value
    // bytes are still read after it, and 01 is written back.
    const auto era = expectRoundTrip(pallet_staking::active_era_info::ActiveEraInfoCodec, "01000000" "05" "0100000000000000",
                                     "01000000" "01" "0100000000000000");
    // Fatal on purpose, because the next line dereferences the optional.
    ASSERT_TRUE(era.start.has_value());
    EXPECT_EQ(era.start->value, 1);
}

TEST(StorageValues, BigIntegersStayBigInJson) {
    // The start value is only 5, which would fit an ordinary integer. The JSON kind must follow
    // the field's 64-bit width and not the size of the number, or the type seen by a reader would
    // change with the data.
    const auto era = pallet_staking::active_era_info::ActiveEraInfoCodec.decode(bytesOf("07000000" "01" "0500000000000000"));
    const auto json = era.toJson();
    EXPECT_TRUE(json.asMap().at("start").isBigInt());
    // A 32-bit field stays an ordinary integer, so both kinds occur side by side in one object.
    EXPECT_TRUE(json.asMap().at("index").isInt());
    // 140 zero bytes are a complete budget: eight 16-byte amounts, one four-byte integer and one
    // eight-byte integer. Even a zero duration has to be a big integer.
    const auto budget = pallet_security_budget::pallet::era_budget::EraBudgetCodec.decode(bytesOf(repeatHex("00", 140)));
    const auto budgetJson = budget.toJson();
    EXPECT_TRUE(budgetJson.asMap().at("durationMillis").isBigInt());
    EXPECT_TRUE(budgetJson.asMap().at("eligiblePoints").isInt());
}

TEST(StorageValues, ValuesDecodedTwiceAreEqualAndHashAlike) {
    using pallet_nfts::types::item_metadata::ItemMetadataCodec;
    using pallet_staking::nominations::NominationsCodec;
    // The leading 01 marks the deposit's account as present. The change made to the copy further
    // down dereferences that account, so the test depends on this byte.
    const std::string metadata = "01" + repeatHex("21", 32) + u128Hex(2) + "04" "61";
    const auto a = ItemMetadataCodec.decode(bytesOf(metadata));
    const auto b = ItemMetadataCodec.decode(bytesOf(metadata));
    EXPECT_TRUE(a == b);
    // Equal values need equal hashes. The reverse is not asserted for the changed copy below,
    // because unequal values may share a hash.
    EXPECT_EQ(a.hashCode(), b.hashCode());
    auto c = b;
    // Changes one byte, 0x21 to 0x22, deep inside an optional field. Equality therefore has to
    // compare the account's contents and not only whether one is present.
    c.deposit.account->bytes[0] = 0x22;
    EXPECT_FALSE(a == c);

    const std::string targets = "08" + repeatHex("31", 32) + repeatHex("32", 32) + "01000000" "00";
    const auto n1 = NominationsCodec.decode(bytesOf(targets));
    const auto n2 = NominationsCodec.decode(bytesOf(targets));
    EXPECT_TRUE(n1 == n2);
    EXPECT_EQ(n1.hashCode(), n2.hashCode());
    auto n3 = n2;
    // The two targets differ (0x31 and 0x32 bytes), so the swap keeps the same set of accounts in
    // another order. The lists must then compare unequal.
    std::swap(n3.targets[0], n3.targets[1]);
    EXPECT_FALSE(n1 == n3);
}

TEST(StorageValues, BytesAfterTheValueAreLeftUnread) {
    // The value takes five bytes, four for the index and one for the absent start. The two ff
    // bytes after it are the surplus.
    const scale::Bytes bytes = bytesOf("07000000" "00" "ffff");
    scale::ByteInput in(bytes);
    // Decoding from a reader, not from a byte string, leaves the position just behind the value. A
    // caller can go on from there to decode whatever follows, so 7 - 5 = 2 bytes must remain.
    const auto era = pallet_staking::active_era_info::ActiveEraInfoCodec.decode(in);
    EXPECT_EQ(era.index, 7u);
    EXPECT_EQ(in.remaining(), 2u);
}

TEST(StorageValues, AValueCutShortFailsWithTheRangeError) {
    // Each decoder is wrapped in a function that drops its result, since the value types differ
    // and only the failure matters here.
    struct Cut {
        const char* type;
        std::function<void(const scale::Bytes&)> decode;
        std::string hex;
    };
    // Every row ends at a different kind of read. AccountInfo lacks the last of its 80 bytes.
    // Nominations announces two targets (08 is the compact 2), which need 64 bytes, but only 37
    // follow. ActiveEraInfo stops before the option byte and ValidatorPrefs before the flag.
    // PendingSwap has the 16-byte amount of its price but not the direction byte after it.
    const Cut cuts[] = {
        {"AccountInfo", [](const scale::Bytes& b) { frame_system::account_info::AccountInfoCodec.decode(b); },
         repeatHex("00", 79)},
        {"Nominations (count past the end)",
         [](const scale::Bytes& b) { pallet_staking::nominations::NominationsCodec.decode(b); },
         "08" + repeatHex("31", 32) + "01000000" "00"},
        {"ActiveEraInfo (option past the end)",
         [](const scale::Bytes& b) { pallet_staking::active_era_info::ActiveEraInfoCodec.decode(b); }, "07000000"},
        {"ValidatorPrefs (bool past the end)",
         [](const scale::Bytes& b) { pallet_staking::validator_prefs::ValidatorPrefsCodec.decode(b); }, "00"},
        {"PendingSwap (inside the price)",
         [](const scale::Bytes& b) { pallet_nfts::types::pending_swap::PendingSwapCodec.decode(b); },
         "05000000" "00" "01" + repeatHex("00", 16)},
    };
    for (const auto& c : cuts) {
        SCOPED_TRACE(c.type);
        // The same message is expected wherever the input ends, so callers see one error for
        // truncation and not one for each type.
        EXPECT_EQ(errorMessage([&] { c.decode(bytesOf(c.hex)); }), scale::kPastEndMessage);
        // The message check does not look at the exception's type, so the input is decoded a
        // second time to pin that down.
        EXPECT_THROW(c.decode(bytesOf(c.hex)), errors::RangeError);
    }
}

} // namespace

} // namespace storage_values_test
