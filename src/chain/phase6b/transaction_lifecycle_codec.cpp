/*
 * Turns lifecycle records into one compact JSON journal text and back, leaving the form and the
 * checks of a single record to its own toJson and fromJson. Decoding is all or nothing: the first
 * part that is refused throws, and no partial list comes back.
 */
#include "chain/phase6b/transaction_lifecycle_codec.h"

#include "platform/json/json.h"

namespace zuvo::chain::phase6b {

using platform::errors::FormatError;

std::string TransactionLifecycleCodec::encode(const std::vector<TransactionLifecycleRecord>& records) {
    json::List list;
    list.reserve(records.size());
    for (const auto& record : records) list.emplace_back(record.toJson());
    return json::toCompact(json::Map{{"schemaVersion", 4}, {"records", std::move(list)}});
}

std::vector<TransactionLifecycleRecord> TransactionLifecycleCodec::decode(std::string_view text) {
    json::Value document;
    try {
        document = json::parse(text);
    } catch (const FormatError& e) {
        throw JournalSyntaxError(e.message());
    }
    if (!document.isMap()) throw FormatError("The transaction journal is not a JSON object.");
    const json::Value* schema = document.find("schemaVersion");
    // The version must be an integer from 1 to 4 and is checked before the records are looked at:
    // 0, 5 and the text "4" are refused, as is a document without a version.
    if (schema == nullptr || !schema->isInt() || schema->asInt() < 1 || schema->asInt() > 4) {
        throw FormatError("Unsupported lifecycle journal schema.");
    }
    const json::Value* records = document.find("records");
    if (records == nullptr || !records->isList()) throw FormatError("The transaction journal has no record list.");
    std::vector<TransactionLifecycleRecord> out;
    out.reserve(records->asList().size());
    for (const auto& item : records->asList()) {
        if (!item.isMap()) throw FormatError("A transaction journal record is not a JSON object.");
        out.push_back(TransactionLifecycleRecord::fromJson(item.asMap()));
    }
    return out;
}

} // namespace zuvo::chain::phase6b
