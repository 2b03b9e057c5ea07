#pragma once

#include "chain/phase6b/transaction_lifecycle_codec.h"
#include "platform/errors/errors.h"
#include "platform/store/secure_store.h"

#include <QCoroTask>

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace zuvo::chain::phase6b {

/// A journal failure; its text is its message, and it carries the failure behind it, if any.
class Phase6bTransactionJournalException : public platform::errors::Error {
public:
    explicit Phase6bTransactionJournalException(std::string message, std::exception_ptr cause = nullptr)
        : Error("", std::move(message)), _cause(std::move(cause)) {}

    const std::exception_ptr& cause() const noexcept { return _cause; }

private:
    std::exception_ptr _cause;
};

/// The durable memory of reviewed operations: one secure-store record holding the latest record
/// of every recent operation, newest first. Every load and upsert of the process, whichever
/// journal object it comes from, runs on one chain, one after another; nothing is cached.
/// The store must outlive every operation started on it; the journal object need not.
class Phase6bTransactionJournal {
public:
    static constexpr std::string_view kRecordName = "phase6b_transaction_lifecycle_v1";
    static constexpr size_t kRetentionLimit = 100;
    static constexpr std::string_view kUndecodable = "The transaction journal could not be decoded safely.";
    static constexpr std::string_view kTooManyUnresolved =
        "The journal contains too many unresolved transactions to retain safely.";

    explicit Phase6bTransactionJournal(platform::store::SecureStore& store) : _store(store) {}

    /// The stored records in document order (newest first). An undecodable document is a
    /// Phase6bTransactionJournalException carrying the decoding failure; a failing store read
    /// reaches the caller unchanged.
    QCoro::Task<std::vector<TransactionLifecycleRecord>> load();

    /// Stores `record` in place of the one with its id (or adds it), keeps every unresolved
    /// record and the newest resolved ones up to 100 in all, and rewrites the document. More
    /// than 100 unresolved records are refused and nothing is written.
    QCoro::Task<> upsert(TransactionLifecycleRecord record);

    /// Whether this process holds the journal's store for itself alone (see SecureStore).
    bool storeHeldExclusively() const { return _store.heldExclusively(); }

private:
    platform::store::SecureStore& _store;
};

} // namespace zuvo::chain::phase6b
