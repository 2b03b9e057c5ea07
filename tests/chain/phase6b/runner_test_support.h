#pragma once

// A runner against the test node with a fake store and a hand-moved clock: callbacks that
// succeed unless a test changes them, a watch hook that puts the submitted bytes into blocks
// with chosen events, and readers of what the journal held after each write.
#include "chain/phase6b/transaction_journal.h"
#include "chain/phase6b/transaction_runner.h"
#include "generated/zuvo/zuvo/zuvo.h"
#include "platform/async/completion.h"
#include "platform/crypto/crypto.h"
#include "platform/hex/hex.h"
#include "platform/rpc/rpc_provider_factory.h"
#include "platform/settings/settings.h"
#include "support/events/event_list.h"
#include "support/fake_clock.h"
#include "support/node/test_node.h"
#include "support/store/fake_secure_store.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zuvo::testing::runner {

namespace phase6b = chain::phase6b;
using phase6b::TransactionLifecycleRecord;
using State = phase6b::TransactionLifecycleState;

inline const std::string kSigner = "5EFQkQMHHNi3m8b4eQFSmKTQ4P6VAAdxWWARaJoemYE2yVQZ";

inline phase6b::TransactionIntent intentFor(int item, std::string pallet = "Nfts", std::string call = "buy_item") {
    return phase6b::TransactionIntent(std::move(pallet), std::move(call),
                                      platform::json::Map{{"collection", 1}, {"item", item}}, kSigner);
}

/// Every record the journal document held after each write to the store, for one record id.
inline std::vector<TransactionLifecycleRecord> journalledVersions(const FakeSecureStore& store, const std::string& id) {
    std::vector<TransactionLifecycleRecord> out;
    for (const auto& call : store.calls()) {
        if (call.kind != FakeSecureStore::Call::Kind::Write || !call.value) continue;
        if (call.key != phase6b::Phase6bTransactionJournal::kRecordName) continue;
        for (const auto& record : phase6b::TransactionLifecycleCodec::decode(*call.value)) {
            if (record.id() == id && (out.empty() || !(out.back() == record))) out.push_back(record);
        }
    }
    return out;
}

inline std::vector<State> statesOf(const std::vector<TransactionLifecycleRecord>& records) {
    std::vector<State> out;
    for (const auto& r : records) out.push_back(r.state());
    return out;
}

/// The records the journal holds right now.
inline std::vector<TransactionLifecycleRecord> storedRecords(const FakeSecureStore& store) {
    auto text = store.peek(std::string(phase6b::Phase6bTransactionJournal::kRecordName));
    if (!text || text->empty()) return {};
    return phase6b::TransactionLifecycleCodec::decode(*text);
}

inline std::optional<TransactionLifecycleRecord> storedById(const FakeSecureStore& store, const std::string& id) {
    for (auto& r : storedRecords(store)) {
        if (r.id() == id) return r;
    }
    return std::nullopt;
}

inline std::string txHashOf(const std::vector<uint8_t>& bytes) {
    return platform::hex::encode(platform::crypto::blake2b256(bytes));
}

class RunnerRig : public ::testing::Test {
public:
    void SetUp() override {
        node.setClock(&clock);
        settings = platform::settings::builtIn();
        settings.clock = &clock;
        provider = platform::rpc::makeRpcProvider(node.url(), node.clientOptions());
        api = std::make_shared<generated::zuvo::Zuvo>(provider);
        journal = std::make_shared<phase6b::Phase6bTransactionJournal>(store);
        authenticate = [] { return _value(true); };
        probe = [this] { return _context(node.genesisHash()); };
        sign = [this](chain::ZuvoSigningContext) { return _signed(nextExtrinsic()); };
        verify = [this](TransactionLifecycleRecord) { return _verification(verifyAnswer); };
        onUpdate = [this](const TransactionLifecycleRecord& record) {
            updates.push_back(record);
            // Announced only once it is in the journal.
            auto stored = storedById(store, record.id());
            updatesStoredFirst = updatesStoredFirst && stored && *stored == record;
        };
    }

    void TearDown() override {
        // Every way out of submit leaves the process free for the next submission.
        EXPECT_TRUE(phase6b::Phase6bTransactionRunner::activeIntents().empty());
        if (pendingVerifier) pendingVerifier->setValue(verifyAnswer);
        runTask(provider->close());
    }

    /// A fresh start for the next row of a table: new client and callbacks, a clean node log and
    /// scripts, one second later on the clock; the store keeps what earlier rows wrote.
    void nextRow() {
        runTask(provider->close());
        node.clearScripts();
        node.clearLog();
        node.setWatchHook({});
        node.setExtrinsicValidator({});
        store.failWhen({});
        updates.clear();
        updatesStoredFirst = true;
        verifyAnswer = phase6b::PostStateVerificationStatus::confirmed;
        clock.advance(std::chrono::seconds(1));
        SetUp();
    }

    /// Distinct extrinsic bytes per submission.
    std::vector<uint8_t> nextExtrinsic() {
        ++signatures;
        return {0x84, 0x00, static_cast<uint8_t>(signatures), 0xaa, 0xbb, 0xcc};
    }

    phase6b::Phase6bTransactionRunner makeRunner() { return {api, journal, provider, settings}; }

