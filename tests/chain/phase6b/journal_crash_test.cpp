// Kills a program that journals one lifecycle step after another through the real store file, 60
// times, each time at a random moment of a write it reported begun; after every kill the journal
// must load and hold either the last record the program reported written or the one it was writing.
#include "chain/phase6b/transaction_journal.h"
#include "platform/store/memory_protector.h"
#include "platform/store/secure_store_file.h"
#include "support/test_support.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <sstream>
#include <thread>

using namespace zuvo::chain::phase6b;
namespace store = zuvo::platform::store;

namespace {

struct Step {
    std::string id;
    std::string state;
    bool operator==(const Step&) const = default;
};

std::string _describe(const std::optional<Step>& step) {
    return step ? step->id + " " + step->state : "(none)";
}

std::vector<TransactionLifecycleRecord> _load(const std::filesystem::path& file) {
    std::array<uint8_t, store::kSealKeyLength> key{};
    key.fill(0x5a);
    store::SecureStoreFile storeFile(file, std::make_shared<store::MemoryProtector>(key));
    Phase6bTransactionJournal journal(storeFile);
    return zuvo::testing::runTask(journal.load());
}

} // namespace

TEST(JournalCrash, EveryKillLeavesTheLastWrittenOrTheInFlightRecord) {
    constexpr int kKills = 60;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::filesystem::path file = folder.filePath("store.bin").toStdString();
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // How far past the writer's first write a kill falls, in lengths of that write.
    std::uniform_real_distribution<double> writesIntoKill(0.0, 2.0);

    std::optional<Step> observed;  // what the journal held after the previous kill
    int killsDuringWrite = 0;  // kills that fell while a write was in flight
    for (int kill = 0; kill < kKills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QString::fromUtf8(ZUVO_JOURNAL_WRITER), {QString::fromStdString(file.string())});
        ASSERT_TRUE(writer.waitForStarted(30'000));
        // The writer's own reports time the kill, not the clock's pace: its writes follow one
        // another without a pause, and the kill falls a random part of two writes' length, each
        // as long as its first one took, after that write ended; so it lands inside a write, in
        // any step of it, on a fast machine as on a loaded one.
        QByteArray output;
        std::optional<std::chrono::steady_clock::time_point> firstBegan;
        while (!output.contains("wrote ") && !output.contains("error")) {
            ASSERT_TRUE(writer.waitForReadyRead(60'000)) << output.toStdString();
            output += writer.readAllStandardOutput();
            if (!firstBegan && output.contains("writing ")) firstBegan = std::chrono::steady_clock::now();
        }
        ASSERT_FALSE(output.contains("error")) << output.toStdString();
        const auto firstWrite = std::chrono::steady_clock::now() - *firstBegan;
        std::this_thread::sleep_for(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            firstWrite * writesIntoKill(random)));
        writer.kill();
        ASSERT_TRUE(writer.waitForFinished(30'000));
        output += writer.readAllStandardOutput();

        std::optional<Step> lastWritten = observed;
        std::optional<Step> inFlight;
        std::istringstream lines(output.toStdString());
        for (std::string what, id, state; lines >> what;) {
            if (what == "ready") continue;
            if (!(lines >> id >> state)) break;  // a line cut by the kill
            if (what == "writing") inFlight = Step{id, state};
            if (what == "wrote") {
                lastWritten = Step{id, state};
                inFlight.reset();
            }
        }

        if (inFlight) ++killsDuringWrite;

        std::vector<TransactionLifecycleRecord> records;
        ASSERT_NO_THROW(records = _load(file));
        const std::optional<Step> newest =
            records.empty() ? std::nullopt
                            : std::optional<Step>(Step{records.front().id(), std::string(name(records.front().state()))});
        EXPECT_TRUE(newest == lastWritten || (inFlight && newest == inFlight))
            << "journal holds " << _describe(newest) << ", last written " << _describe(lastWritten)
            << ", in flight " << _describe(inFlight);
        EXPECT_LE(records.size(), Phase6bTransactionJournal::kRetentionLimit);
        for (size_t i = 1; i < records.size(); ++i) {
            EXPECT_EQ(records[i].state(), TransactionLifecycleState::succeeded);
        }
        observed = newest;
    }
    // Most kills fell inside a write, as their timing means them to.
    EXPECT_GE(killsDuringWrite, kKills / 2);
    RecordProperty("killsDuringWrite", killsDuringWrite);
}
