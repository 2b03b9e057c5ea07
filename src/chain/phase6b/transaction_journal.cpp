/*
 * Reads, merges, prunes and rewrites one secure-store document of lifecycle records. Loads and
 * upserts queue on one process-wide chain, so no other journal operation comes between an upsert's
 * read and its write. An upsert passes its record through _byId and _retained before anything is
 * encoded.
 */
#include "chain/phase6b/transaction_journal.h"

#include "platform/async/serial_queue.h"
#include "platform/json/json.h"

#include <algorithm>
#include <unordered_map>

namespace zuvo::chain::phase6b {

using platform::errors::FormatError;
using platform::store::SecureStore;

namespace {

/// The one chain of journal operations of the process.
platform::async::SerialQueue& _serializedOperations() {
    // Made on first use and shared by all journal objects; a queue for each object would let two
    // upserts read the same document and one lose the other's change.
    static platform::async::SerialQueue queue;
    return queue;
}

QCoro::Task<std::vector<TransactionLifecycleRecord>> _read(SecureStore& store) {
    const std::optional<std::string> text = co_await store.read(std::string(Phase6bTransactionJournal::kRecordName));
    // No record and an empty one both mean an empty journal, so the first upsert starts from
    // nothing.
    if (!text || text->empty()) co_return std::vector<TransactionLifecycleRecord>{};
    try {
        co_return TransactionLifecycleCodec::decode(*text);
    } catch (...) {
        throw Phase6bTransactionJournalException(std::string(Phase6bTransactionJournal::kUndecodable),
                                                 std::current_exception());
    }
}

/// The stored records keyed by id, in stored order, with `record` set under its own id: a later
/// record of an id already seen takes that id's place, so an edited document that holds one id
/// twice keeps it once.
std::vector<TransactionLifecycleRecord> _byId(std::vector<TransactionLifecycleRecord> stored,
                                              TransactionLifecycleRecord record) {
    std::vector<TransactionLifecycleRecord> records;
    std::unordered_map<std::string, size_t> places;
    records.reserve(stored.size() + 1);
    const auto set = [&](TransactionLifecycleRecord r) {
        // try_emplace leaves a known id's place alone and reports it. Ids A, B, A give two
        // records, the second A overwriting place 0.
        const auto [place, added] = places.try_emplace(r.id(), records.size());
        if (added) {
            records.push_back(std::move(r));
        } else {
            records[place->second] = std::move(r);
        }
    };
    for (auto& r : stored) set(std::move(r));
    set(std::move(record));
    return records;
}

/// Every unresolved record and the newest resolved ones, up to the limit, newest first.
std::vector<TransactionLifecycleRecord> _retained(std::vector<TransactionLifecycleRecord> stored,
                                                  TransactionLifecycleRecord record) {
    stored = _byId(std::move(stored), std::move(record));
    // Stable, so records created at the same time keep their order from one rewrite to the next.
    std::stable_sort(stored.begin(), stored.end(), [](const auto& a, const auto& b) {
        return a.createdAt() > b.createdAt();
    });
    const auto unresolved = static_cast<size_t>(
        std::count_if(stored.begin(), stored.end(), [](const auto& r) { return r.protectsAgainstDuplicate(); }));
    // Checked before the unsigned subtraction below, which would otherwise wrap to a huge number
    // of places.
    if (unresolved > Phase6bTransactionJournal::kRetentionLimit) {
        throw Phase6bTransactionJournalException(std::string(Phase6bTransactionJournal::kTooManyUnresolved));
    }
    size_t resolvedPlaces = Phase6bTransactionJournal::kRetentionLimit - unresolved;
    std::vector<TransactionLifecycleRecord> kept;
    kept.reserve(std::min(stored.size(), Phase6bTransactionJournal::kRetentionLimit));
    // With 98 unresolved and 5 resolved records, two places remain: the two newest resolved ones
    // stay and three are dropped.
    for (auto& r : stored) {
        if (r.protectsAgainstDuplicate()) {
            kept.push_back(std::move(r));
        } else if (resolvedPlaces > 0) {
            --resolvedPlaces;
            kept.push_back(std::move(r));
        }
    }
    return kept;
}

// The whole new text is built before the write, so a failure to decode, retain or encode leaves
// the stored document as it was.
QCoro::Task<> _upsertNow(SecureStore& store, TransactionLifecycleRecord record) {
    std::vector<TransactionLifecycleRecord> stored = co_await _read(store);
    const std::string text = TransactionLifecycleCodec::encode(_retained(std::move(stored), std::move(record)));
    co_await store.write(std::string(Phase6bTransactionJournal::kRecordName), text);
}

} // namespace

QCoro::Task<std::vector<TransactionLifecycleRecord>> Phase6bTransactionJournal::load() {
    SecureStore& store = _store;
    auto queued = _serializedOperations().run([&store] { return _read(store); });
    co_return co_await std::move(queued);
}

QCoro::Task<> Phase6bTransactionJournal::upsert(TransactionLifecycleRecord record) {
    SecureStore& store = _store;
    // The lambda holds the store, not this, so a waiting operation does not need the journal
    // object. _upsertNow takes the record by value, so its coroutine owns a copy.
    auto queued = _serializedOperations().run([&store, record = std::move(record)] { return _upsertNow(store, record); });
    co_await std::move(queued);
}

} // namespace zuvo::chain::phase6b
