// One wallet process per store: the lock beside the store file, held in this process and in
// another, and what a holder that was killed leaves behind.
#include "platform/hex/hex.h"
#include "platform/store/memory_protector.h"
#include "platform/store/secure_store_file.h"
#include "platform/store/store_lock.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <filesystem>

using namespace zuvo::platform;
using namespace zuvo::platform::store;

namespace {

class StoreLockTest : public ::testing::Test {
public:
    void SetUp() override { ASSERT_TRUE(_dir.isValid()); }
    std::filesystem::path file() const { return std::filesystem::path(_dir.path().toStdString()) / "Wallet" / "store.dat"; }

    /// The store child saving in a loop into the store file; started, not yet waited for.
    void startSaving(QProcess& child) const {
        const std::array<uint8_t, 32> key{7};
        child.start(ZUVO_STORE_TEST_CHILD, {"save-loop", QString::fromStdString(file().string()),
                                            QString::fromStdString(hex::encodeBare(key)), "0"});
        ASSERT_TRUE(child.waitForStarted(10'000));
    }

private:
    QTemporaryDir _dir;
};

} // namespace

TEST_F(StoreLockTest, OneHolderAtATimeAndTheStoreItselfIsNotTouched) {
    auto lock = StoreLock::tryAcquire(file());
    ASSERT_TRUE(lock);
    EXPECT_TRUE(std::filesystem::is_directory(file().parent_path()));
    EXPECT_FALSE(std::filesystem::exists(file())) << "taking the lock reads and writes nothing of the store";
    EXPECT_TRUE(std::filesystem::exists(file().string() + ".lock"));
    EXPECT_TRUE(StoreLock::heldHere(file()));
    EXPECT_TRUE(StoreLock::heldHere(file().parent_path() / ".." / "Wallet" / "store.dat"));
    EXPECT_TRUE(SecureStoreFile(file(), std::make_shared<MemoryProtector>(std::array<uint8_t, 32>{})).heldExclusively());
    EXPECT_FALSE(StoreLock::heldHere(file().string() + "2"));

    EXPECT_FALSE(StoreLock::tryAcquire(file())) << "a second lock, even in this process";
    lock.reset();
    EXPECT_FALSE(StoreLock::heldHere(file()));
    EXPECT_FALSE(SecureStoreFile(file(), std::make_shared<MemoryProtector>(std::array<uint8_t, 32>{})).heldExclusively());
    EXPECT_TRUE(StoreLock::tryAcquire(file()));
}

TEST_F(StoreLockTest, AnotherProcessRefusesBeforeAnyStoreAccessAndAKilledHolderBlocksNothing) {
    {
        const auto lock = StoreLock::tryAcquire(file());
        ASSERT_TRUE(lock);
        QProcess refused;
        startSaving(refused);
        ASSERT_TRUE(refused.waitForFinished(10'000));
        EXPECT_EQ(refused.exitCode(), 3);
        EXPECT_EQ(refused.readAllStandardError().trimmed().toStdString(), StoreLock::kAlreadyRunning);
        EXPECT_TRUE(refused.readAllStandardOutput().isEmpty()) << "it saved nothing";
        EXPECT_FALSE(std::filesystem::exists(file()));
    }

    // Another process holds the store while it saves; killed, it holds nothing.
    QProcess holder;
    startSaving(holder);
    ASSERT_TRUE(holder.waitForReadyRead(30'000)) << holder.readAllStandardError().toStdString();
    EXPECT_FALSE(StoreLock::tryAcquire(file()));
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(10'000));
    EXPECT_TRUE(StoreLock::tryAcquire(file()));
}
