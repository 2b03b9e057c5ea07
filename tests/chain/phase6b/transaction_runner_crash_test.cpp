// A wallet killed at any moment of a submission: a child process submits one operation after
// another against the test node and is killed at a random moment, 50 times. The journal
// must always load, and every extrinsic the node received must be journalled, with its hash, in
// submitting or a later state. A restart then ends what a kill left before submitting; a second
// process started while a wallet holds the store ends nothing of it.
#include "runner_test_support.h"

#include "platform/store/memory_protector.h"
#include "platform/store/secure_store_file.h"
#include "platform/store/store_lock.h"

#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>

namespace {

using namespace zuvo;
using namespace zuvo::testing::runner;
namespace ev = zuvo::testing::events;
using zuvo::testing::runTask;
using zuvo::testing::TestNode;
using zuvo::testing::WatchedSubmission;
using zuvo::testing::WatchNotice;

std::vector<TransactionLifecycleRecord> loadJournal(const std::string& file, const std::array<uint8_t, 32>& key) {
    platform::store::SecureStoreFile store(file, std::make_shared<platform::store::MemoryProtector>(key));
    phase6b::Phase6bTransactionJournal journal(store);
    return runTask(journal.load());
}

/// The child program in its serving mode: it forks the submitting processes, each stopped until
/// its turn, and reports what they journalled.
class SubmittingProcesses {
public:
    SubmittingProcesses(const TestNode& node, const QString& keyHex) {
        _server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        _server.start(QString::fromUtf8(ZUVO_RUNNER_CRASH_CHILD), {"serve", QString::fromStdString(node.url()), keyHex});
    }

