/*
 * Runs the transaction journal against a fake secure store and checks three things: the records it
 * loads, the exact text it leaves in the store, and the errors it raises. Records come from a
 * small helper that turns an index into a creation time, so a higher index means a newer record
 * and a place nearer the front. Journal calls return tasks, which the tests either run at once or
 * hold back to line up several operations over one store. Failures are caught as exception
 * pointers, so that a test can look at the error's type, its text and the cause nested inside it.
 */
#include "chain/phase6b/transaction_journal.h"
#include "record_builder.h"
#include "support/store/fake_secure_store.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zuvo::chain::phase6b;
namespace json = zuvo::platform::json;
namespace errors = zuvo::platform::errors;
using State = TransactionLifecycleState;
using zuvo::testing::FakeSecureStore;
using zuvo::testing::fullEvidenceRecord;
using zuvo::testing::runTask;

namespace {

// A std::string copy of the journal's own entry name, so the tests look at the entry the journal
// uses and can join the name into expected messages.
const std::string kRecordName(Phase6bTransactionJournal::kRecordName);

/// Record `index` of a journal: distinct intents, creation times one second apart.
TransactionLifecycleRecord _record(State state, int index) {
    // Index 3 gives 1797255021123456 + 3,000,000 = 1797255024123456 microseconds. The state has no
    // part in the id, so two calls with the same index and different states describe one record at
    // two stages.
    return TransactionLifecycleRecord(fullEvidenceRecord(state, 1797255021123456LL + index * 1'000'000LL, index));
}

// Reduces a list to its ids in their order, for tests where the order matters and the evidence
// inside the records does not.
std::vector<std::string> _ids(const std::vector<TransactionLifecycleRecord>& records) {
    std::vector<std::string> ids;
    for (const auto& r : records) ids.push_back(r.id());
    return ids;
}

// Hands back the exception in place of letting it end the test, so the caller can rethrow it and
// reach its cause. A null pointer means that the task finished normally.
std::exception_ptr _failureOf(QCoro::Task<> task) {
    try {
        runTask(std::move(task));
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// The load task yields a list and so has another type than the QCoro::Task<> taken by the helper
// above. The loaded records are dropped here; what counts is whether the load failed.
std::exception_ptr _failureOfLoad(Phase6bTransactionJournal& journal) {
    try {
        runTask(journal.load());
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

TEST(TransactionJournal, EmptyStoreLoadsNothingAndTheFirstUpsertWritesSchemaFour) {
    FakeSecureStore store;
    Phase6bTransactionJournal journal(store);
    EXPECT_TRUE(runTask(journal.load()).empty());
    // An entry that exists with empty text must read like an absent one, and the upsert below has
    // to start from that state without a decoding error.
    store.put(kRecordName, "");
    EXPECT_TRUE(runTask(journal.load()).empty());

    const auto record = _record(State::awaitingAuthentication, 0);
    runTask(journal.upsert(record));
    // Compares the text itself, which fixes the member order and the absence of white space as
    // well as the content.
    EXPECT_EQ(store.peek(kRecordName),
              "{\"schemaVersion\":4,\"records\":[" + json::toCompact(record.toJson()) + "]}");
    EXPECT_EQ(runTask(journal.load()), std::vector{record});
    // Nothing else in the store is touched.
    EXPECT_EQ(store.keys(), std::vector{kRecordName});
}

TEST(TransactionJournal, UpsertReplacesTheRecordOfItsIdAndKeepsNewestFirst) {
    FakeSecureStore store;
    Phase6bTransactionJournal journal(store);
    // The indices go in as 1, 3, 2, so neither insertion order nor its reverse gives the expected
    // 3, 2, 1. The journal has to sort by creation time.
    runTask(journal.upsert(_record(State::awaitingAuthentication, 1)));
    runTask(journal.upsert(_record(State::awaitingAuthentication, 3)));
    runTask(journal.upsert(_record(State::awaitingAuthentication, 2)));
    const auto moved = _record(State::awaitingAuthentication, 3).transitionTo(State::failed);
    runTask(journal.upsert(moved));
    const auto loaded = runTask(journal.load());
    // Records 1 and 2 are stored as awaitingAuthentication, yet building them here as failed gives
    // the same ids. The list still has three entries, so the moved record replaced its earlier
    // stage.
    EXPECT_EQ(_ids(loaded), (std::vector{_record(State::failed, 3).id(), _record(State::failed, 2).id(),
                                         _record(State::failed, 1).id()}));
    EXPECT_EQ(loaded.front(), moved);
}

// A document edited to hold one id twice: the records are keyed by id, so the later copy takes
// the id's place and the stale unresolved one is gone, whichever record the upsert brings.
TEST(TransactionJournal, AnIdStoredTwiceIsKeptOnceByTheNextUpsert) {
    // Same index, hence same id: one is unresolved and the other has ended. If both survived, the
    // stale copy would go on guarding an intent that is already settled.
    const auto stale = _record(State::submitted, 1);
    const auto ended = _record(State::failed, 1);
    ASSERT_EQ(stale.id(), ended.id());
    struct Row {
        const char* what;
        TransactionLifecycleRecord upserted;
        std::vector<TransactionLifecycleRecord> expected;
    };
    // The stored order is 2, stale 1, ended 1. Upserting record 3 leaves 3, 2 and the ended copy
    // of 1. Upserting a record with the id of 1 removes both stored copies and leaves 2 followed
    // by the new one.
    const std::vector<Row> rows{
        {"another record", _record(State::failed, 3), {_record(State::failed, 3), _record(State::failed, 2), ended}},
        {"a record of that id", stale.transitionTo(State::unknownNeedsVerification),
         {_record(State::failed, 2), stale.transitionTo(State::unknownNeedsVerification)}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        FakeSecureStore store{{kRecordName, TransactionLifecycleCodec::encode({_record(State::failed, 2), stale, ended})}};
        Phase6bTransactionJournal journal(store);
        runTask(journal.upsert(row.upserted));
        EXPECT_EQ(runTask(journal.load()), row.expected);
    }
}

// Over 100 unresolved records nothing is written: the stored bytes stay exactly as they were.
TEST(TransactionJournal, TooManyUnresolvedRecordsLeaveTheStoredBytesIdentical) {
    std::vector<TransactionLifecycleRecord> unresolved;
    // Counts down from 100 so that the stored list is newest first, the order the journal itself
    // keeps.
    for (int i = 100; i >= 1; --i) unresolved.push_back(_record(State::submitted, i));
    FakeSecureStore store;
    store.put(kRecordName, TransactionLifecycleCodec::encode(unresolved));
    const std::string before = *store.peek(kRecordName);
    Phase6bTransactionJournal journal(store);

    // Signing counts as unresolved too, so this record would be the hundred-and-first that cannot
    // be dropped.
    const auto error = _failureOf(journal.upsert(_record(State::signing, 101)));
    try {
        std::rethrow_exception(error);
    } catch (const Phase6bTransactionJournalException& e) {
        EXPECT_EQ(e.text(), "The journal contains too many unresolved transactions to retain safely.");
        // The refusal comes from the journal's own count, not from a failed decode, so there is no
        // nested cause.
        EXPECT_FALSE(e.cause());
    }
    EXPECT_EQ(store.peek(kRecordName), before);
    // Equal bytes alone would not reveal a rewrite of the same text, so the call log is searched
    // for a write as well.
    for (const auto& call : store.calls()) {
        EXPECT_NE(call.kind, FakeSecureStore::Call::Kind::Write);
    }

    // Ending one of them brings the count back to 100, which is kept whole.
    runTask(journal.upsert(unresolved[40].transitionTo(State::failed)));
    EXPECT_EQ(runTask(journal.load()).size(), 100u);
}

// The limit is a count the journal may hold: the hundredth unresolved record is written, the
// hundred-and-first is refused.
TEST(TransactionJournal, ExactlyTheLimitOfUnresolvedRecordsIsKept) {
    std::vector<TransactionLifecycleRecord> unresolved;
    for (int i = 99; i >= 1; --i) unresolved.push_back(_record(State::unknownNeedsVerification, i));
    FakeSecureStore store{{kRecordName, TransactionLifecycleCodec::encode(unresolved)}};
    Phase6bTransactionJournal journal(store);

    const auto hundredth = _record(State::awaitingAuthentication, 100);
    runTask(journal.upsert(hundredth));
    const auto loaded = runTask(journal.load());
    // Must hold before front() and back() are used, since both are undefined on an empty list.
    ASSERT_EQ(loaded.size(), 100u);
    EXPECT_EQ(loaded.front(), hundredth);
    EXPECT_EQ(loaded.back(), unresolved.back());

    const std::string before = *store.peek(kRecordName);
    const auto error = _failureOf(journal.upsert(_record(State::awaitingAuthentication, 101)));
    // Rethrowing a null exception pointer is undefined, so the test has to stop here if the upsert
    // went through.
    ASSERT_TRUE(error) << "the hundred-and-first unresolved record was written";
    try {
        std::rethrow_exception(error);
    } catch (const Phase6bTransactionJournalException& e) {
        EXPECT_EQ(e.text(), "The journal contains too many unresolved transactions to retain safely.");
    }
    EXPECT_EQ(store.peek(kRecordName), before);
}

TEST(TransactionJournal, UndecodableDocumentsAreToldApartByTheirCause) {
    const std::string goodRecord = json::toCompact(_record(State::failed, 1).toJson());
    std::string edited = goodRecord;
    // The pattern is 17 characters long. The price changes while the stored intent key stays, so
    // the key computed from the edited arguments no longer matches it.
    edited.replace(edited.find("\"bidPrice\":\"1000\""), 17, "\"bidPrice\":\"1\"");
    struct Row {
        const char* what;
        std::string stored;
        std::string causeKind;
        std::string causeMessage;  // empty: not prescribed
    };
    // Each row gives a stored text and the type of cause it must lead to: syntax for text that is
    // not JSON, format for JSON of the wrong shape or with a mismatched key, argument for a record
    // that breaks an invariant. In the last row the 20 characters holding period 64 become period
    // 48, which is not a power of two.
    const std::vector<Row> rows{
        {"not JSON", "{\"schemaVersion\":4,\"records\":[", "syntax", ""},
        // Only an absent record or an empty text is an empty journal.
        {"a space", " ", "syntax", ""},
        {"white space alone", " \n\t\r ", "syntax", ""},
        {"schema 5", "{\"schemaVersion\":5,\"records\":[]}", "format", "Unsupported lifecycle journal schema."},
        {"schema as text", "{\"schemaVersion\":\"4\",\"records\":[]}", "format", "Unsupported lifecycle journal schema."},
        {"an array", "[]", "format", ""},
        {"records not a list", "{\"schemaVersion\":4,\"records\":{}}", "format", ""},
        // Skipping it would drop whatever record it once was, and with it the intent's protection.
        {"a record that is no object", "{\"schemaVersion\":4,\"records\":[" + goodRecord + ",7]}", "format", ""},
        {"a null record", "{\"schemaVersion\":4,\"records\":[null," + goodRecord + "]}", "format", ""},
        {"an edited argument", "{\"schemaVersion\":4,\"records\":[" + edited + "]}", "format",
         "Persisted transaction intent key does not match its evidence."},
        {"a broken invariant", "{\"schemaVersion\":4,\"records\":[" +
                                   std::string(goodRecord).replace(goodRecord.find("\"mortalityPeriod\":64"), 20,
                                                                   "\"mortalityPeriod\":48") +
                                   "]}",
         "argument", "Invalid mortal-era evidence."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        FakeSecureStore store{{kRecordName, row.stored}};
        Phase6bTransactionJournal journal(store);
        // An upsert has to decode the stored list before it can add to it, so it must fail just
        // like a load. Starting again from an empty list would erase records that may still guard
        // a transaction.
        for (const bool upserting : {false, true}) {
            const auto error =
                upserting ? _failureOf(journal.upsert(_record(State::failed, 9))) : _failureOfLoad(journal);
            ASSERT_TRUE(error) << (upserting ? "upserted" : "loaded");
            try {
                std::rethrow_exception(error);
            } catch (const Phase6bTransactionJournalException& e) {
                EXPECT_EQ(e.text(), "The transaction journal could not be decoded safely.");
                ASSERT_TRUE(e.cause());
                // The handler that runs compares its own kind with the row's. A cause of another
                // type escapes from here and fails the test.
                try {
                    std::rethrow_exception(e.cause());
                } catch (const JournalSyntaxError&) {
                    EXPECT_EQ(row.causeKind, "syntax");
                } catch (const errors::FormatError& cause) {
                    EXPECT_EQ(row.causeKind, "format");
                    if (!row.causeMessage.empty()) {
                        EXPECT_EQ(cause.message(), row.causeMessage);
                    }
                } catch (const errors::ArgumentError& cause) {
                    EXPECT_EQ(row.causeKind, "argument");
                    EXPECT_EQ(cause.message(), row.causeMessage);
                }
            }
            // The unreadable text must still be there after the load and after the upsert, so
            // nothing is lost by trying.
            EXPECT_EQ(store.peek(kRecordName), row.stored);
        }
    }
}

TEST(TransactionJournal, StoreFailuresReachTheCallerUnchanged) {
    FakeSecureStore store;
    store.failEverything();
    Phase6bTransactionJournal journal(store);
    const auto error = _failureOfLoad(journal);
    // A store error says nothing about the content of the journal, so it has to keep its own type
    // and text and not appear as a decoding failure.
    try {
        std::rethrow_exception(error);
    } catch (const Phase6bTransactionJournalException&) {
        ADD_FAILURE() << "wrapped";
    } catch (const errors::GeneralError& e) {
        EXPECT_EQ(e.message(), "fake store failure on \"" + kRecordName + "\"");
    }
}

// Two journal objects over one store: every read-modify-write runs whole before the next starts,
// so the second upsert sees the first one's record.
TEST(TransactionJournal, OperationsOfTwoJournalObjectsRunStrictlyInOrder) {
    FakeSecureStore store;
    Phase6bTransactionJournal first(store);
    Phase6bTransactionJournal second(store);
    // The three tasks are created before one of them is run to its end, so the order of these
    // calls, not of the waits below, sets the order of the work.
    auto a = first.upsert(_record(State::awaitingAuthentication, 1));
    auto b = second.upsert(_record(State::awaitingAuthentication, 2));
    auto loaded = first.load();
    runTask(std::move(a));
    runTask(std::move(b));
    EXPECT_EQ(runTask(std::move(loaded)).size(), 2u);
    using Kind = FakeSecureStore::Call::Kind;
    std::vector<Kind> kinds;
    for (const auto& call : store.calls()) kinds.push_back(call.kind);
    // Read and write alternate because an upsert is one read followed by one write. If the two
    // upserts overlapped, the log would start with two reads, and the second write would lose
    // record 1.
    EXPECT_EQ(kinds, (std::vector{Kind::Read, Kind::Write, Kind::Read, Kind::Write, Kind::Read}));
}

// A failed operation reports to its own caller only; what was queued behind it still runs.
TEST(TransactionJournal, AFailedOperationDoesNotBreakTheChain) {
    FakeSecureStore store;
    Phase6bTransactionJournal journal(store);
    runTask(journal.upsert(_record(State::failed, 1)));
    // Only writes fail, so the load queued behind the failing upsert can still read the entry.
    store.failWritesOf(kRecordName);
    auto failing = journal.upsert(_record(State::failed, 2));
    auto load = journal.load();
    EXPECT_TRUE(_failureOf(std::move(failing)));
    // Record 2 was not written, so the load finds the text from before the failure, with record 1
    // alone.
    EXPECT_EQ(_ids(runTask(std::move(load))), std::vector{_record(State::failed, 1).id()});
    // An empty condition lifts the failure set above. The next upsert then adds record 3 to record
    // 1, which makes two.
    store.failWhen({});
    runTask(journal.upsert(_record(State::failed, 3)));
    EXPECT_EQ(runTask(journal.load()).size(), 2u);
}

// The operations screen drops its journal object when the operation ends; an upsert queued by it
// still runs to its end.
TEST(TransactionJournal, AQueuedUpsertOutlivesItsJournalObject) {
    FakeSecureStore store;
    Phase6bTransactionJournal keeper(store);
    auto blocker = keeper.upsert(_record(State::failed, 1));
    // The journal object is destroyed when this lambda returns, while its task is still held. The
    // upsert may therefore rely on the store, which outlives it, but not on the journal object.
    auto queued = [&] {
        auto journal = std::make_unique<Phase6bTransactionJournal>(store);
        return journal->upsert(_record(State::failed, 2));
    }();
    runTask(std::move(blocker));
    runTask(std::move(queued));
    // Both records are present, so the second upsert ran to its end and built on the result of the
    // first.
    EXPECT_EQ(runTask(keeper.load()).size(), 2u);
}
