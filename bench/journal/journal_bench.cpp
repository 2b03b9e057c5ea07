// Upsert and load of the transaction journal holding 100 records, each with every kind of
// evidence: in memory (the codec and retention alone) and in the sealed store file.
#include "bench/support/qt_benchmark.h"
#include "chain/phase6b/transaction_journal.h"
#include "chain/phase6b/record_builder.h"
#include "platform/store/memory_protector.h"
#include "platform/store/secure_store_file.h"
#include "support/store/fake_secure_store.h"
#include "support/test_support.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace zuvo::chain::phase6b;
using State = TransactionLifecycleState;

constexpr int kRecords = 100;

TransactionLifecycleRecord _record(State state, int index) {
    // A higher index gives a greater number here, which is what makes record 100 the newest. The
    // LL suffix keeps the product in 64 bits.
    return TransactionLifecycleRecord(
        zuvo::testing::fullEvidenceRecord(state, 1797255021123456LL + index * 1'000'000LL, index));
}

/// 100 records newest first: 10 unresolved, the rest resolved.
std::vector<TransactionLifecycleRecord> _journal() {
    std::vector<TransactionLifecycleRecord> records;
    // Counting down puts the newest first. The multiples of 10, from 100 down to 10, are the ten
    // submitted records.
    for (int i = kRecords; i >= 1; --i) records.push_back(_record(i % 10 == 0 ? State::submitted : State::succeeded, i));
    return records;
}


/// An unresolved record of the journal moves on: the document keeps 100 records.
void BM_UpsertInMemory(benchmark::State& state) {
    zuvo::testing::FakeSecureStore store;
    // Stores the whole encoded document under the journal's own record name, so the journal finds
    // 100 records without a single upsert.
    store.put(std::string(Phase6bTransactionJournal::kRecordName), TransactionLifecycleCodec::encode(_journal()));
    Phase6bTransactionJournal journal(store);
    // Index 50 is a multiple of 10, so this matches one of the submitted records. Another index,
    // such as 51, would match a succeeded one and no longer be the case meant here. The first
    // iteration changes its state; later ones write the same record again.
    const auto record = _record(State::submitted, 50).transitionTo(State::inBlock);
    for (auto _ : state) zuvo::testing::runTask(journal.upsert(record));
}

void BM_LoadInMemory(benchmark::State& state) {
    zuvo::testing::FakeSecureStore store;
    store.put(std::string(Phase6bTransactionJournal::kRecordName), TransactionLifecycleCodec::encode(_journal()));
    Phase6bTransactionJournal journal(store);
    // Passing the result on keeps the compiler from dropping the loaded records as unused.
    for (auto _ : state) benchmark::DoNotOptimize(zuvo::testing::runTask(journal.load()));
}

void BM_UpsertStoreFile(benchmark::State& state) {
    // Declared first so that it is destroyed last: the journal and the store file are gone before
    // the folder is removed.
    QTemporaryDir folder;
    zuvo::platform::store::SecureStoreFile file(folder.filePath("store.bin").toStdString(),
                                                std::make_shared<zuvo::platform::store::MemoryProtector>());
    Phase6bTransactionJournal journal(file);
    // Fills the file through the journal itself, one upsert per record and before the timed loop,
    // unlike the in-memory variants, which store the encoded document in one step.
    for (const auto& record : _journal()) zuvo::testing::runTask(journal.upsert(record));
    const auto record = _record(State::submitted, 50).transitionTo(State::inBlock);
    for (auto _ : state) zuvo::testing::runTask(journal.upsert(record));
}

void BM_LoadStoreFile(benchmark::State& state) {
    QTemporaryDir folder;
    zuvo::platform::store::SecureStoreFile file(folder.filePath("store.bin").toStdString(),
                                                std::make_shared<zuvo::platform::store::MemoryProtector>());
    Phase6bTransactionJournal journal(file);
    for (const auto& record : _journal()) zuvo::testing::runTask(journal.upsert(record));
    for (auto _ : state) benchmark::DoNotOptimize(zuvo::testing::runTask(journal.load()));
}

BENCHMARK(BM_UpsertInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadInMemory)->Unit(benchmark::kMillisecond);
// Real time counts waiting, such as on the disk, which the default CPU time would leave out; the
// two in-memory benchmarks keep the default.
BENCHMARK(BM_UpsertStoreFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadStoreFile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return zuvo::bench::runWithQt(argc, argv);
}
