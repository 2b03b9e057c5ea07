// Runs an intent vector file: the shared one by default, another one of the same form when
// ZUVO_INTENT_VECTORS names it.
#include "chain/phase6b/redaction.h"
#include "chain/phase6b/transaction_intent.h"
#include "chain/phase6b/transaction_lifecycle.h"
#include "vector_file.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace zuvo::chain::phase6b;
namespace json = zuvo::platform::json;

namespace {

// Loaded on first use inside a test and then kept, so the tests share one reading of the file. The
// reference stays valid until the program ends.
const zuvo::testing::VectorFile& _file() {
    static const zuvo::testing::VectorFile file("ZUVO_INTENT_VECTORS", "intent-vectors.json");
    return file;
}

// Returns a reference into the file held above, so callers may loop over it without copying the
// rows.
const json::List& _rows(std::string_view group) {
    return _file().rows(group);
}

using zuvo::testing::rowCase;
using zuvo::testing::rowExpected;
using zuvo::testing::rowInput;

// The buffer holds 16 digits and the closing zero. Leading zeros are kept, so 0xab reads
// 00000000000000ab, and the cast matches the format whichever type `uint64_t` is.
std::string _hex16(uint64_t value) {
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(value));
    return digits;
}

} // namespace

// The other tests loop over their rows and would pass on an empty group. The shared file must
// therefore fill every group, while a substitute file may leave some empty as long as it has at
// least one row in total.
TEST(IntentVectors, FileHasEveryGroup) {
    const bool sharedFile = _file().isShared();
    size_t total = 0;
    for (const char* group : {"fnv1a64", "canonicalJson", "redaction", "safeErrorText", "intentKeys", "recordIds"}) {
        total += _rows(group).size();
        if (sharedFile) {
            EXPECT_FALSE(_rows(group).empty()) << group;
        }
    }
    EXPECT_GT(total, 0u);
}

TEST(IntentVectors, Fnv1a64OfUtf8Bytes) {
    for (const auto& row : _rows("fnv1a64")) {
        SCOPED_TRACE(rowCase(row));
        EXPECT_EQ(_hex16(fnv1a64(rowInput(row).asString())), rowExpected(row).asString());
    }
}

TEST(IntentVectors, CanonicalJsonText) {
    for (const auto& row : _rows("canonicalJson")) {
        SCOPED_TRACE(rowCase(row));
        EXPECT_EQ(canonicalJson(rowInput(row)), rowExpected(row).asString());
    }
}

// The redacted map keeps its input's member order, so the comparison is of the exact text.
TEST(IntentVectors, RedactedMapsKeepTheirOrder) {
    for (const auto& row : _rows("redaction")) {
        SCOPED_TRACE(rowCase(row));
        const json::Map redacted = _safeMap(rowInput(row).asMap());
        EXPECT_EQ(json::toCompact(redacted), json::toCompact(rowExpected(row)));
    }
}

TEST(IntentVectors, SafeErrorText) {
    for (const auto& row : _rows("safeErrorText")) {
        SCOPED_TRACE(rowCase(row));
        EXPECT_EQ(_safeErrorText(std::string_view(rowInput(row).asString())), rowExpected(row).asString());
    }
}

TEST(IntentVectors, IntentKeysAndTheirCanonicalText) {
    for (const auto& row : _rows("intentKeys")) {
        SCOPED_TRACE(rowCase(row));
        const auto& in = rowInput(row).asMap();
        const TransactionIntent intent(in.at("pallet").asString(), in.at("call").asString(),
                                       in.at("arguments").asMap(), in.at("signer").asString());
        // Text and key are checked separately, so a failure shows whether the canonical text
        // itself has changed or just the key.
        EXPECT_EQ(intent.canonicalText(), rowExpected(row).asMap().at("canonicalText").asString());
        EXPECT_EQ(intent.key(), rowExpected(row).asMap().at("key").asString());
    }
}

TEST(IntentVectors, RecordIdsAndCreationTimes) {
    for (const auto& row : _rows("recordIds")) {
        SCOPED_TRACE(rowCase(row));
        const auto& in = rowInput(row).asMap();
        const UtcTime createdAt{std::chrono::microseconds(in.at("createdAtMicros").asInt())};
        const auto& expected = rowExpected(row).asMap();
        EXPECT_EQ(lifecycleRecordId(in.at("intentKey").asString(), createdAt), expected.at("id").asString());
        EXPECT_EQ(isoUtcText(createdAt), expected.at("createdAt").asString());
        // Parsing the expected text must give back the exact instant, so the written form may not
        // lose microseconds.
        EXPECT_EQ(parseIsoUtc(expected.at("createdAt").asString()), createdAt);
    }
}
