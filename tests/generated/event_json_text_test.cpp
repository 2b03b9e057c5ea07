// The compact JSON text of event records, written straight from the values, is byte for byte the
// text the wallet has always stored and shown: a mixed event list and 10,000 transfers.
#include "generated_test_support.h"

#include "generated/zuvo/types/frame_system/event_record/event_record.h"
#include "platform/crypto/crypto.h"
#include "support/events/event_list.h"

#include <fstream>
#include <iterator>
#include <string>

namespace event_json_text_test {

using namespace zuvo::generated;
using namespace zuvo::generated::testing;
namespace er = zuvo::generated::types::frame_system::event_record;
namespace hex = zuvo::platform::hex;

namespace {

// The stream iterators take in the whole file, newlines included. The tree comes back by value, so
// a test must keep it in a named variable while it holds references into it.
json::Value fixedTexts() {
    std::ifstream file(ZUVO_SOURCE_DIR "/tests/generated/data/event_json_text.json");
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return json::parse(text);
}

TEST(EventJsonText, EveryRecordOfAMixedListReadsAsFixed) {
    const json::Value fixed = fixedTexts();
    const json::Map& mixed = fixed.asMap().at("mixedList").asMap();
    const auto records = er::EventRecordsCodec.decode(bytesOf(mixed.at("hex").asString()));
    const json::List& texts = mixed.at("records").asList();
    // The loop indexes texts by record number, so a difference in length has to stop the test
    // here. The fixed 22 below also keeps two empty lists from passing.
    ASSERT_EQ(records.size(), texts.size());
    ASSERT_EQ(records.size(), 22u);
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].toJsonText(), texts[i].asString()) << i;
        EXPECT_EQ(jsonText(records[i].toJson()), texts[i].asString()) << i;
    }
    // The loop covers single records; this covers the list's own brackets and separators, which
    // both writers must place alike.
    EXPECT_EQ(engine::toJsonText(records), jsonText(engine::toJson(records)));
}

TEST(EventJsonText, TenThousandTransfersReadAsFixed) {
    const json::Value file = fixedTexts();
    const json::Map& fixed = file.asMap().at("transfers").asMap();
    const auto bytes = er::EventRecordsCodec.encode(zuvo::testing::events::transfers(10'000));
    // A count of 10,000 needs the two-byte compact form. A record is 88 bytes: 5 of phase, 2 of
    // pallet and event index, 32 + 32 + 16 of accounts and amount, 1 of topic count.
    ASSERT_EQ(bytes.size(), 2 + 10'000u * 88);
    const auto records = er::EventRecordsCodec.decode(bytes);
    ASSERT_EQ(static_cast<int64_t>(records.size()), fixed.at("count").asInt());
    std::string direct;
    std::string viaTree;
    for (const auto& record : records) {
        direct += record.toJsonText();
        direct += '\n';
        viaTree += jsonText(record.toJson());
        viaTree += '\n';
    }
    EXPECT_EQ(static_cast<int64_t>(direct.size()), fixed.at("textBytes").asInt());
    namespace crypto = zuvo::platform::crypto;
    // A digest stands in for the full text in the data file; the length checked before it tells a
    // size change from a content change.
    EXPECT_EQ(hex::encodeBare(crypto::sha256(crypto::bytesOf(direct))), fixed.at("sha256").asString());
    // Compared as a plain bool, so that a mismatch does not print both huge strings.
    EXPECT_TRUE(direct == viaTree);
}

} // namespace

} // namespace event_json_text_test