    ~SubmittingProcesses() {
        for (pid_t pid : _prepared) ::kill(pid, SIGKILL);
        _server.closeWriteChannel();
        _server.waitForFinished(30'000);
    }

    /// Asks for the next process; `waitForPrepared` gives it once it stands ready.
    void prepare(int firstItem, const std::string& file) { _send("prepare " + std::to_string(firstItem) + " " + file); }

    std::optional<pid_t> waitForPrepared() {
        if (!_waitFor([&] { return !_prepared.empty(); })) return std::nullopt;
        const pid_t pid = _prepared.front();
        _prepared.erase(_prepared.begin());
        return pid;
    }

    /// Records journalled so far by `pid`.
    bool waitForUpdates(pid_t pid, int count) {
        return _waitFor([&] { return _updates[pid] >= count; });
    }

    bool reap(pid_t pid) {
        _send("reap " + std::to_string(pid));
        return _waitFor([&] { return _ended.contains(pid); });
    }

    bool finish() {
        _server.closeWriteChannel();
        return _server.waitForFinished(30'000) && _server.exitStatus() == QProcess::NormalExit && _server.exitCode() == 0;
    }

private:
    void _send(const std::string& command) { _server.write(QByteArray::fromStdString(command + "\n")); }

    template <class Pred>
    bool _waitFor(Pred done) {
        return zuvo::testing::spinUntil(
            [&] {
                while (_server.canReadLine()) _read(_server.readLine().trimmed().toStdString());
                return done() || _server.state() == QProcess::NotRunning;
            },
            60'000) &&
               done();
    }

    void _read(const std::string& line) {
        std::istringstream words(line);
        std::string what;
        pid_t pid = 0;
        words >> what >> pid;
        if (what == "prepared") _prepared.push_back(pid);
        if (what == "update") ++_updates[pid];
        if (what == "ended") _ended.insert(pid);
    }

    QProcess _server;
    std::vector<pid_t> _prepared;
    std::map<pid_t, int> _updates;
    std::set<pid_t> _ended;
};

TEST(RunnerCrash, AKilledWalletHasJournalledEverySubmissionTheNodeReceived) {
    constexpr int kKills = 50;
    TestNode node;
    node.setWatchHook([](const WatchedSubmission& s, TestNode& n) {
        const auto hash = n.addBlockWith(s.extrinsic, ev::eventListHex({ev::applyExtrinsic(0, ev::extrinsicSuccess())}));
        return std::vector<WatchNotice>{WatchNotice::of("ready"), WatchNotice::of("inBlock", hash),
                                        WatchNotice::of("finalized", hash)};
    });
    // In memory where the system offers it: a kill does not depend on the disk, and flushing to
    // a shared disk would make every round slow.
    const bool inMemory = QFileInfo(QStringLiteral("/dev/shm")).isWritable();
    QTemporaryDir dir = inMemory ? QTemporaryDir(QStringLiteral("/dev/shm/zuvo-runner-crash-XXXXXX")) : QTemporaryDir();
    ASSERT_TRUE(dir.isValid());
    // Ten processes in turn journal into one store file, then the next file: the journal stays
    // short, so that a round does not spend its time reading and writing a long one.
    constexpr int kRoundsPerFile = 10;
    auto fileOf = [&](int round) {
        return dir.filePath(QString("store-%1.bin").arg(round / kRoundsPerFile)).toStdString();
    };
    std::array<uint8_t, 32> key{};
    QRandomGenerator::global()->generate(key.begin(), key.end());
    const QString keyHex = QString::fromStdString(platform::hex::encodeBare(key));
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // A kill falls after a random number of journalled records of the process (a submission
    // journals seven on its way to succeeded), a random moment into the step after it.
    std::uniform_int_distribution<int> killAfterRecords(0, 9);
    std::uniform_int_distribution<int> killIntoStepMicros(0, 20'000);

    SubmittingProcesses processes(node, keyHex);
    processes.prepare(1000, fileOf(0));
    size_t checked = 0;
    int killedBeforeSubmitting = 0;
    std::vector<std::string> leftovers;  // records the previous kill left before submitting
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        if (kill % kRoundsPerFile == 0) leftovers.clear();
        const auto pid = processes.waitForPrepared();
        ASSERT_TRUE(pid);
        ASSERT_EQ(::kill(*pid, SIGCONT), 0);
        // The next one gets ready while this one runs.
        if (kill + 1 < kKills) processes.prepare((kill + 2) * 1000, fileOf(kill + 1));
        const int records = killAfterRecords(random);
        ASSERT_TRUE(processes.waitForUpdates(*pid, records));
        const auto killAt = std::chrono::steady_clock::now() + std::chrono::microseconds(killIntoStepMicros(random));
        zuvo::testing::spinUntil([&] { return std::chrono::steady_clock::now() >= killAt; });
        ASSERT_EQ(::kill(*pid, SIGKILL), 0);
        ASSERT_TRUE(processes.reap(*pid));

        const auto journal = loadJournal(fileOf(kill), key);
        const auto& received = node.submittedExtrinsics();
        for (; checked < received.size(); ++checked) {
            const std::string hash = txHashOf(received[checked]);
            auto it = std::find_if(journal.begin(), journal.end(), [&](const auto& r) { return r.txHash() == hash; });
            ASSERT_NE(it, journal.end()) << "submission " << checked << " was not journalled";
            EXPECT_GE(static_cast<int>(it->state()), static_cast<int>(State::submitting)) << phase6b::name(it->state());
        }
        // A process that journalled anything had restored its guard first, and with it ended
        // what the kill before left ahead of submitting.
        if (records > 0) {
            for (const auto& id : leftovers) {
                auto it = std::find_if(journal.begin(), journal.end(), [&](const auto& r) { return r.id() == id; });
                ASSERT_NE(it, journal.end());
                EXPECT_EQ(it->state(), State::failed) << id;
            }
        }
        leftovers.clear();
        for (const auto& r : journal) {
            if (r.state() == State::awaitingAuthentication || r.state() == State::signing) leftovers.push_back(r.id());
        }
        if (!leftovers.empty()) ++killedBeforeSubmitting;
    }
    EXPECT_TRUE(processes.finish());
    // The node saw submissions, and some kills left a record before submitting: both paths ran.
    EXPECT_GT(node.submittedExtrinsics().size(), 0u);
    EXPECT_GT(killedBeforeSubmitting, 0);

    // A restart ends every record a kill left before submitting, and keeps the others.
    const std::string file = fileOf(kKills - 1);
    const auto before = loadJournal(file, key);
    QProcess restart;
    restart.start(ZUVO_RUNNER_CRASH_CHILD, {"hydrate", QString::fromStdString(file), keyHex});
    ASSERT_TRUE(restart.waitForFinished(30'000));
    ASSERT_EQ(restart.exitCode(), 0) << restart.readAllStandardError().toStdString();
    const auto after = loadJournal(file, key);
    ASSERT_EQ(after.size(), before.size());
    for (const auto& old : before) {
        auto it = std::find_if(after.begin(), after.end(), [&](const auto& r) { return r.id() == old.id(); });
        ASSERT_NE(it, after.end());
        const bool leftover = old.state() == State::awaitingAuthentication || old.state() == State::signing;
        EXPECT_EQ(it->state(), leftover ? State::failed : old.state()) << phase6b::name(old.state());
    }
}

QCoro::Task<bool> answered(std::shared_ptr<platform::async::Completion<bool>> answer) {
    co_return co_await *answer;
}

// The wallet (here, this process) holds its store and waits for the user at authentication; a
// second process that restores its guard from the same store, as a second wallet would at its
// first operation, refuses before it reads anything, and the live record stays the wallet's.
TEST(RunnerCrash, ASecondProcessNeverEndsALiveRecordOfTheWalletHoldingTheStore) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string file = dir.filePath("store.bin").toStdString();
    std::array<uint8_t, 32> key{};
    QRandomGenerator::global()->generate(key.begin(), key.end());
    const auto lock = platform::store::StoreLock::tryAcquire(file);
    ASSERT_TRUE(lock);
    platform::store::SecureStoreFile store(file, std::make_shared<platform::store::MemoryProtector>(key));
    auto journal = std::make_shared<phase6b::Phase6bTransactionJournal>(store);
    phase6b::Phase6bTransactionRunner runner(nullptr, journal, nullptr, platform::settings::builtIn());
    runTask(runner.hydrateDuplicateGuard());

    auto answer = std::make_shared<platform::async::Completion<bool>>();
    std::vector<State> journalled;
    auto submission = runner.submit(
        intentFor(1), [answer] { return answered(answer); },
        [] { return RunnerRig::_context("0x" + std::string(64, 'a')); },
        [](chain::ZuvoSigningContext) { return RunnerRig::_signed({0x84}); },
        [&](const TransactionLifecycleRecord& r) { journalled.push_back(r.state()); },
        [](TransactionLifecycleRecord) { return RunnerRig::_verification(phase6b::PostStateVerificationStatus::confirmed); });
    ASSERT_TRUE(zuvo::testing::spinUntil([&] { return !journalled.empty(); }));
    const auto before = zuvo::testing::readFileBytes(file);

    QProcess second;
    second.start(ZUVO_RUNNER_CRASH_CHILD,
                 {"hydrate", QString::fromStdString(file), QString::fromStdString(platform::hex::encodeBare(key))});
    ASSERT_TRUE(second.waitForFinished(30'000));
    EXPECT_EQ(second.exitCode(), 3);
    EXPECT_EQ(second.readAllStandardError().trimmed().toStdString(), platform::store::StoreLock::kAlreadyRunning);
    EXPECT_EQ(zuvo::testing::readFileBytes(file), before);
    ASSERT_EQ(loadJournal(file, key).at(0).state(), State::awaitingAuthentication);

    // The wallet's own user decides.
    answer->setValue(false);
    EXPECT_EQ(runTask(std::move(submission)).state(), State::failed);
    EXPECT_EQ(journalled, (std::vector{State::awaitingAuthentication, State::failed}));
}

} // namespace
