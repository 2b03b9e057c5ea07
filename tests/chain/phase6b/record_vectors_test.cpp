// Runs a record vector file: the shared one by default, another one of the same form when
// ZUVO_RECORD_VECTORS names it.
#include "chain/phase6b/dispatch_event_decoder.h"
#include "chain/phase6b/transaction_journal.h"
#include "chain/phase6b/transaction_lifecycle.h"
#include "record_builder.h"
#include "support/store/fake_secure_store.h"
#include "vector_file.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zuvo::chain::phase6b;
namespace json = zuvo::platform::json;
namespace errors = zuvo::platform::errors;
using zuvo::testing::rowCase;
using zuvo::testing::rowExpected;
using zuvo::testing::rowInput;

namespace {

// The file is loaded on the first call and then shared by all tests of the process. If loading
// throws, the error surfaces in the test that asked, and the next call tries again.
const zuvo::testing::VectorFile& _file() {
    static const zuvo::testing::VectorFile file("ZUVO_RECORD_VECTORS", "record-vectors.json");
    return file;
}

// The reference points into the static file object, so it stays valid for as long as a test loops
// over it.
const json::List& _rows(std::string_view group) {
    return _file().rows(group);
}

/// The kind a refusal row names for a caught error.
std::string _kindOf(const std::exception_ptr& error) {
    // Handlers are tried from top to bottom, so a type derived from another one listed must stand
    // above it. The pointer must not be null; callers assert that before they ask.
    try {
        std::rethrow_exception(error);
    } catch (const JournalSyntaxError&) {
        return "jsonSyntax";
    } catch (const errors::FormatError&) {
        return "format";
    } catch (const errors::ArgumentError&) {
        return "argument";
    } catch (const LifecycleTransitionException&) {
        return "transition";
    } catch (const Phase6bTransactionJournalException&) {
        // A journal exception is named by its own type even when it wraps another error; the
        // wrapped one is classified by a second call on its cause.
        return "journal";
    } catch (...) {
        return "other";
    }
}

// The platform's errors give their own message() ahead of what(). Something thrown that matches
// neither handler passes out of this function.
std::string _messageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const errors::Error& e) {
        return e.message();
    } catch (const std::exception& e) {
        return e.what();
    }
}

/// `action` must fail as {"kind", "message"} says; a null kind or message prescribes nothing.
void _expectRefusal(const json::Map& refusal, const std::function<void()>& action) {
    // Keeping the exception as a pointer lets it outlive the catch block and be rethrown several
    // times below, once for each property that is checked.
    std::exception_ptr error;
    try {
        action();
    } catch (...) {
        error = std::current_exception();
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller's checks
    // after the call still run.
    ASSERT_TRUE(error) << "no refusal, expected " << json::toCompact(refusal);
    if (!refusal.at("kind").isNull()) {
        EXPECT_EQ(_kindOf(error), refusal.at("kind").asString());
    }
    if (!refusal.at("message").isNull()) {
        EXPECT_EQ(_messageOf(error), refusal.at("message").asString());
    }
    // The cause member has three forms: absent checks nothing, null demands an exception without a
    // cause, and a map demands a cause of the given kind.
    if (const json::Value* cause = refusal.find("cause")) {
        try {
            std::rethrow_exception(error);
        } catch (const Phase6bTransactionJournalException& e) {
            if (cause->isNull()) {
                EXPECT_FALSE(e.cause());
            } else {
                ASSERT_TRUE(e.cause());
                EXPECT_EQ(_kindOf(e.cause()), cause->asMap().at("kind").asString());
                // Within a cause the message may be missing as well as null; both prescribe
                // nothing.
                if (const auto* message = cause->asMap().find("message"); message != nullptr && !message->isNull()) {
                    EXPECT_EQ(_messageOf(e.cause()), message->asString());
                }
            }
        } catch (...) {
        }
    }
}

/// A valid record of a retention row's summary {"id", "state", "createdAt"}.
TransactionLifecycleRecord _summarised(const json::Map& summary) {
    // Starting from full evidence lets a row name whichever state it likes without listing what
    // that state requires. Only the id and creation time are replaced, so all summarised records
    // share one intent key, and their submission and check times still derive from the builder's
    // default creation time.
    const auto state = enumByName<TransactionLifecycleState>(summary.at("state").asString());
    auto fields = zuvo::testing::fullEvidenceRecord(state);
    fields.id = summary.at("id").asString();
    fields.createdAt = parseIsoUtc(summary.at("createdAt").asString());
    return TransactionLifecycleRecord(std::move(fields));
}

// Text that does not parse and a record that is refused both throw from here, so a refusal row can
// prescribe either. The parsed value is a temporary that lives until fromJson has returned.
TransactionLifecycleRecord _read(const std::string& text) {
    return TransactionLifecycleRecord::fromJson(json::parse(text).asMap());
}

// The vectors compare this text character by character, so member order and the way numbers are
// written count as well as the values.
std::string _written(const TransactionLifecycleRecord& record) {
    return json::toCompact(record.toJson());
}

/// Transition arguments in the form the record's JSON members use.
TransitionEvidence _evidence(const json::Map& arguments) {
    // Members missing from the row leave their field at its default, so a row can leave out
    // evidence and test how the transition treats that.
    TransitionEvidence e;
    const auto text = [&](const char* key) -> std::optional<std::string> {
        if (const auto* v = arguments.find(key)) return v->asString();
        return std::nullopt;
    };
    // The nonce comes as decimal text because it may exceed 64 bits, such as 18446744073709551621,
    // which is 2^64 + 5.
    if (auto t = text("nonce")) e.nonce = BigInt(*t);
    e.genesisHash = text("genesisHash");
    if (auto t = text("mortalityReferenceBlock")) e.mortalityReferenceBlock = BigInt(*t);
    if (const auto* v = arguments.find("mortalityPeriod")) e.mortalityPeriod = v->asInt();
    e.txHash = text("txHash");
    if (auto t = text("submittedAt")) e.submittedAt = parseIsoUtc(*t);
    if (const auto* v = arguments.find("inclusionBlock")) e.inclusionBlock = BlockReference::fromJson(v->asMap());
    if (const auto* v = arguments.find("finalityBlock")) e.finalityBlock = BlockReference::fromJson(v->asMap());
    if (const auto* v = arguments.find("dispatchResult")) {
        e.dispatchResult = TransactionDispatchResult::fromJson(v->asMap());
    }
    if (const auto* v = arguments.find("decodedModuleError")) {
        e.decodedModuleError = DecodedModuleError::fromJson(v->asMap());
    }
    // An empty list is still assigned, while a missing member leaves the field untouched.
    if (const auto* v = arguments.find("relevantEvents")) {
        std::vector<LifecycleRelevantEvent> events;
        for (const auto& item : v->asList()) events.push_back(LifecycleRelevantEvent::fromJson(item.asMap()));
        e.relevantEvents = std::move(events);
    }
    if (const auto* v = arguments.find("postStateVerification")) {
        e.postStateVerification = PostStateVerification::fromJson(v->asMap());
    }
    return e;
}

} // namespace

