// zuvo-journal-writer <store file>: carries operation after operation through every lifecycle
// state, journalling each record in the store file (sealed with a fixed test key), and prints
// "writing <id> <state>" before and "wrote <id> <state>" after each write. It starts from what
// the journal holds and runs until it is killed. It takes the store's lock first, as the wallet
// does; when the lock is held elsewhere it prints "error" and the reason, and exits with 3.
#include "chain/phase6b/transaction_journal.h"
#include "platform/store/memory_protector.h"
#include "platform/store/secure_store_file.h"
#include "platform/store/store_lock.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <iostream>

using namespace zuvo::chain::phase6b;
namespace json = zuvo::platform::json;
namespace store = zuvo::platform::store;
using State = TransactionLifecycleState;

namespace {

const std::string kGenesis = "0xf700ce25c3e19a11eb1aecc8bafba9369d4677b651bfc25b47f220326816d4d5";

TransactionIntent _intent(int64_t operation) {
    return TransactionIntent("Nfts", "buy_item",
                             json::Map{{"collection", 1}, {"item", operation}, {"bidPrice", "1000"}}, "5Signer");
}

/// The record after `current` on the road of a successful operation.
TransactionLifecycleRecord _next(const TransactionLifecycleRecord& current) {
    const auto micros = [&](int64_t offset) { return current.createdAt() + std::chrono::microseconds(offset); };
    switch (current.state()) {
    case State::preparing: return current.transitionTo(State::awaitingAuthentication);
    case State::awaitingAuthentication: return current.transitionTo(State::signing);
    case State::signing:
        return current.transitionTo(State::submitting, {.nonce = BigInt(7),
                                                        .genesisHash = kGenesis,
                                                        .mortalityReferenceBlock = BigInt(1200),
                                                        .mortalityPeriod = 64,
                                                        .txHash = "0x" + std::string(64, 'a'),
                                                        .submittedAt = micros(1500)});
    case State::submitting: return current.transitionTo(State::submitted);
    case State::submitted:
        return current.transitionTo(
            State::inBlock, {.inclusionBlock = BlockReference(1203, "0x01"),
                             .relevantEvents = std::vector{LifecycleRelevantEvent("System", "ExtrinsicSuccess", {})}});
    case State::inBlock:
        return current.transitionTo(State::finalized, {.finalityBlock = BlockReference(1205, "0x02"),
                                                       .dispatchResult = TransactionDispatchResult::success()});
    case State::finalized:
        return current.transitionTo(
            State::succeeded,
            {.postStateVerification = PostStateVerification(PostStateVerificationStatus::confirmed, micros(9000),
                                                            json::Map{{"owner", "5Signer"}})});
    default: break;
    }
    // A resolved record: the next operation, one second later.
    const int64_t operation = current.argumentsSummary().at("item").asInt() + 1;
    return TransactionLifecycleRecord::preparing(current.createdAt() + std::chrono::seconds(1), _intent(operation), true)
        .transitionTo(State::awaitingAuthentication);
}

void _say(const char* what, const TransactionLifecycleRecord& record) {
    std::cout << what << ' ' << record.id() << ' ' << name(record.state()) << std::endl;
}

QCoro::Task<> _run(Phase6bTransactionJournal& journal) {
    const auto stored = co_await journal.load();
    TransactionLifecycleRecord current =
        stored.empty() ? TransactionLifecycleRecord::preparing(UtcTime(std::chrono::seconds(1'797'000'000)), _intent(0), true)
                       : stored.front();
    std::cout << "ready" << std::endl;
    for (;;) {
        TransactionLifecycleRecord next = _next(current);
        _say("writing", next);
        co_await journal.upsert(next);
        _say("wrote", next);
        current = std::move(next);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: zuvo-journal-writer <store file>" << std::endl;
        return 2;
    }
    const auto lock = store::StoreLock::tryAcquire(argv[1]);
    if (!lock) {
        std::cout << "error " << store::StoreLock::kAlreadyRunning << std::endl;
        return 3;
    }
    std::array<uint8_t, store::kSealKeyLength> key{};
    key.fill(0x5a);
    store::SecureStoreFile file(argv[1], std::make_shared<store::MemoryProtector>(key));
    Phase6bTransactionJournal journal(file);
    QTimer::singleShot(0, [&] {
        [](Phase6bTransactionJournal& j) -> QCoro::Task<> {
            try {
                co_await _run(j);
            } catch (const std::exception& e) {
                std::cout << "error " << e.what() << std::endl;
                QCoreApplication::exit(1);
            }
        }(journal);
    });
    return app.exec();
}