    QCoro::Task<TransactionLifecycleRecord> submitWith(phase6b::Phase6bTransactionRunner& runner,
                                                       phase6b::TransactionIntent intent) {
        return runner.submit(std::move(intent), authenticate, probe, sign, onUpdate, verify);
    }

    /// Runs a submission to its end. With `atDeadline`, once it holds (or the submission ended),
    /// the clock is moved past the confirmation window.
    TransactionLifecycleRecord runToEnd(phase6b::Phase6bTransactionRunner& runner, phase6b::TransactionIntent intent,
                                        std::function<bool()> atDeadline = {}) {
        bool finished = false;
        std::optional<TransactionLifecycleRecord> result;
        std::exception_ptr error;
        auto task = [](QCoro::Task<TransactionLifecycleRecord> t, bool& f, auto& r, std::exception_ptr& e) -> QCoro::Task<> {
            try {
                r.emplace(co_await std::move(t));
            } catch (...) {
                e = std::current_exception();
            }
            f = true;
        }(submitWith(runner, std::move(intent)), finished, result, error);
        if (atDeadline) {
            if (!spinUntil([&] { return finished || atDeadline(); }, 20'000)) throw std::runtime_error("never ready for the deadline");
            clock.advance(settings.operationDeadline + std::chrono::seconds(1));
        }
        if (!spinUntil([&] { return finished; }, 20'000)) throw std::runtime_error("submission did not end");
        if (error) std::rethrow_exception(error);
        return *result;
    }

    TransactionLifecycleRecord runToEnd(phase6b::TransactionIntent intent, std::function<bool()> atDeadline = {}) {
        auto runner = makeRunner();
        runTask(runner.hydrateDuplicateGuard());
        return runToEnd(runner, std::move(intent), std::move(atDeadline));
    }

    /// True once the newest journal record is in `state`.
    std::function<bool()> journalReaches(State state) {
        return [this, state] {
            auto records = storedRecords(store);
            return !records.empty() && records.front().state() == state;
        };
    }

    /// Makes every journal write fail whose newest record (the one being written) is in one of
    /// `states`; the journal keeps what it held before.
    void failJournalWritesIn(std::vector<State> states) {
        store.failWhen([states](const FakeSecureStore::Call& call) {
            if (call.kind != FakeSecureStore::Call::Kind::Write || !call.value) return false;
            if (call.key != phase6b::Phase6bTransactionJournal::kRecordName) return false;
            const auto records = phase6b::TransactionLifecycleCodec::decode(*call.value);
            return !records.empty() && std::find(states.begin(), states.end(), records.front().state()) != states.end();
        });
    }

    /// The text of the store's failure of a journal write.
    static std::string journalWriteFailure() {
        return "Exception: fake store failure on \"" + std::string(phase6b::Phase6bTransactionJournal::kRecordName) + "\"";
    }

    /// The text of what a submission threw, with the record it left in the journal.
    std::string failureOf(phase6b::TransactionIntent intent, std::function<bool()> atDeadline = {}) {
        try {
            runToEnd(std::move(intent), std::move(atDeadline));
        } catch (const std::exception& e) {
            return platform::errors::errorText(e);
        }
        return "no failure";
    }

    template <class T>
    static QCoro::Task<T> _value(T value) {
        co_return value;
    }
    static QCoro::Task<chain::ZuvoSigningContext> _context(std::string genesis) {
        chain::ZuvoSigningContext context;
        context.genesisHash = genesis;
        co_return context;
    }
    static QCoro::Task<chain::SignedZuvoExtrinsic> _signed(std::vector<uint8_t> bytes) {
        chain::SignedZuvoExtrinsic extrinsic;
        extrinsic.bytes = std::move(bytes);
        extrinsic.nonce = 7;
        extrinsic.mortalityReferenceBlock = 1;
        co_return extrinsic;
    }
    static QCoro::Task<phase6b::PostStateVerification> _verification(phase6b::PostStateVerificationStatus status) {
        co_return phase6b::PostStateVerification(status, std::nullopt, platform::json::Map{{"checked", true}});
    }

    FakeClock clock;
    TestNode node;
    FakeSecureStore store;
    platform::settings::Settings settings;
    std::shared_ptr<platform::rpc::RpcProvider> provider;
    std::shared_ptr<generated::zuvo::Zuvo> api;
    std::shared_ptr<phase6b::Phase6bTransactionJournal> journal;

    phase6b::Phase6bTransactionRunner::Authenticate authenticate;
    phase6b::Phase6bTransactionRunner::Probe probe;
    phase6b::Phase6bTransactionRunner::Sign sign;
    phase6b::Phase6bTransactionRunner::VerifyPostState verify;
    phase6b::Phase6bTransactionRunner::OnUpdate onUpdate;
    phase6b::PostStateVerificationStatus verifyAnswer = phase6b::PostStateVerificationStatus::confirmed;
    /// Set by a test whose verifier never answers; answered at tear-down so nothing is left waiting.
    std::shared_ptr<platform::async::Completion<phase6b::PostStateVerificationStatus>> pendingVerifier;

    int signatures = 0;
    std::vector<TransactionLifecycleRecord> updates;
    bool updatesStoredFirst = true;
};

} // namespace zuvo::testing::runner