// The other tests loop over rows and would pass on a file without any, so this one demands rows.
// The shared file needs some in each group; another file may cover just a few groups but must hold
// at least one row in total.
TEST(RecordVectors, FileHasEveryGroup) {
    size_t total = 0;
    for (const char* group :
         {"recordRoundTrip", "recordRefusals", "transitions", "journalRetention", "journalDocument", "dispatch"}) {
        total += _rows(group).size();
        if (_file().isShared()) {
            EXPECT_FALSE(_rows(group).empty()) << group;
        }
    }
    EXPECT_GT(total, 0u);
}

TEST(RecordVectors, RecordTextsReadAndWrittenBack) {
    for (const auto& row : _rows("recordRoundTrip")) {
        SCOPED_TRACE(rowCase(row));
        // Input and expected output are separate texts, so a row can also show input that is
        // written back in a different form.
        const auto record = _read(rowInput(row).asString());
        const std::string written = _written(record);
        EXPECT_EQ(written, rowExpected(row).asString());
        // What was written reads back to the same record.
        EXPECT_EQ(_read(written), record);
    }
}

TEST(RecordVectors, RecordRefusals) {
    for (const auto& row : _rows("recordRefusals")) {
        SCOPED_TRACE(rowCase(row));
        // Reading happens inside the callback, since an error thrown outside it would end the test
        // instead of being compared with the row.
        _expectRefusal(rowExpected(row).asMap().at("refusal").asMap(), [&] { _read(rowInput(row).asString()); });
    }
}

TEST(RecordVectors, Transitions) {
    for (const auto& row : _rows("transitions")) {
        SCOPED_TRACE(rowCase(row));
        const auto& in = rowInput(row).asMap();
        const auto record = _read(in.at("record").asString());
        // This checks the row itself: its "from" must name the state the record text holds. A
        // mismatch ends the whole test, and later rows do not run.
        ASSERT_EQ(name(record.state()), in.at("from").asString());
        const auto target = enumByName<TransactionLifecycleState>(in.at("to").asString());
        const json::Value* arguments = in.find("arguments");
        // The evidence is built before the refusal check, so a malformed argument fails the test
        // and cannot pass for a refused transition.
        const TransitionEvidence evidence = arguments != nullptr ? _evidence(arguments->asMap()) : TransitionEvidence{};
        const auto& expected = rowExpected(row).asMap();
        if (const auto* refusal = expected.find("refusal")) {
            _expectRefusal(refusal->asMap(), [&] { record.transitionTo(target, evidence); });
        } else {
            // transitionTo leaves the const record as it is and returns the next one, which is
            // what gets compared.
            EXPECT_EQ(_written(record.transitionTo(target, evidence)), expected.at("record").asString());
        }
    }
}

