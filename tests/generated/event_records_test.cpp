// Runtime events, phases, event records and the block's event list (System.Events): the pallet
// dispatch of every event of every pallet, the record examples, and a mixed list that decodes
// whole or fails whole.
#include "generated_test_support.h"
#include "variant_samples.h"

#include "generated/zuvo/types/frame_system/event_record/event_record.h"

#include <map>
#include <set>
#include <vector>

namespace event_records_test {

using namespace zuvo::generated;
using namespace zuvo::generated::testing;
using namespace zuvo::generated::types;
namespace re = zuvo_runtime::runtime_event;
namespace ph = frame_system::phase;
namespace er = frame_system::event_record;
using zuvo::platform::errors::RangeError;
namespace hex = zuvo::platform::hex;

namespace {

// Takes the two hex digits of one byte and gives 64 digits, the 32 bytes of an account or a topic:
// account("07") is 07 written 32 times.
std::string account(std::string_view byte) {
    return repeatHex(byte, 32);
}

TEST(Phase, VariantsJsonAndFirstBadIndex) {
    // ApplyExtrinsic takes 5 bytes, its index and a u32; the other two phases are the index byte
    // alone.
    const VariantBytes rows[] = {{"ApplyExtrinsic", 5, 5}, {"Finalization", 1, 1}, {"Initialization", 1, 1}};
    expectVariantTable(ph::PhaseCodec, "Phase", rows);
    // The u32 is little-endian, so 07000000 after the index byte 00 reads as 7.
    EXPECT_EQ(jsonText(expectRoundTrip(ph::PhaseCodec, "0007000000").toJson()), "{\"ApplyExtrinsic\":7}");
    EXPECT_EQ(jsonText(expectRoundTrip(ph::PhaseCodec, "01").toJson()), R"({"Finalization":null})");
    EXPECT_EQ(jsonText(expectRoundTrip(ph::PhaseCodec, "02").toJson()), R"({"Initialization":null})");
    EXPECT_TRUE(ph::PhaseCodec.decode(bytesOf("01")) == ph::Phase(ph::kFinalization));
    EXPECT_FALSE(ph::Phase(ph::kFinalization) == ph::Phase(ph::kInitialization));
}

/// The runtime's pallets that raise events: index, JSON key and number of events.
struct PalletRow {
    // The byte that leads the encoded runtime event. It does not follow the row's position:
    // Staking, 10, stands before Session, 5.
    uint8_t index;
    std::string_view name;
    // Also the first event index the pallet does not know, since its events are numbered from 0
    // without gaps up to this count in the failure cases below.
    size_t events;
};

// In the declaration order of RuntimeEvent's variants.
constexpr PalletRow kPallets[] = {
    {0, "System", 8},         {2, "Balances", 22},         {3, "TransactionPayment", 1},
    {4, "Sudo", 4},           {10, "Staking", 19},         {5, "Session", 4},
    {6, "Historical", 2},     {8, "Grandpa", 3},           {11, "Vesting", 3},
    {12, "AiPredictions", 47}, {13, "RewardReserve", 32},  {14, "Multisig", 5},
    {15, "Proxy", 7},         {16, "Assets", 26},          {17, "Nfts", 42},
    {18, "ZuvoWorlds", 5},    {19, "IssuanceCap", 2},      {20, "SecurityBudget", 18},
    {21, "ValidatorSecurity", 2}, {22, "FounderCustody", 2}, {24, "Amm", 3},
    {26, "EquivocationPenalties", 3}, {27, "ZuvoNelkAssetAllocator", 8},
};

/// One pallet event wrapped in its runtime event: the pallet index byte before the pallet
/// event's own bytes, the same hash, and the JSON {"<Pallet>": {"<Variant>": ...}} with nothing
/// else in it. Not a template, so that the 268 events share one body.
void expectWrapped(const PalletRow& row, std::string_view variant, const re::RuntimeEvent& event,
                   const scale::Bytes& innerBytes, const json::Value& innerJson, size_t innerHash) {
    // Labels a failure as Pallet.Variant, because hundreds of events pass through these same
    // lines.
    const std::string what = std::string(row.name) + "." + std::string(variant);
    // The braces make a buffer holding one byte, the pallet index. The inner bytes follow
    // unchanged, so the wrapped size is the inner size plus one.
    scale::Bytes expected{row.index};
    expected.insert(expected.end(), innerBytes.begin(), innerBytes.end());
    const scale::Bytes bytes = expectSampleRoundTrip(re::RuntimeEventCodec, event, expected.size(), what);
    EXPECT_EQ(bytes, expected) << what;
    // The pallet index takes no part in the hash. Events of two pallets may therefore share a
    // hash, and equality has to tell them apart.
    EXPECT_EQ(event.hashCode(), innerHash) << what;

    const json::Value json = event.toJson();
    // The single entry is asserted before begin() is dereferenced; an empty map would otherwise be
    // read past its end. The same holds for the inner map below.
    ASSERT_EQ(json.asMap().size(), 1u) << what;
    EXPECT_EQ(json.asMap().begin()->first, row.name);
    const json::Value& beneath = json.asMap().begin()->second;
    ASSERT_TRUE(beneath.isMap()) << what;
    ASSERT_EQ(beneath.asMap().size(), 1u) << what;
    EXPECT_EQ(beneath.asMap().begin()->first, variant);
    EXPECT_EQ(jsonText(beneath), jsonText(innerJson)) << what;
    // The text written without a tree is the tree's text.
    EXPECT_EQ(event.toJsonText(), jsonText(json)) << what;
}

// Walks the variants of RuntimeEvent and the rows of kPallets in step, then sends the samples of
// every pallet event through expectWrapped.
TEST(RuntimeEvent, EveryEventOfEveryPalletDispatchesByPalletIndex) {
    size_t pallet = 0;
    size_t total = 0;
    forEachVariant<re::RuntimeEvent>([&]<class P>(std::type_identity<P>) {
        // A failed ASSERT leaves this lambda, not the whole test. The walk then goes on, but
        // pallet is not advanced, so later calls stop here as well and the table is not read past
        // its end.
        ASSERT_LT(pallet, std::size(kPallets));
        // Rows are matched by position, so a pallet added to RuntimeEvent needs its row at the
        // same place in the table.
        const PalletRow& row = kPallets[pallet++];
        EXPECT_EQ(P::codecIndex, row.index) << row.name;
        EXPECT_EQ(P::variantName, row.name);
        using PalletEvent = decltype(P::value0);
        // Ties the table's event count to the variant type itself, so a new event shows up here
        // under its pallet's name and not just in the total.
        EXPECT_EQ(std::variant_size_v<typename PalletEvent::Variant>, row.events) << row.name;

        for (const auto& variant : variantSamples<PalletEvent>()) {
            ++total;
            // Both fillings of a variant are wrapped, while total counts the variant once: 268
            // variants make 536 calls of expectWrapped.
            for (const PalletEvent* inner : {&variant.lean, &variant.full}) {
                expectWrapped(row, variant.name, P{*inner}, inner->encode(), inner->toJson(), inner->hashCode());
            }
        }
    });
    // The bound inside the lambda catches too many pallets; this catches rows left over when there
    // are too few.
    EXPECT_EQ(pallet, std::size(kPallets));
    EXPECT_EQ(total, 268u);
}

// Tries every byte value that is missing from kPallets: the gaps, such as 1, 7 and 9, and
// everything from 28 to 255.
TEST(RuntimeEvent, IndicesOfNoPalletFail) {
    std::set<unsigned> known;
    for (const auto& row : kPallets) known.insert(row.index);
    std::vector<unsigned> unknown;
    for (unsigned n = 0; n < 256; ++n) {
        if (!known.contains(n)) unknown.push_back(n);
    }
    // The 23 rows must have 23 different indices. A duplicate would shrink the set and leave more
    // than 233 unknown values.
    ASSERT_EQ(unknown.size(), 256u - 23u);
    EXPECT_EQ(unknown[0], 1u);
    for (unsigned n : unknown) {
        // Followed by bytes that every pallet would accept as an event: only the index decides.
        const scale::Bytes bytes{static_cast<uint8_t>(n), 0, 0, 0, 0, 0};
        // The message names RuntimeEvent and gives the index in decimal, which shows that the
        // pallet byte was refused before any pallet event was read.
        EXPECT_EQ(errorMessage([&] { re::RuntimeEventCodec.decode(bytes); }),
                  "RuntimeEvent: Invalid variant index: \"" + std::to_string(n) + "\"");
    }
}

// The error raised deep inside must come out with its own text, without the names of the enclosing
// types put in front.
TEST(RuntimeEvent, AnInnerFailurePassesThroughUnchanged) {
    struct Case {
        std::string hex;
        std::string message;
    };
    // The first five cases use the first index past a pallet's events: 0216 is Balances, index 2,
    // with event 0x16 = 22, and Balances has events 0 to 21. The Sudo cases fail in the result
    // byte and then one level deeper in the error, and the last one in the mode of Staking's
    // ForceEra.
    const Case cases[] = {
        {"0008", R"(Event: Invalid variant index: "8")"},
        {"0216", R"(Event: Invalid variant index: "22")"},
        {"112a", R"(Event: Invalid variant index: "42")"},
        {"0f07", R"(Event: Invalid variant index: "7")"},
        {"1b08", R"(Event: Invalid variant index: "8")"},
        {"0400" "02", "Invalid index for Result: 2"},
        {"0400" "010f", R"(DispatchError: Invalid variant index: "15")"},
        {"0a1004", R"(Forcing: Invalid variant index: "4")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorMessage([&] { re::RuntimeEventCodec.decode(bytesOf(c.hex)); }), c.message) << c.hex;
    }
    // Destroyed of Assets needs a four-byte id and gets three bytes, so this is a read past the
    // end and not a bad index.
    EXPECT_THROW(re::RuntimeEventCodec.decode(bytesOf("100d070000")), RangeError);
}

// Events with the same name, and partly the same fields, occur in several pallets. The pallet they
// are wrapped in must keep them apart in equality, in bytes and in JSON.
TEST(RuntimeEvent, NamesakesOfDifferentPalletsDiffer) {
    namespace bal = pallet_balances::pallet::event;
    namespace stk = pallet_staking::pallet::pallet::event;
    namespace ast = pallet_assets::pallet::event;
    namespace nft = pallet_nfts::pallet::event;
    // Round brackets give 32 bytes of value 7; braces would give the two bytes 32 and 7.
    const engine::FixedBytes<32> who(scale::Bytes(32, 7));

    const re::RuntimeEvent balancesSlashed = re::Balances{bal::Slashed{who, 5}};
    const re::RuntimeEvent stakingSlashed = re::Staking{stk::Slashed{who, 5}};
    EXPECT_FALSE(balancesSlashed == stakingSlashed);
    // Both events hold the same account and amount. The bytes differ in the pallet index, 02
    // against 0a, and in the event index, 09 against 02.
    EXPECT_EQ(hex::encodeBare(balancesSlashed.encode()), "0209" + account("07") + u128Hex(5));
    EXPECT_EQ(hex::encodeBare(stakingSlashed.encode()), "0a02" + account("07") + u128Hex(5));

    const re::RuntimeEvent assetsCreated = re::Assets{ast::Created{3, who, who}};
    const re::RuntimeEvent nftsCreated = re::Nfts{nft::Created{3, who, who}};
    EXPECT_FALSE(assetsCreated == nftsCreated);
    EXPECT_EQ(assetsCreated.toJson().asMap().begin()->first, "Assets");
    EXPECT_EQ(nftsCreated.toJson().asMap().begin()->first, "Nfts");

    const re::RuntimeEvent assetsDestroyed = re::Assets{ast::Destroyed{5}};
    const re::RuntimeEvent nftsDestroyed = re::Nfts{nft::Destroyed{5}};
    EXPECT_FALSE(assetsDestroyed == nftsDestroyed);
    EXPECT_EQ(hex::encodeBare(assetsDestroyed.encode()), "100d05000000");
    EXPECT_EQ(hex::encodeBare(nftsDestroyed.encode()), "110205000000");

    // The two Issued events order their fields differently: Assets has the account before the 9,
    // Nfts has it after.
    const re::RuntimeEvent assetsIssued = re::Assets{ast::Issued{3, who, 9}};
    const re::RuntimeEvent nftsIssued = re::Nfts{nft::Issued{3, 9, who}};
    EXPECT_FALSE(assetsIssued == nftsIssued);
    // Byte 0 is the pallet index, so byte 1 is the event's own index within its pallet.
    EXPECT_EQ(assetsIssued.encode()[1], 1);
    EXPECT_EQ(nftsIssued.encode()[1], 3);
}

TEST(RuntimeEvent, WorkedExamples) {
    struct Case {
        std::string hex;
        std::string json;
    };
    // The JSON writes u128 amounts as strings and u32 values as numbers, and an event without
    // fields as null. In the retirement case the index 0x27 is 39 and 78000000 is the
    // little-endian 120.
    const Case cases[] = {
        {"0002", R"({"System":{"CodeUpdated":null}})"},
        {"020f" + u128Hex(5), R"({"Balances":{"Issued":{"amount":"5"}}})"},
        {"0801", R"({"Grandpa":{"Paused":null}})"},
        {"100d07000000", R"({"Assets":{"Destroyed":{"assetId":7}}})"},
        {"110205000000", R"({"Nfts":{"Destroyed":{"collection":5}}})"},
        {"1106" "03000000" "09000000", R"({"Nfts":{"ItemTransferLocked":{"collection":3,"item":9}}})"},
        {"1127" "05000000" "78000000" "01", R"({"Nfts":{"CollectionRetirementProgress":{"collection":5,"removed":120,"phase":1}}})"},
        {"0a05", R"({"Staking":{"StakersElected":null}})"},
    };
    for (const auto& c : cases) {
        // Adds the hex of the case to failures reported inside expectRoundTrip, which does not
        // receive a label of its own here.
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(jsonText(expectRoundTrip(re::RuntimeEventCodec, c.hex).toJson()), c.json);
    }
}

TEST(EventRecord, WorkedExamples) {
    // Four bytes: phase 01, pallet 00, event 02 and a topic count of 00.
    const auto finalization = expectRoundTrip(er::EventRecordCodec, "01000200");
    EXPECT_EQ(jsonText(finalization.toJson()),
              R"({"phase":{"Finalization":null},"event":{"System":{"CodeUpdated":null}},"topics":[]})");
    EXPECT_EQ(er::EventRecordCodec.sizeHint(finalization), 4u);

    const std::string issued = "0007000000" "020f" + u128Hex(5) + "00";
    // 48 digits are 24 bytes: 5 of phase, 2 of indices, 16 of amount and 1 of topic count. This
    // checks the hand-built input before it is decoded.
    ASSERT_EQ(issued.size(), 48u);
    const auto record = expectRoundTrip(er::EventRecordCodec, issued);
    EXPECT_EQ(jsonText(record.toJson()),
              R"({"phase":{"ApplyExtrinsic":7},"event":{"Balances":{"Issued":{"amount":"5"}}},"topics":[]})");
    EXPECT_TRUE(record.event.is<re::Balances>());

    const std::string killed = "0001000000" "0004" + account("2a") + "00";
    EXPECT_EQ(jsonText(expectRoundTrip(er::EventRecordCodec, killed).toJson()),
              R"({"phase":{"ApplyExtrinsic":1},"event":{"System":{"KilledAccount":{"account":)" +
                  numbersJson(0x2a, 32) + R"(}}},"topics":[]})");

    // Two topics: the count byte 08, then 64 bytes; each topic prints as its 32 numbers.
    const std::string topics = "01000208" + account("01") + account("02");
    const auto withTopics = expectRoundTrip(er::EventRecordCodec, topics);
    ASSERT_EQ(withTopics.topics.size(), 2u);
    // One byte of phase, two of event, one of count and 2 * 32 of topics make 68.
    EXPECT_EQ(er::EventRecordCodec.sizeHint(withTopics), 68u);
    EXPECT_EQ(jsonText(withTopics.toJson().asMap().at("topics")),
              "[" + numbersJson(1, 32) + "," + numbersJson(2, 32) + "]");
    // Records compare their topics by content, position by position.
    EXPECT_FALSE(withTopics == er::EventRecordCodec.decode(bytesOf("01000208" + account("02") + account("01"))));
    // Phase and event are the same in both records, so the topics alone must make them unequal.
    EXPECT_FALSE(withTopics == finalization);

    // The phase is the first thing read in a record and has indices 0 to 2, so 3 fails before the
    // valid event behind it is reached.
    EXPECT_EQ(errorMessage([] { er::EventRecordCodec.decode(bytesOf("03000200")); }),
              R"(Phase: Invalid variant index: "3")");
}

TEST(SystemEvents, AnEmptyListIsTheCountZero) {
    const auto none = expectRoundTrip(er::EventRecordsCodec, "00");
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(jsonText(engine::toJson(none)), "[]");
}

/// Builds the bytes of a System.Events value record by record and remembers where chosen bytes
/// of it lie.
class EventListBuilder {
public:
    /// Appends a record; `marks` name byte offsets inside the record's own hex.
    void add(const std::string& recordHex, std::initializer_list<std::pair<std::string, size_t>> marks = {}) {
        // The body is hex, two digits to a byte, so half its length is where the new record
        // starts. The marks must be set before the record is appended, or they would point past
        // it. A name used twice keeps the later place.
        for (const auto& [name, offset] : marks) _marks[name] = _body.size() / 2 + offset;
        _body += recordHex;
        ++_count;
    }
    std::string hex() const {
        // Fewer than 64 records: a one-byte compact count.
        return hex::encodeBare(scale::Bytes{static_cast<uint8_t>(_count << 2)}) + _body;
    }
    /// The offset of a marked byte in the whole value.
    size_t at(const std::string& mark) const { return 1 + _marks.at(mark); }
    size_t count() const { return _count; }

private:
    // Hex digits of the records alone, without the count.
    std::string _body;
    size_t _count = 0;
    std::map<std::string, size_t> _marks;
};

/// A record of the extrinsic `index` holding the runtime event `eventHex`, no topics.
std::string applyExtrinsic(uint32_t index, const std::string& eventHex) {
    // Phase index 00 and the u32 fill bytes 0 to 4. The pallet index is therefore byte 5 of the
    // record, the event's own index byte 6 and its first field byte 7; the marks in mixedList rest
    // on this layout. The closing 00 is the empty topic list.
    return "00" + u32Hex(index) + eventHex + "00";
}

/// The first event of a chain pallet whose sample (full) the list carries, and its own index
/// count: the first index the pallet does not know.
template <class P>
std::string chainPalletRecord(EventListBuilder& list, uint32_t extrinsic, size_t events) {
    using PalletEvent = decltype(P::value0);
    const re::RuntimeEvent event = P{sample<PalletEvent>(Fill::full)};
    // The mark carries the pallet's name and points at byte 6, the event's own index, right after
    // the phase and the pallet index.
    list.add(applyExtrinsic(extrinsic, hex::encodeBare(event.encode())),
             {{std::string(P::variantName), 6}});
    return "Event: Invalid variant index: \"" + std::to_string(events) + "\"";
}

// A valid list together with the ways to break it. The first element of a corruption must be a
// mark set in the list, since at() throws for any other name.
struct MixedList {
    EventListBuilder list;
    /// Inner bytes to change, the byte to write there and the message the whole list then fails with.
    std::vector<std::tuple<std::string, uint8_t, std::string>> corruptions;
};

// Builds twelve records by hand and ten from samples, 22 in all, with extrinsic numbers that do
// not decrease. Other tests address the records by position, so an inserted record shifts their
// indices.
MixedList mixedList() {
    MixedList m;
    auto& list = m.list;
    list.add("02" "0002" "00");                                                        // Initialization: System CodeUpdated
    list.add(applyExtrinsic(0, "0000" "00000000"), {{"phase", 0}});                  // ExtrinsicSuccess
    list.add(applyExtrinsic(1, "0202" + account("01") + account("02") + u128Hex(1)));  // Balances Transfer
    list.add(applyExtrinsic(1, "0300" + account("01") + u128Hex(7) + u128Hex(0)));     // TransactionFeePaid
    // The bytes 9101 are a two-byte compact number: 0x0191 = 401, and 401 >> 2 = 100. This record
    // thus has a longer weight than the earlier ExtrinsicSuccess, whose compact fields are one
    // byte each.
    list.add(applyExtrinsic(1, "0000" "9101000000"));                                  // ExtrinsicSuccess
    // The destination's index byte lies behind 5 bytes of phase, 2 of indices and the 32 of the
    // stash, at offset 39.
    list.add(applyExtrinsic(2, "0a01" + account("03") + "03" + account("04") + u128Hex(10)),
             {{"rewardDestination", 7 + 32}});                                           // Staking Rewarded
    list.add(applyExtrinsic(2, "0a10" "01"));                                          // Staking ForceEra
    list.add(applyExtrinsic(3, "111f" "03000000" "09000000" + u128Hex(1000) + account("05") + account("06")),
             {{"nftsIndex", 6}});                                                        // Nfts ItemBought
    // From the event index at 6, the offset adds 1 for that index, 4 for the collection, 5 for the
    // optional item with its presence byte, and 2 each for key and value with their one-byte
    // counts: 20. Changing the length of any of these fields moves the namespace byte.
    list.add(applyExtrinsic(3, "1115" "03000000" "0109000000" "046b" "0476" "03" + account("07")),
             {{"namespace", 6 + 1 + 4 + 5 + 2 + 2}});                                    // Nfts AttributeSet
    // The byte 01 at offset 7 selects Err, and 03 at offset 8 selects Module within the error. The
    // rest is module index 0c = 12 and four error bytes.
    list.add(applyExtrinsic(4, "0400" "01" "030c02000000"), {{"sudoResult", 6 + 1}, {"sudoError", 6 + 2}});
    list.add(applyExtrinsic(4, "0001" "030c02000000" "00000000"));                     // ExtrinsicFailed
    // Finalization has no extrinsic number, so the pallet index already follows at offset 1, not
    // at 5.
    list.add("01" "0801" "08" + account("08") + account("09"), {{"finalPallet", 1}});  // Finalization, two topics

    // The pallet type travels in an empty type_identity value, from which the lambda takes it
    // back. The event count serves twice: as the bad byte to write and as the number in the
    // expected message.
    const auto chain = [&](auto pallet, uint32_t extrinsic, size_t events) {
        using P = typename decltype(pallet)::type;
        const std::string message = chainPalletRecord<P>(list, extrinsic, events);
        m.corruptions.emplace_back(std::string(P::variantName), static_cast<uint8_t>(events), message);
    };
    chain(std::type_identity<re::AiPredictions>{}, 5, 47);
    chain(std::type_identity<re::RewardReserve>{}, 5, 32);
    chain(std::type_identity<re::ZuvoWorlds>{}, 5, 5);
    chain(std::type_identity<re::IssuanceCap>{}, 6, 2);
    chain(std::type_identity<re::SecurityBudget>{}, 6, 18);
    chain(std::type_identity<re::ValidatorSecurity>{}, 6, 2);
    chain(std::type_identity<re::FounderCustody>{}, 7, 2);
    chain(std::type_identity<re::Amm>{}, 7, 3);
    chain(std::type_identity<re::EquivocationPenalties>{}, 7, 3);
    chain(std::type_identity<re::ZuvoNelkAssetAllocator>{}, 7, 8);

    // These seven fail at different depths: the phase, the pallet index, an event index, an enum
    // inside an event, a result and the error inside that result. The bytes 3, 42, 5 and 4 are
    // refused by the types named in their messages, and 9 belongs to no pallet.
    m.corruptions.emplace_back("phase", 3, R"(Phase: Invalid variant index: "3")");
    m.corruptions.emplace_back("finalPallet", 9, R"(RuntimeEvent: Invalid variant index: "9")");
    m.corruptions.emplace_back("nftsIndex", 42, R"(Event: Invalid variant index: "42")");
    m.corruptions.emplace_back("rewardDestination", 5, R"(RewardDestination: Invalid variant index: "5")");
    m.corruptions.emplace_back("namespace", 4, R"(AttributeNamespace: Invalid variant index: "4")");
    m.corruptions.emplace_back("sudoResult", 2, "Invalid index for Result: 2");
    m.corruptions.emplace_back("sudoError", 15, R"(DispatchError: Invalid variant index: "15")");
    return m;
}

TEST(SystemEvents, AMixedListDecodesWhole) {
    const MixedList m = mixedList();
    const auto records = expectRoundTrip(er::EventRecordsCodec, m.list.hex());
    ASSERT_EQ(records.size(), m.list.count());
    // The builder's count follows whatever was added, so the literal 22 is what notices a record
    // dropped from mixedList.
    ASSERT_EQ(records.size(), 22u);

    const std::string moduleError = R"({"Module":{"index":12,"error":[2,0,0,0]}})";
    // Pairs of record position and full JSON text. The positions are those of the list.add calls
    // in mixedList, counted from 0.
    const std::pair<size_t, std::string> expected[] = {
        {0, R"({"phase":{"Initialization":null},"event":{"System":{"CodeUpdated":null}},"topics":[]})"},
        {2, R"({"phase":{"ApplyExtrinsic":1},"event":{"Balances":{"Transfer":{"from":)" + numbersJson(1, 32) +
                R"(,"to":)" + numbersJson(2, 32) + R"(,"amount":"1"}}},"topics":[]})"},
        {5, R"({"phase":{"ApplyExtrinsic":2},"event":{"Staking":{"Rewarded":{"stash":)" + numbersJson(3, 32) +
                R"(,"dest":{"Account":)" + numbersJson(4, 32) + R"(},"amount":"10"}}},"topics":[]})"},
        {6, R"({"phase":{"ApplyExtrinsic":2},"event":{"Staking":{"ForceEra":{"mode":"ForceNew"}}},"topics":[]})"},
        {7, R"({"phase":{"ApplyExtrinsic":3},"event":{"Nfts":{"ItemBought":{"collection":3,"item":9,"price":"1000","seller":)" +
                numbersJson(5, 32) + R"(,"buyer":)" + numbersJson(6, 32) + "}}},\"topics\":[]}"},
        {8, R"({"phase":{"ApplyExtrinsic":3},"event":{"Nfts":{"AttributeSet":{"collection":3,"maybeItem":9,"key":[107],"value":[118],"namespace":{"Account":)" +
                numbersJson(7, 32) + "}}}},\"topics\":[]}"},
        {9, R"({"phase":{"ApplyExtrinsic":4},"event":{"Sudo":{"Sudid":{"sudoResult":{"Err":)" + moduleError +
                "}}}},\"topics\":[]}"},
        {10, R"({"phase":{"ApplyExtrinsic":4},"event":{"System":{"ExtrinsicFailed":{"dispatchError":)" + moduleError +
                 R"(,"dispatchInfo":{"weight":{"refTime":"0","proofSize":"0"},"class":"Normal","paysFee":"Yes"}}}},"topics":[]})"},
    };
    for (const auto& [index, json] : expected) EXPECT_EQ(jsonText(records[index].toJson()), json) << index;
    EXPECT_EQ(records[11].topics.size(), 2u);
    EXPECT_TRUE(records[11].event.is<re::Grandpa>());

    // The chain pallets' records carry the very events that were encoded into them.
    EXPECT_TRUE(records[12].event == re::RuntimeEvent(re::AiPredictions{
                                         sample<pallet_ai_predictions::pallet::event::Event>(Fill::full)}));
    std::vector<std::string> pallets;
    // The ten sample records begin at position 12, after the hand-written ones. The single JSON
    // key of an event is its pallet's name.
    for (size_t i = 12; i < records.size(); ++i) pallets.push_back(records[i].event.toJson().asMap().begin()->first);
    EXPECT_EQ(pallets, (std::vector<std::string>{"AiPredictions", "RewardReserve", "ZuvoWorlds", "IssuanceCap",
                                                 "SecurityBudget", "ValidatorSecurity", "FounderCustody", "Amm",
                                                 "EquivocationPenalties", "ZuvoNelkAssetAllocator"}));

    // Two lists decoded separately are equal, record by record.
    const auto again = er::EventRecordsCodec.decode(bytesOf(m.list.hex()));
    EXPECT_TRUE(again == records);
}

TEST(SystemEvents, AListCutShortFailsWhole) {
    const scale::Bytes bytes = bytesOf(mixedList().list.hex());
    // The span does not own the bytes; it views the vector above, which is kept in a variable so
    // that the prefixes taken below stay valid.
    const std::span<const uint8_t> all(bytes);
    // The last byte is the topic count of the final record, so 21 complete records and nearly all
    // of the last one are read before the failure.
    EXPECT_EQ(errorMessage([&] { er::EventRecordsCodec.decode(all.first(all.size() - 1)); }),
              scale::kPastEndMessage);
    // No shorter prefix yields a list either.
    for (size_t n = 0; n < bytes.size(); ++n) {
        EXPECT_THROW(er::EventRecordsCodec.decode(all.first(n)), RangeError) << n;
    }
}

TEST(SystemEvents, OneInnerIndexChangedFailsWholeWithTheInnerError) {
    const MixedList m = mixedList();
    const scale::Bytes good = bytesOf(m.list.hex());
    // Ten corruptions come from the sample records and seven are added by hand.
    ASSERT_EQ(m.corruptions.size(), 17u);
    for (const auto& [mark, byte, message] : m.corruptions) {
        // A fresh copy for each case, so that one changed byte alone causes the failure and
        // earlier changes do not pile up.
        scale::Bytes bad = good;
        bad.at(m.list.at(mark)) = byte;
        // The length stays the same, so the error comes from the changed index. The message
        // carries no record number or list name, and the valid records before the bad one are not
        // returned.
        EXPECT_EQ(errorMessage([&] { er::EventRecordsCodec.decode(bad); }), message) << mark;
    }
}

} // namespace

} // namespace event_records_test
