// The standard pallets' events on concrete bytes: decoding, JSON text, re-encoding (also where
// a lenient bool or option byte comes back as 1), sizes, equality and the failures of their
// nested values.
#include "generated_test_support.h"

#include "generated/zuvo/types/frame_system/pallet/event/event.h"
#include "generated/zuvo/types/pallet_assets/pallet/event/event.h"
#include "generated/zuvo/types/pallet_balances/pallet/event/event.h"
#include "generated/zuvo/types/pallet_grandpa/pallet/event/event.h"
#include "generated/zuvo/types/pallet_multisig/pallet/event/event.h"
#include "generated/zuvo/types/pallet_nfts/pallet/event/event.h"
#include "generated/zuvo/types/pallet_proxy/pallet/event/event.h"
#include "generated/zuvo/types/pallet_session/historical/pallet/event/event.h"
#include "generated/zuvo/types/pallet_session/pallet/event/event.h"
#include "generated/zuvo/types/pallet_staking/pallet/pallet/event/event.h"
#include "generated/zuvo/types/pallet_sudo/pallet/event/event.h"
#include "generated/zuvo/types/pallet_transaction_payment/pallet/event/event.h"
#include "generated/zuvo/types/pallet_vesting/pallet/event/event.h"

namespace standard_event_examples_test {

using namespace zuvo::generated;
using namespace zuvo::generated::testing;
using namespace zuvo::generated::types;
using zuvo::platform::errors::RangeError;

namespace {

// Takes one byte as two hex digits and fills a 32-byte account or hash with it. The digits are
// hex, so acct("11") pairs with numbersJson(0x11, 32), and acct("2a") with 0x2a.
std::string acct(std::string_view byte) {
    return repeatHex(byte, 32);
}

/// A decoding example: the bytes, the JSON text of the value, and the bytes it re-encodes to when
/// they differ from the input.
struct Example {
    std::string hex;
    std::string json;
    // Rows with two strings leave this empty, which stands for output equal to the input. Give it
    // where decoding normalizes a byte, such as a bool 02 that is written as 01.
    std::string reencoded = {};
};

// E is deduced from the codec alone. The rows have a fixed type, which lets callers pass plain
// braced lists without naming Example.
template <class E>
void expectExamples(const engine::Codec<E>& codec, std::initializer_list<Example> examples) {
    for (const auto& e : examples) {
        SCOPED_TRACE(e.hex);
        // The round trip returns the decoded value, so the JSON check looks at the result of the
        // same decode.
        const E value = expectRoundTrip(codec, e.hex, e.reencoded);
        EXPECT_EQ(jsonText(value.toJson()), e.json);
    }
}

struct Failure {
    std::string hex;
    std::string message;
};

// Compares the full message, so a row also checks which type reports the error: the event itself
// or an enum nested in it. The hex input is appended because rows of one list share this line.
template <class E>
void expectFailures(const engine::Codec<E>& codec, std::initializer_list<Failure> failures) {
    for (const auto& f : failures) {
        EXPECT_EQ(errorMessage([&] { codec.decode(bytesOf(f.hex)); }), f.message) << f.hex;
    }
}

// JSON of a dispatch info encoded as four zero bytes: two compact weights of one byte each, then
// the class and the pays-fee flag.
const std::string kZeroInfo = R"({"weight":{"refTime":"0","proofSize":"0"},"class":"Normal","paysFee":"Yes"})";

// The module error 030c02000000 reads as variant 3, module index 12 and four raw error bytes. The
// trailing 02 means different things in two rows: in UpgradeAuthorized it is a bool, which comes
// back as 01, while in RejectedInvalidAuthorizedUpgrade it is the index of BadOrigin and stays 02.
TEST(SystemEvents, Examples) {
    namespace ev = frame_system::pallet::event;
    expectExamples(ev::EventCodec, {
        {"02", R"({"CodeUpdated":null})"},
        {"0000000000", R"({"ExtrinsicSuccess":{"dispatchInfo":)" + kZeroInfo + "}}"},
        {"01" "030c02000000" "00000000",
         R"({"ExtrinsicFailed":{"dispatchError":{"Module":{"index":12,"error":[2,0,0,0]}},"dispatchInfo":)" + kZeroInfo + "}}"},
        {"06" + acct("11") + "02", R"({"UpgradeAuthorized":{"codeHash":)" + numbersJson(0x11, 32) + R"(,"checkVersion":true}})",
         "06" + acct("11") + "01"},
        {"05" + acct("01") + acct("02"), R"({"Remarked":{"sender":)" + numbersJson(1, 32) + R"(,"hash":)" + numbersJson(2, 32) + "}}"},
        {"07" + acct("11") + "02", R"({"RejectedInvalidAuthorizedUpgrade":{"codeHash":)" + numbersJson(0x11, 32) + R"(,"error":{"BadOrigin":null}}})"},
        {"03" + acct("2a"), R"({"NewAccount":{"account":)" + numbersJson(0x2a, 32) + "}}"},
    });
    // 1 for the event, 6 for the module error and 4 for the dispatch info.
    EXPECT_EQ(ev::EventCodec.decode(bytesOf("01" "030c02000000" "00000000")).sizeHint(), 11u);
    // BadOrigin has no fields, so the error adds a single byte: 1 + 32 + 1.
    EXPECT_EQ(ev::EventCodec.decode(bytesOf("07" + acct("11") + "02")).sizeHint(), 34u);
    // Indices are hex in the input and decimal in the message, so 0f is reported as 15. In the
    // last row the two zero bytes are the weights, which puts 03 at the place of the class.
    expectFailures(ev::EventCodec, {
        {"08", R"(Event: Invalid variant index: "8")"},
        {"01" "0f", R"(DispatchError: Invalid variant index: "15")"},
        {"00" "0000" "03" "00", R"(DispatchClass: Invalid variant index: "3")"},
    });
}

// Amounts print as decimal strings because a u128 can exceed what a JSON number holds exactly in
// many readers. Event indices are hex here: 15 is variant 21, the last valid one, and 16 is the 22
// refused below.
TEST(BalancesEvents, Examples) {
    namespace ev = pallet_balances::pallet::event;
    expectExamples(ev::EventCodec, {
        {"02" + acct("01") + acct("02") + u128Hex(1),
         R"({"Transfer":{"from":)" + numbersJson(1, 32) + R"(,"to":)" + numbersJson(2, 32) + R"(,"amount":"1"}})"},
        {"06" + acct("01") + acct("02") + u128Hex(7) + "01",
         R"({"ReserveRepatriated":{"from":)" + numbersJson(1, 32) + R"(,"to":)" + numbersJson(2, 32) + R"(,"amount":"7","destinationStatus":"Reserved"}})"},
        {"0e" + acct("03"), R"({"Upgraded":{"who":)" + numbersJson(3, 32) + "}}"},
        {"0f" + u128Hex(5), R"({"Issued":{"amount":"5"}})"},
        {"15" + u128Hex(10) + u128Hex(20), R"({"TotalIssuanceForced":{"old":"10","new":"20"}})"},
    });
    expectFailures(ev::EventCodec, {
        {"16", R"(Event: Invalid variant index: "22")"},
        {"ff", R"(Event: Invalid variant index: "255")"},
        {"06" + acct("01") + acct("02") + u128Hex(7) + "02", R"(BalanceStatus: Invalid variant index: "2")"},
    });

    // Decoding stops right after the event and leaves the rest to the caller.
    const scale::Bytes bytes = bytesOf("0f" + u128Hex(5) + "abcd");
    // Decoding from a ByteInput moves its position, unlike the calls that take a whole byte array.
    // The event uses 1 + 16 = 17 of the 19 bytes, so the two bytes abcd remain.
    scale::ByteInput in(bytes);
    EXPECT_EQ(ev::EventCodec.sizeHint(ev::EventCodec.decode(in)), 17u);
    EXPECT_EQ(in.remaining(), 2u);

    const engine::FixedBytes<32> who(scale::Bytes(32, 4));
    // Reserved and Unreserved have the same field types and values here; the variant alone tells
    // them apart.
    EXPECT_FALSE(ev::Event(ev::Reserved{who, 3}) == ev::Event(ev::Unreserved{who, 3}));
    // A value built by hand must equal one decoded from bytes. This also pins Reserved to index 4.
    EXPECT_TRUE(ev::Event(ev::Reserved{who, 3}) == ev::EventCodec.decode(bytesOf("04" + acct("04") + u128Hex(3))));
    // An amount read from the top of its 16 bytes survives JSON and re-encoding.
    const auto big = expectRoundTrip(ev::EventCodec, "0f" + repeatHex("ff", 16));
    // Sixteen ff bytes are 2^128 - 1. The exact digits show that the amount passes through no
    // narrower type on its way to text.
    EXPECT_EQ(jsonText(big.toJson()), R"({"Issued":{"amount":"340282366920938463463374607431768211455"}})");
}

TEST(StakingEvents, Examples) {
    namespace ev = pallet_staking::pallet::pallet::event;
    // The reward destination has a variable length, 00 alone or 03 with an account, so the amount
    // after it starts at a different offset. In the validator preferences 2800 the first byte is a
    // compact integer, 0x28 >> 2 = 10, and the second is the blocked flag. The page and the next
    // page are u32 values and print as numbers, unlike the amounts.
    expectExamples(ev::EventCodec, {
        {"05", R"({"StakersElected":null})"},
        {"0a", R"({"StakingElectionFailed":null})"},
        {"1001", R"({"ForceEra":{"mode":"ForceNew"}})"},
        {"1003", R"({"ForceEra":{"mode":"ForceAlways"}})"},
        {"00" + u32Hex(7) + u128Hex(100) + u128Hex(5), R"({"EraPaid":{"eraIndex":7,"validatorPayout":"100","remainder":"5"}})"},
        {"01" + acct("01") + "00" + u128Hex(10), R"({"Rewarded":{"stash":)" + numbersJson(1, 32) + R"(,"dest":{"Staked":null},"amount":"10"}})"},
        {"01" + acct("01") + "03" + acct("02") + u128Hex(10),
         R"({"Rewarded":{"stash":)" + numbersJson(1, 32) + R"(,"dest":{"Account":)" + numbersJson(2, 32) + R"(},"amount":"10"}})"},
        {"0c" + u32Hex(7) + acct("01") + u32Hex(0) + "00",
         R"({"PayoutStarted":{"eraIndex":7,"validatorStash":)" + numbersJson(1, 32) + R"(,"page":0,"next":null}})"},
        {"0c" + u32Hex(7) + acct("01") + u32Hex(0) + "01" + u32Hex(3),
         R"({"PayoutStarted":{"eraIndex":7,"validatorStash":)" + numbersJson(1, 32) + R"(,"page":0,"next":3}})"},
        {"0d" + acct("01") + "2800", R"({"ValidatorPrefsSet":{"stash":)" + numbersJson(1, 32) + R"(,"prefs":{"commission":"10","blocked":false}}})"},
    });
    // The pairs show what the inner choice costs. Rewarded grows from 1 + 32 + 1 + 16 = 50 to 82
    // when the destination holds an account. PayoutStarted grows from 1 + 4 + 32 + 4 + 1 = 42 to
    // 46 when a next page is present.
    const struct {
        std::string hex;
        size_t size;
    } sizes[] = {
        {"01" + acct("01") + "00" + u128Hex(10), 50},
        {"01" + acct("01") + "03" + acct("02") + u128Hex(10), 82},
        {"0c" + u32Hex(7) + acct("01") + u32Hex(0) + "00", 42},
        {"0c" + u32Hex(7) + acct("01") + u32Hex(0) + "01" + u32Hex(3), 46},
    };
    for (const auto& s : sizes) EXPECT_EQ(ev::EventCodec.decode(bytesOf(s.hex)).sizeHint(), s.size);
    // Neither event has fields, so the index is all there is to compare.
    EXPECT_FALSE(ev::EventCodec.decode(bytesOf("05")) == ev::EventCodec.decode(bytesOf("0a")));
    // The destination row ends right after its bad byte, without an amount. The message still
    // names RewardDestination, since fields are decoded in order and the first failure is the one
    // reported.
    expectFailures(ev::EventCodec, {
        {"13", R"(Event: Invalid variant index: "19")"},
        {"ff", R"(Event: Invalid variant index: "255")"},
        {"1004", R"(Forcing: Invalid variant index: "4")"},
        {"01" + acct("01") + "05", R"(RewardDestination: Invalid variant index: "5")"},
    });

    // Three events with the same fields are three different values with their own indices.
    const engine::FixedBytes<32> stash(scale::Bytes(32, 9));
    const ev::Event bonded = ev::Bonded{stash, 1};
    const ev::Event unbonded = ev::Unbonded{stash, 1};
    const ev::Event withdrawn = ev::Withdrawn{stash, 1};
    EXPECT_FALSE(bonded == unbonded);
    EXPECT_FALSE(unbonded == withdrawn);
    EXPECT_FALSE(bonded == withdrawn);
    // The first encoded byte is the variant index. A mix-up between these three would leave the
    // payload unchanged, so it has to be caught here.
    EXPECT_EQ(bonded.encode()[0], 6);
    EXPECT_EQ(unbonded.encode()[0], 7);
    EXPECT_EQ(withdrawn.encode()[0], 8);
}

TEST(TransactionPaymentSudoSessionHistoricalGrandpaVestingEvents, Examples) {
    // The fee comes before the tip. Both are u128, so the rows use different values, 7 and 1, to
    // make an exchange of the two visible in the JSON.
    expectExamples(pallet_transaction_payment::pallet::event::EventCodec, {
        {"00" + acct("01") + u128Hex(7) + u128Hex(1),
         R"({"TransactionFeePaid":{"who":)" + numbersJson(1, 32) + R"(,"actualFee":"7","tip":"1"}})"},
    });
    // A result is one byte, 00 for Ok and 01 for Err, and Ok carries nothing more. The last row
    // nests three levels after the event index 03: 01 for Err, 08 for Arithmetic and 01 for
    // Overflow. KeyChanged has an optional old key in front of a required new one, and its last
    // row shows the option byte 02 coming back as 01.
    expectExamples(pallet_sudo::pallet::event::EventCodec, {
        {"0000", R"({"Sudid":{"sudoResult":{"Ok":null}}})"},
        {"0001030c02000000", R"({"Sudid":{"sudoResult":{"Err":{"Module":{"index":12,"error":[2,0,0,0]}}}}})"},
        {"000102", R"({"Sudid":{"sudoResult":{"Err":{"BadOrigin":null}}}})"},
        {"02", R"({"KeyRemoved":null})"},
        {"0100" + acct("05"), R"({"KeyChanged":{"old":null,"new":)" + numbersJson(5, 32) + "}}"},
        {"0102" + acct("04") + acct("05"), R"({"KeyChanged":{"old":)" + numbersJson(4, 32) + R"(,"new":)" + numbersJson(5, 32) + "}}",
         "0101" + acct("04") + acct("05")},
        {"03010801", R"({"SudoAsDone":{"sudoResult":{"Err":{"Arithmetic":"Overflow"}}}})"},
    });
    // Session and schedule numbers in these small events are u32 and print as plain numbers.
    expectExamples(pallet_session::pallet::event::EventCodec, {
        {"01", R"({"NewQueued":null})"},
        {"00" + u32Hex(9), R"({"NewSession":{"sessionIndex":9}})"},
        {"03" + acct("06"), R"({"ValidatorReenabled":{"validator":)" + numbersJson(6, 32) + "}}"},
    });
    expectExamples(pallet_session::historical::pallet::event::EventCodec, {
        {"01" + u32Hex(5), R"({"RootsPruned":{"upTo":5}})"},
        {"00" + u32Hex(4), R"({"RootStored":{"index":4}})"},
    });
    // The authority list starts with a compact count: 00 is empty and 04 is one entry. An entry is
    // a pair of a 32-byte key and a u64, which prints as an inner array with the u64 as a string.
    expectExamples(pallet_grandpa::pallet::event::EventCodec, {
        {"0000", R"({"NewAuthorities":{"authoritySet":[]}})"},
        {"0004" + acct("07") + "0100000000000000", R"({"NewAuthorities":{"authoritySet":[[)" + numbersJson(7, 32) + R"(,"1"]]}})"},
        {"01", R"({"Paused":null})"},
        {"02", R"({"Resumed":null})"},
    });
    expectExamples(pallet_vesting::pallet::event::EventCodec, {
        {"02" + acct("08"), R"({"VestingCompleted":{"account":)" + numbersJson(8, 32) + "}}"},
        {"00" + acct("08") + u32Hex(2), R"({"VestingCreated":{"account":)" + numbersJson(8, 32) + R"(,"scheduleIndex":2}})"},
    });

    expectFailures(pallet_transaction_payment::pallet::event::EventCodec, {{"01", R"(Event: Invalid variant index: "1")"}});
    // The result has its own message form, without a type prefix or quotes. It appears when the
    // byte after the event index is neither 00 nor 01; once Err is chosen, a bad byte is reported
    // by DispatchError.
    expectFailures(pallet_sudo::pallet::event::EventCodec, {
        {"04", R"(Event: Invalid variant index: "4")"},
        {"0002", "Invalid index for Result: 2"},
        {"0001ff", R"(DispatchError: Invalid variant index: "255")"},
    });
    expectFailures(pallet_session::pallet::event::EventCodec, {{"04", R"(Event: Invalid variant index: "4")"}});
    expectFailures(pallet_session::historical::pallet::event::EventCodec, {{"02", R"(Event: Invalid variant index: "2")"}});
    expectFailures(pallet_grandpa::pallet::event::EventCodec, {{"03", R"(Event: Invalid variant index: "3")"}});
    expectFailures(pallet_vesting::pallet::event::EventCodec, {{"03", R"(Event: Invalid variant index: "3")"}});
    // An authority count larger than the input can hold is refused before anything is read.
    EXPECT_THROW(pallet_grandpa::pallet::event::EventCodec.decode(bytesOf("00fd03" + acct("07"))), RangeError);

    // Two results decoded separately are equal, Ok and Err alike; Ok and Err differ.
    namespace sudo = pallet_sudo::pallet::event;
    // One text has an Ok result and the other an Err with nested data. Each is decoded twice, so
    // equality and hash must rest on content and not on shared objects.
    for (const char* hexText : {"0000", "0001030c02000000"}) {
        const auto a = sudo::EventCodec.decode(bytesOf(hexText));
        const auto b = sudo::EventCodec.decode(bytesOf(hexText));
        EXPECT_TRUE(a == b) << hexText;
        EXPECT_EQ(a.hashCode(), b.hashCode()) << hexText;
    }
    EXPECT_FALSE(sudo::EventCodec.decode(bytesOf("0000")) == sudo::EventCodec.decode(bytesOf("000102")));
    // The two errors differ in one byte of the module error, 02 against 03. Comparison has to
    // reach the innermost field to see it.
    EXPECT_FALSE(sudo::EventCodec.decode(bytesOf("0001030c02000000")) ==
                 sudo::EventCodec.decode(bytesOf("0001030c03000000")));
}

TEST(MultisigAndProxyEvents, Examples) {
    namespace ms = pallet_multisig::pallet::event;
    namespace px = pallet_proxy::pallet::event;
    // Height and index are two u32 values, 8 bytes together.
    const std::string timepoint = u32Hex(100) + u32Hex(2);
    // The fields shared by approval, execution and cancellation: 32 + 8 + 32 + 32 = 104 bytes.
    const std::string fields = acct("01") + timepoint + acct("02") + acct("03");
    // This is a fragment, not complete JSON: it begins after the first field and leaves the object
    // open. The first key differs between events, approving or cancelling, and an executed event
    // appends its result.
    const std::string tail = R"("timepoint":{"height":100,"index":2},"multisig":)" + numbersJson(2, 32) + R"(,"callHash":)" + numbersJson(3, 32);
    expectExamples(ms::EventCodec, {
        {"01" + fields, R"({"MultisigApproval":{"approving":)" + numbersJson(1, 32) + "," + tail + "}}"},
        {"02" + fields + "00", R"({"MultisigExecuted":{"approving":)" + numbersJson(1, 32) + "," + tail + R"(,"result":{"Ok":null}}})"},
        {"03" + fields, R"({"MultisigCancelled":{"cancelling":)" + numbersJson(1, 32) + "," + tail + "}}"},
        {"04" + acct("01") + acct("03") + u128Hex(5) + u128Hex(6),
         R"({"DepositPoked":{"who":)" + numbersJson(1, 32) + R"(,"callHash":)" + numbersJson(3, 32) + R"(,"oldDeposit":"5","newDeposit":"6"}})"},
    });
    // 1 + 104 + 1 for Ok. The Err below adds one more byte for BadOrigin, so a size hint that
    // ignored the content of the result would fail one of the two.
    EXPECT_EQ(ms::EventCodec.decode(bytesOf("02" + fields + "00")).sizeHint(), 106u);
    EXPECT_EQ(ms::EventCodec.decode(bytesOf("02" + fields + "0102")).sizeHint(), 107u);
    // The second row has valid fields up to the result, whose byte 02 is neither Ok nor Err.
    expectFailures(ms::EventCodec, {
        {"05", R"(Event: Invalid variant index: "5")"},
        {"02" + fields + "02", "Invalid index for Result: 2"},
    });

    // The proxy type is one byte between fixed-size fields. In ProxyAdded a four-byte delay
    // follows it, so 01 and u32Hex(10) read as Presale with delay 10; in PureCreated 04 and 0700
    // read as Community with index 7.
    expectExamples(px::EventCodec, {
        {"0000", R"({"ProxyExecuted":{"result":{"Ok":null}}})"},
        {"04" + acct("01") + acct("02") + "01" + u32Hex(10),
         R"({"ProxyAdded":{"delegator":)" + numbersJson(1, 32) + R"(,"delegatee":)" + numbersJson(2, 32) + R"(,"proxyType":"Presale","delay":10}})"},
        {"06" + acct("01") + "01" + u128Hex(5) + u128Hex(6),
         R"({"DepositPoked":{"who":)" + numbersJson(1, 32) + R"(,"kind":"Announcements","oldDeposit":"5","newDeposit":"6"}})"},
        // The disambiguation index is two bytes, the delay four.
        {"01" + acct("01") + acct("02") + "04" "0700",
         R"({"PureCreated":{"pure":)" + numbersJson(1, 32) + R"(,"who":)" + numbersJson(2, 32) + R"(,"proxyType":"Community","disambiguationIndex":7}})"},
    });
    // The proxy type 5 is one past Community, which is 4. Both nested rows still carry the bytes
    // that follow the bad one, so the failure cannot be blamed on a short input.
    expectFailures(px::EventCodec, {
        {"07", R"(Event: Invalid variant index: "7")"},
        {"04" + acct("01") + acct("02") + "05" + u32Hex(10), R"(ProxyType: Invalid variant index: "5")"},
        {"06" + acct("01") + "02" + u128Hex(5) + u128Hex(6), R"(DepositKind: Invalid variant index: "2")"},
    });
    // One byte is given where the index needs two. A reader that took a single byte would accept
    // this input, so the exception confirms the width.
    EXPECT_THROW(px::EventCodec.decode(bytesOf("01" + acct("01") + acct("02") + "04" "07")), RangeError);
}

TEST(AssetsEvents, Examples) {
    namespace ev = pallet_assets::pallet::event;
    // Name and symbol are byte lists with a compact length: 08 announces two bytes and 04 one.
    // They print as numbers, not as text. The amount in Transferred has its first set byte at
    // position 12, so it is 16 * 2^96 = 2^100, a value that needs more than 64 bits.
    expectExamples(ev::EventCodec, {
        {"0d" + u32Hex(7), R"({"Destroyed":{"assetId":7}})"},
        {"00" + u32Hex(7) + acct("01") + acct("02"), R"({"Created":{"assetId":7,"creator":)" + numbersJson(1, 32) + R"(,"owner":)" + numbersJson(2, 32) + "}}"},
        {"0a" + u32Hex(7) + u32Hex(3) + u32Hex(0), R"({"AccountsDestroyed":{"assetId":7,"accountsDestroyed":3,"accountsRemaining":0}})"},
        {"0f" + u32Hex(7) + "084142" "0441" "0c" "00",
         R"({"MetadataSet":{"assetId":7,"name":[65,66],"symbol":[65],"decimals":12,"isFrozen":false}})"},
        {"0f" + u32Hex(7) + "00" "00" "0c" "02",
         R"({"MetadataSet":{"assetId":7,"name":[],"symbol":[],"decimals":12,"isFrozen":true}})",
         "0f" + u32Hex(7) + "00" "00" "0c" "01"},
        {"02" + u32Hex(1) + acct("01") + acct("02") + repeatHex("00", 12) + "10000000",
         R"({"Transferred":{"assetId":1,"from":)" + numbersJson(1, 32) + R"(,"to":)" + numbersJson(2, 32) + R"(,"amount":"1267650600228229401496703205376"}})"},
    });
    // Empty lists still cost a length byte each: 1 + 4 + 1 + 1 + 1 + 1 = 9.
    EXPECT_EQ(ev::EventCodec.decode(bytesOf("0f" + u32Hex(7) + "00" "00" "0c" "00")).sizeHint(), 9u);
    // A 64-byte name has a two-byte length.
    const auto longName = expectRoundTrip(ev::EventCodec, "0f" + u32Hex(7) + "0101" + repeatHex("61", 64) + "00" "0c" "00");
    // 0101 is 257, or 64 << 2 | 1. Compact lengths up to 63 fit one byte, so 64 is the first to
    // need a second: one byte more than the empty case for the length, and 64 for the name.
    EXPECT_EQ(longName.sizeHint(), 9u + 1 + 64);
    expectFailures(ev::EventCodec, {
        {"1a", R"(Event: Invalid variant index: "26")"},
        {"ff", R"(Event: Invalid variant index: "255")"},
    });
    // The length 08 promises two bytes of name but one is left, so the read runs past the end and
    // throws.
    EXPECT_THROW(ev::EventCodec.decode(bytesOf("0f" + u32Hex(7) + "0841")), RangeError);

    // Three accounts in a row, filled with different bytes, between an asset id and an amount.
    const std::string approved = "13" + u32Hex(1) + acct("01") + acct("02") + acct("03") + u128Hex(9);
    const auto a = ev::EventCodec.decode(bytesOf(approved));
    const auto b = ev::EventCodec.decode(bytesOf(approved));
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.hashCode(), b.hashCode());
    // The pair differs in nothing but the variant, and both events have the same single asset id.
    EXPECT_FALSE(ev::Event(ev::AssetFrozen{7}) == ev::Event(ev::AssetThawed{7}));
}

TEST(NftsEvents, ExamplesOfCollectionsItemsApprovalsAndMetadata) {
    namespace ev = pallet_nfts::pallet::event;
    // Collection 3 and item 9, the eight bytes that many of these events start with.
    const std::string ci = u32Hex(3) + u32Hex(9);
    // TeamChanged holds three independent options, so 000000 is three absent roles. In
    // ItemPropertiesLocked the bool byte 05 reads as true and is written as 01. Item lists begin
    // with a compact count, where 0c means three. A deadline is an optional u32: 0164000000 is the
    // present marker followed by 100.
    expectExamples(ev::EventCodec, {
        {"02" + u32Hex(5), R"({"Destroyed":{"collection":5}})"},
        {"03" + ci + acct("01"), R"({"Issued":{"collection":3,"item":9,"owner":)" + numbersJson(1, 32) + "}}"},
        {"0b" + u32Hex(3) + "000000", R"({"TeamChanged":{"collection":3,"issuer":null,"admin":null,"freezer":null}})"},
        {"0b" + u32Hex(3) + "02" + acct("01") + "00" "00",
         R"({"TeamChanged":{"collection":3,"issuer":)" + numbersJson(1, 32) + R"(,"admin":null,"freezer":null}})",
         "0b" + u32Hex(3) + "01" + acct("01") + "00" "00"},
        {"0c" + ci + acct("01") + acct("02") + "00",
         R"({"TransferApproved":{"collection":3,"item":9,"owner":)" + numbersJson(1, 32) + R"(,"delegate":)" + numbersJson(2, 32) + R"(,"deadline":null}})"},
        {"0c" + ci + acct("01") + acct("02") + "0164000000",
         R"({"TransferApproved":{"collection":3,"item":9,"owner":)" + numbersJson(1, 32) + R"(,"delegate":)" + numbersJson(2, 32) + R"(,"deadline":100}})"},
        {"08" + ci + "0005", R"({"ItemPropertiesLocked":{"collection":3,"item":9,"lockMetadata":false,"lockAttributes":true}})",
         "08" + ci + "0001"},
        {"14" + u32Hex(3) + "00", R"({"Redeposited":{"collection":3,"successfulItems":[]}})"},
        {"14" + u32Hex(3) + "0c" + u32Hex(1) + u32Hex(2) + u32Hex(5), R"({"Redeposited":{"collection":3,"successfulItems":[1,2,5]}})"},
        {"12" + ci + "0101" + repeatHex("07", 64), R"({"ItemMetadataSet":{"collection":3,"item":9,"data":)" + numbersJson(7, 64) + "}}"},
    });
    // With all three roles set the team event takes 1 + 4 + 3 * 33 = 104 bytes, against 8 with
    // none. An optional deadline adds 4 bytes to 74, because its marker byte is counted in both
    // cases. The 64-byte metadata needs a two-byte length.
    const struct {
        std::string hex;
        size_t size;
    } sizes[] = {
        {"0b" + u32Hex(3) + "000000", 8},
        {"0b" + u32Hex(3) + "01" + acct("01") + "01" + acct("02") + "01" + acct("03"), 104},
        {"0c" + ci + acct("01") + acct("02") + "00", 74},
        {"0c" + ci + acct("01") + acct("02") + "0164000000", 78},
        {"14" + u32Hex(3) + "00", 6},
        {"12" + ci + "0101" + repeatHex("07", 64), 9 + 2 + 64},
    };
    for (const auto& s : sizes) EXPECT_EQ(ev::EventCodec.decode(bytesOf(s.hex)).sizeHint(), s.size) << s.hex;

    // The middle role is absent while its neighbours are set, so the two accounts are read
    // correctly only if each option consumes exactly its own bytes.
    const std::string team = "0b" + u32Hex(3) + "01" + acct("01") + "00" "01" + acct("02");
    EXPECT_TRUE(ev::EventCodec.decode(bytesOf(team)) == ev::EventCodec.decode(bytesOf(team)));
    // The same account sits in the issuer's place on one side and in the admin's on the other.
    // Both encodings are 40 bytes long, so it is the position that makes the values unequal.
    EXPECT_FALSE(ev::EventCodec.decode(bytesOf("0b" + u32Hex(3) + "01" + acct("01") + "00" "00")) ==
                 ev::EventCodec.decode(bytesOf("0b" + u32Hex(3) + "00" "01" + acct("01") + "00")));
    EXPECT_FALSE(ev::Event(ev::ItemTransferLocked{3, 9}) == ev::Event(ev::ItemTransferUnlocked{3, 9}));
}

TEST(NftsEvents, ExamplesOfAttributesPricesSwapsAndRetirement) {
    namespace ev = pallet_nfts::pallet::event;
    const std::string ci = u32Hex(3) + u32Hex(9);
    // An optional price: the present marker, a u128 of 1000 and the direction 00, which is Send.
    // That is 18 bytes.
    const std::string price = "01" + u128Hex(1000) + "00";
    // The 00 before the price is the absent desired item, which means the swap names a collection
    // without a particular item. The deadline closes the fields.
    const std::string swap = ci + u32Hex(4) + "00" + price + u32Hex(5000);
    const std::string swapJson = R"({"offeredCollection":3,"offeredItem":9,"desiredCollection":4,"desiredItem":null,"price":{"amount":"1000","direction":"Send"},"deadline":5000})";
    // The fields after an enum depend on its variant. UsedToClaim carries a u32, so 00 and 12 are
    // followed by the value, while TransferDisabled carries nothing and its value comes at once.
    // The namespace works the same way: 01 stands alone and 03 brings an account. The phase 01 is
    // a number and prints as 1, whereas the completion flag 02 is a bool and is normalized to 01.
    expectExamples(ev::EventCodec, {
        {"27" + u32Hex(5) + u32Hex(120) + "01", R"({"CollectionRetirementProgress":{"collection":5,"removed":120,"phase":1}})"},
        {"1c00", R"({"NextCollectionIdIncremented":{"nextId":null}})"},
        {"1c01" + u32Hex(4), R"({"NextCollectionIdIncremented":{"nextId":4}})"},
        {"29" + ci + acct("01") + u32Hex(16) + "02",
         R"({"DelegateCleanupProgress":{"collection":3,"item":9,"delegate":)" + numbersJson(1, 32) + R"(,"removed":16,"complete":true}})",
         "29" + ci + acct("01") + u32Hex(16) + "01"},
        {"15" + u32Hex(3) + "00" "046b" "0476" "01",
         R"({"AttributeSet":{"collection":3,"maybeItem":null,"key":[107],"value":[118],"namespace":{"CollectionOwner":null}}})"},
        {"15" + u32Hex(3) + "00" "046b" "0476" "03" + acct("02"),
         R"({"AttributeSet":{"collection":3,"maybeItem":null,"key":[107],"value":[118],"namespace":{"Account":)" + numbersJson(2, 32) + "}}}"},
        {"25" + u32Hex(3) + "01" + u32Hex(9) + "00" + u32Hex(12) + "00",
         R"({"PalletAttributeSet":{"collection":3,"item":9,"attribute":{"UsedToClaim":12},"value":[]}})"},
        {"25" + u32Hex(3) + "01" + u32Hex(9) + "01" "0476",
         R"({"PalletAttributeSet":{"collection":3,"item":9,"attribute":{"TransferDisabled":null},"value":[118]}})"},
        {"1f" + ci + u128Hex(1000) + acct("01") + acct("02"),
         R"({"ItemBought":{"collection":3,"item":9,"price":"1000","seller":)" + numbersJson(1, 32) + R"(,"buyer":)" + numbersJson(2, 32) + "}}"},
        {"21" + swap, R"({"SwapCreated":)" + swapJson + "}"},
        {"22" + swap, R"({"SwapCancelled":)" + swapJson + "}"},
        {"24" + ci + "03" + acct("05"), R"({"PreSignedAttributesSet":{"collection":3,"item":9,"namespace":{"Account":)" + numbersJson(5, 32) + "}}}"},
    });
    // The first two rows fail at the event index, the others in a nested enum after valid fields.
    // The price row stops at the bad direction, before any deadline.
    expectFailures(ev::EventCodec, {
        {"2a", R"(Event: Invalid variant index: "42")"},
        {"ff", R"(Event: Invalid variant index: "255")"},
        {"15" + u32Hex(3) + "00" "046b" "0476" "04", R"(AttributeNamespace: Invalid variant index: "4")"},
        {"25" + u32Hex(3) + "01" + u32Hex(9) + "02", R"(PalletAttributes: Invalid variant index: "2")"},
        {"21" + ci + u32Hex(4) + "00" "01" + u128Hex(1000) + "02", R"(PriceDirection: Invalid variant index: "2")"},
    });

    // The same swap fields behind the two indices: the bytes differ in the first byte only.
    const auto created = ev::EventCodec.decode(bytesOf("21" + swap));
    const auto cancelled = ev::EventCodec.decode(bytesOf("22" + swap));
    EXPECT_FALSE(created == cancelled);
    // These copies are mutable because the index byte of one is overwritten below. Once the first
    // bytes agree, the comparison of the whole arrays shows that the payloads are identical.
    scale::Bytes a = created.encode();
    scale::Bytes b = cancelled.encode();
    EXPECT_EQ(a[0], 0x21);
    EXPECT_EQ(b[0], 0x22);
    a[0] = b[0];
    EXPECT_EQ(a, b);

    // The sizes vary the options one by one. A swap without item and price takes 1 + 8 + 4 + 1 + 1
    // + 4 = 19 bytes; a desired item adds 4 and a price 17, which gives 40. The claimed swap goes
    // from 86 to 103 by the same 17. In the attribute row the 66 is a two-byte length and a key of
    // 64 bytes.
    const struct {
        std::string hex;
        size_t size;
    } sizes[] = {
        {"21" + ci + u32Hex(4) + "00" "00" + u32Hex(1), 19},
        {"21" + ci + u32Hex(4) + "01" + u32Hex(8) + price + u32Hex(1), 40},
        {"23" + ci + acct("01") + ci + acct("02") + "00" + u32Hex(1), 86},
        {"23" + ci + acct("01") + ci + acct("02") + price + u32Hex(1), 103},
        {"15" + u32Hex(3) + "00" "0101" + repeatHex("6b", 64) + "00" "00", 1 + 4 + 1 + 66 + 1 + 1},
    };
    for (const auto& s : sizes) EXPECT_EQ(ev::EventCodec.decode(bytesOf(s.hex)).sizeHint(), s.size) << s.hex;

    // The price here is a required u128, followed by the optional buyer: 50, then the marker 01
    // and the account.
    const std::string priced = "1d" + ci + u128Hex(50) + "01" + acct("03");
    const auto p = expectRoundTrip(ev::EventCodec, priced);
    EXPECT_TRUE(p == ev::EventCodec.decode(bytesOf(priced)));
    EXPECT_EQ(jsonText(p.toJson()), R"({"ItemPriceSet":{"collection":3,"item":9,"price":"50","whitelistedBuyer":)" + numbersJson(3, 32) + "}}");
    // Removing the buyer while keeping collection, item and price must give a different value.
    EXPECT_FALSE(p == ev::EventCodec.decode(bytesOf("1d" + ci + u128Hex(50) + "00")));
}

} // namespace

} // namespace standard_event_examples_test