TEST(RecordVectors, JournalRetention) {
    const std::string name(Phase6bTransactionJournal::kRecordName);
    for (const auto& row : _rows("journalRetention")) {
        SCOPED_TRACE(rowCase(row));
        const auto& in = rowInput(row).asMap();
        std::vector<TransactionLifecycleRecord> stored;
        for (const auto& summary : in.at("stored").asList()) stored.push_back(_summarised(summary.asMap()));
        // The store is filled directly with an encoded document, so the starting records do not
        // pass through upsert and its retention rules.
        zuvo::testing::FakeSecureStore store{{name, TransactionLifecycleCodec::encode(stored)}};
        const std::string before = *store.peek(name);
        Phase6bTransactionJournal journal(store);
        const auto upsert = _summarised(in.at("upsert").asMap());
        const auto& expected = rowExpected(row).asMap();
        if (const auto* refusal = expected.find("refusal")) {
            _expectRefusal(refusal->asMap(), [&] { zuvo::testing::runTask(journal.upsert(upsert)); });
            // A refused upsert must leave the stored text exactly as it was.
            EXPECT_EQ(store.peek(name), before);
            continue;
        }
        zuvo::testing::runTask(journal.upsert(upsert));
        std::vector<std::string> kept;
        for (const auto& record : zuvo::testing::runTask(journal.load())) kept.push_back(record.id());
        std::vector<std::string> expectedIds;
        for (const auto& id : expected.at("kept").asList()) expectedIds.push_back(id.asString());
        // Comparing the lists checks the order in which load returns the records as well as which
        // ones were kept.
        EXPECT_EQ(kept, expectedIds);
    }
}

TEST(RecordVectors, JournalDocuments) {
    const std::string name(Phase6bTransactionJournal::kRecordName);
    for (const auto& row : _rows("journalDocument")) {
        SCOPED_TRACE(rowCase(row));
        const auto& in = rowInput(row).asMap();
        zuvo::testing::FakeSecureStore store;
        // A null "stored" means the store has no entry at all, which differs from an entry with
        // empty text; "before" is then empty too.
        if (!in.at("stored").isNull()) store.put(name, in.at("stored").asString());
        const auto before = store.peek(name);
        Phase6bTransactionJournal journal(store);
        const json::Value* upsert = in.find("upsert");
        const auto& expected = rowExpected(row).asMap();
        // One callback serves both kinds of row: with an "upsert" member it writes and returns
        // null, without one it loads and returns the records as a list of compact texts. The
        // upsert text is parsed in here, so a refusal to read it counts as the row's refusal.
        const auto act = [&] {
            if (upsert != nullptr) {
                zuvo::testing::runTask(journal.upsert(_read(upsert->asString())));
                return json::Value();
            }
            json::List written;
            for (const auto& record : zuvo::testing::runTask(journal.load())) written.emplace_back(_written(record));
            return json::Value(written);
        };
        if (const auto* refusal = expected.find("refusal")) {
            _expectRefusal(refusal->asMap(), [&] { act(); });
            // This holds for loading too: a document that load refuses must stay in the store
            // unchanged.
            EXPECT_EQ(store.peek(name), before);
        } else if (upsert != nullptr) {
            act();
            // For an upsert the outcome is the whole stored document, compared as text; the
            // callback's null result is ignored.
            EXPECT_EQ(store.peek(name), expected.at("written").asString());
        } else {
            EXPECT_EQ(act(), expected.at("records"));
        }
    }
}

TEST(RecordVectors, DispatchResultsDecodedFromEvents) {
    for (const auto& row : _rows("dispatch")) {
        SCOPED_TRACE(rowCase(row));
        std::vector<LifecycleRelevantEvent> events;
        for (const auto& item : rowInput(row).asList()) events.push_back(LifecycleRelevantEvent::fromJson(item.asMap()));
        // The module error is taken from this decoded result, so both expectations of a row test a
        // single decoding.
        const auto result = DispatchEventDecoder::decode(events);
        const auto& expected = rowExpected(row).asMap();
        EXPECT_EQ(json::toCompact(result.toJson()), expected.at("dispatchResult").asString());
        const auto moduleError = result.moduleError();
        // A null here demands that no module error was found; it does not mean the check is
        // skipped, as a null in a refusal row does.
        if (expected.at("decodedModuleError").isNull()) {
            EXPECT_EQ(moduleError, std::nullopt);
        } else {
            // The assertion must come before the dereference on the next line, because reading an
            // empty optional is undefined.
            ASSERT_TRUE(moduleError);
            EXPECT_EQ(json::toCompact(moduleError->toJson()), expected.at("decodedModuleError").asString());
        }
    }
}
