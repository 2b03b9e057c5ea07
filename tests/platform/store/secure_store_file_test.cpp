#include "platform/async/await_all.h"
#include "platform/errors/errors.h"
#include "platform/hex/hex.h"
#include "platform/store/memory_protector.h"
#include "platform/store/sealed_box.h"
#include "platform/store/secure_store_file.h"
#include "store_test_values.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <pthread.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>

using namespace zuvo::platform;
using namespace zuvo::platform::store;
using zuvo::testing::failureOf;
using zuvo::testing::readFileBytes;
using zuvo::testing::runTask;

namespace {

constexpr std::array<uint8_t, 32> kKey = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                          17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

class SecureStoreFileTest : public ::testing::Test {
public:
    void SetUp() override { ASSERT_TRUE(_dir.isValid()); }

    /// The store file sits two folders below the temporary folder, so the test sees them made.
    std::filesystem::path file() const {
        return std::filesystem::path(_dir.path().toStdString()) / "Company" / "Product" / kFileName;
    }
    std::shared_ptr<MemoryProtector> protector() { return _protector; }
    std::unique_ptr<SecureStoreFile> open() { return std::make_unique<SecureStoreFile>(file(), _protector); }

    /// The plain text of the file, opened with the test's key.
    std::string plainText() const {
        const auto sealed = readFileBytes(file());
        const auto plain = openWithKey(kKey, sealed);
        if (!plain) throw std::runtime_error("the file does not open with the test key");
        return std::string(plain->begin(), plain->end());
    }

    /// Puts exactly these bytes in the store file, making its folders.
    void plantBytes(const crypto::Bytes& bytes) const {
        std::filesystem::create_directories(file().parent_path());
        std::ofstream(file(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      static_cast<std::streamsize>(bytes.size()));
    }

    /// Puts a file sealed with `key` (the test's key unless told) holding exactly `plain`.
    void plantFile(std::string_view plain, crypto::ByteView key = kKey) const {
        plantBytes(sealWithKey(key, crypto::bytesOf(plain)));
    }

    static constexpr const char* kFileName = "store.dat";
    QTemporaryDir _dir;
    std::shared_ptr<MemoryProtector> _protector = std::make_shared<MemoryProtector>(kKey);
};

mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

/// For its own life, lets this thread wait in a system call for `limit` at most: then the
/// thread gets a signal whose handler does nothing, and the call it waits in fails (EINTR). So
/// a wait that must not happen fails the test in seconds rather than hangs the test program.
class WaitLimit {
public:
    explicit WaitLimit(std::chrono::milliseconds limit) : _waiter(::pthread_self()) {
        struct sigaction interrupt {};
        interrupt.sa_handler = [](int) {};
        sigemptyset(&interrupt.sa_mask);
        interrupt.sa_flags = 0;  // no SA_RESTART: the call fails instead of waiting again
        ::sigaction(SIGUSR1, &interrupt, &_previous);
        _watch = std::thread([this, limit] {
            std::unique_lock lock(_mutex);
            if (_changed.wait_for(lock, limit, [this] { return _over; })) return;
            _reached = true;
            ::pthread_kill(_waiter, SIGUSR1);
        });
    }
    WaitLimit(const WaitLimit&) = delete;
    WaitLimit& operator=(const WaitLimit&) = delete;
    ~WaitLimit() {
        {
            const std::lock_guard lock(_mutex);
            _over = true;
        }
        _changed.notify_one();
        _watch.join();
        ::sigaction(SIGUSR1, &_previous, nullptr);
    }

    /// Whether the limit was reached.
    bool reached() const { return _reached; }

private:
    pthread_t _waiter;
    struct sigaction _previous {};
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _over = false;
    std::atomic<bool> _reached = false;
    std::thread _watch;
};

} // namespace

TEST_F(SecureStoreFileTest, ReadingWithoutAFileGivesNoneAndMakesOnlyTheFolder) {
    auto store = open();
    EXPECT_EQ(runTask(store->read("pin_salt")), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_directory(file().parent_path()));
    EXPECT_FALSE(std::filesystem::exists(file()));
    EXPECT_EQ(modeOf(file().parent_path()), 0700u);
    // The folder made above it for the store is private too: others cannot list it.
    EXPECT_EQ(modeOf(file().parent_path().parent_path()), 0700u);
}

TEST_F(SecureStoreFileTest, FileIsTheSealedCompactObjectInFirstWriteOrder) {
    auto store = open();
    runTask(store->write("has_seen_splash", std::string("true")));
    runTask(store->write("pin_salt", std::string("c2FsdA==")));
    runTask(store->write("accounts_list", std::string(R"([{"id":"1"}])")));
    runTask(store->write("pin_salt", std::string("bmV3")));  // an overwrite keeps its place
    runTask(store->write("odd", std::string("quote \" backslash \\ line\nünï")));

    EXPECT_EQ(plainText(), R"({"has_seen_splash":"true","pin_salt":"bmV3","accounts_list":"[{\"id\":\"1\"}]",)"
                           R"("odd":"quote \" backslash \\ line\nünï"})");
    // nonce ‖ ciphertext ‖ tag, nothing else.
    EXPECT_EQ(readFileBytes(file()).size(), 12 + plainText().size() + 16);
    EXPECT_EQ(modeOf(file()), 0600u);
    // Nothing but the store file is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file().parent_path()),
                            std::filesystem::directory_iterator()), 1);

    auto reopened = open();
    EXPECT_EQ(runTask(reopened->read("odd")), "quote \" backslash \\ line\nünï");
    EXPECT_EQ(runTask(reopened->read("pin_salt")), "bmV3");
}

// Each save writes a temporary file that it made itself, under a name of its own: what any other
// save (or a save a kill cut short) left beside the store is never written into or renamed.
TEST_F(SecureStoreFileTest, EachSaveMakesATemporaryFileOfItsOwn) {
    const auto folder = file().parent_path();
    std::filesystem::create_directories(folder);
    // Names an earlier form of the store saved through, taken by things that cannot be written.
    std::filesystem::create_directory(file().string() + ".tmp");
    std::filesystem::create_directory(file().string() + ".tmp-000000");
    auto store = open();
    for (int i = 0; i < 5; ++i) runTask(store->write("n", std::to_string(i)));
    EXPECT_EQ(plainText(), R"({"n":"4"})");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{kFileName, std::string(kFileName) + ".tmp",
                                               std::string(kFileName) + ".tmp-000000"}));
}

/// Passes every call on to the test's protector and counts the openings.
class _CountingProtector final : public DataProtector {
public:
    explicit _CountingProtector(std::shared_ptr<DataProtector> inner) : _inner(std::move(inner)) {}
    QCoro::Task<crypto::Bytes> protect(crypto::Bytes plain) override { return _inner->protect(std::move(plain)); }
    QCoro::Task<crypto::Bytes> unprotect(crypto::Bytes sealed) override {
        ++openings;
        return _inner->unprotect(std::move(sealed));
    }
    int openings = 0;

private:
    std::shared_ptr<DataProtector> _inner;
};

TEST_F(SecureStoreFileTest, ReadingManyKeysOpensTheFileOnceAndAnswersInTheirOrder) {
    plantFile(R"({"pin_salt":"c2FsdA==","n":5,"accounts_list":"[]","pin_verifier":"dg=="})");
    auto counting = std::make_shared<_CountingProtector>(protector());
    SecureStoreFile store(file(), counting);
    const auto values = runTask(store.readMany({"pin_verifier", "absent", "n", "pin_salt", "pin_verifier"}));
    EXPECT_EQ(values, (std::vector<std::optional<std::string>>{"dg==", std::nullopt, std::nullopt, "c2FsdA==", "dg=="}));
    EXPECT_EQ(counting->openings, 1);

    // A file that does not open fails the whole read, as one read would.
    plantFile(R"({"pin_salt":"x"})", std::array<uint8_t, 32>{});
    EXPECT_THROW(runTask(store.readMany({"pin_salt"})), ProtectorError);
}

TEST_F(SecureStoreFileTest, WritingNoneDeletesAndDeletingAnAbsentKeyLeavesTheBytesAlone) {
    auto store = open();
    runTask(store->write("active_account_id", std::string("17")));
    runTask(store->write("pin_salt", std::string("x")));
    runTask(store->write("active_account_id", std::nullopt));
    EXPECT_EQ(runTask(store->read("active_account_id")), std::nullopt);
    EXPECT_EQ(plainText(), R"({"pin_salt":"x"})");

    // A fresh seal would have a fresh nonce: identical bytes mean no save happened.
    const auto before = readFileBytes(file());
    runTask(store->remove("active_account_id"));
    runTask(store->write("never_written", std::nullopt));
    EXPECT_EQ(readFileBytes(file()), before);

    // A write of an unchanged value still rewrites the file.
    runTask(store->write("pin_salt", std::string("x")));
    EXPECT_NE(readFileBytes(file()), before);
}

TEST_F(SecureStoreFileTest, MembersThatAreNotTextAreDroppedOnLoadAndOnTheNextSave) {
    plantFile(R"({"a":"1","n":5,"l":["x"],"o":{"k":"v"},"nul":null,"b":"2"})");
    auto store = open();
    EXPECT_EQ(runTask(store->read("a")), "1");
    EXPECT_EQ(runTask(store->read("n")), std::nullopt);
    EXPECT_EQ(runTask(store->read("l")), std::nullopt);
    runTask(store->write("c", std::string("3")));
    EXPECT_EQ(plainText(), R"({"a":"1","b":"2","c":"3"})");
}

TEST_F(SecureStoreFileTest, AFileThatCannotBeOpenedIsAnErrorAndIsNeverReplaced) {
    struct Case {
        const char* name;
        std::function<void(SecureStoreFileTest&)> prepare;
        std::string expectedText;  // the error's text starts with this
    };
    // Each says where the link leads, and why that cannot be opened.
    const auto linkRefused = [this](const std::filesystem::path& target, const std::string& why) {
        return "FileSystemException: Cannot open the secure store file " + canonicalStorePath(file()).string() +
               ": it is a link to " + target.string() + ", which cannot be opened: " + why;
    };
    const std::filesystem::path disk = file().parent_path().parent_path() / "Disk";
    const std::vector<Case> cases = {
        {"sealed with another key",
         [](SecureStoreFileTest& t) { t.plantFile(R"({"a":"1"})", crypto::randomBytes(32)); },
         "ProtectorException: "},
        {"damaged", [](SecureStoreFileTest& t) {
             t.plantFile(R"({"a":"1"})");
             auto bytes = readFileBytes(t.file());
             bytes[bytes.size() / 2] ^= 0x01;
             t.plantBytes(bytes);
         },
         "ProtectorException: "},
        {"empty file", [](SecureStoreFileTest& t) { t.plantBytes({}); }, "ProtectorException: "},
        {"keyring locked", [](SecureStoreFileTest& t) {
             t.plantFile(R"({"a":"1"})");
             t.protector()->failWith(ProtectorError::Cause::KeyringLocked);
         },
         "ProtectorException: "},
        {"not JSON", [](SecureStoreFileTest& t) { t.plantFile("{\"a\":"); }, "FormatException: "},
        {"invalid UTF-8", [](SecureStoreFileTest& t) { t.plantFile("{\"a\":\"\xff\"}"); }, "FormatException: "},
        {"not an object", [](SecureStoreFileTest& t) { t.plantFile(R"(["a","1"])"); },
         "FormatException: JSON is not an object."},
        // A symbolic link to itself: the path exists, but opening it fails with ELOOP. It is no
        // empty store: the wallet never starts a first run over it.
        {"a link to itself", [](SecureStoreFileTest& t) {
             std::filesystem::create_directories(t.file().parent_path());
             std::filesystem::create_symlink(kFileName, t.file());
         },
         linkRefused(canonicalStorePath(file()), "Too many levels of symbolic links")},
        // The store moved to a disk that is not mounted now: its mount point is an empty folder.
        {"a link that leads nowhere", [disk](SecureStoreFileTest& t) {
             std::filesystem::create_directories(disk);
             std::filesystem::create_directories(t.file().parent_path());
             std::filesystem::create_symlink(disk / kFileName, t.file());
         },
         linkRefused(disk / kFileName, "No such file or directory")},
    };
    // What the folder holds: each name, where a link points, and whether anything is there.
    const auto listing = [this] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(file().parent_path())) {
            std::string name = entry.path().filename().string();
            if (entry.is_symlink()) {
                name += " -> " + std::filesystem::read_symlink(entry.path()).string();
                std::error_code unreachable;
                if (!std::filesystem::exists(entry.path(), unreachable)) name += " (nothing there)";
            }
            names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(file().parent_path());
        protector()->failWith(std::nullopt);
        c.prepare(*this);
        const auto before = readFileBytes(file());
        const auto held = listing();
        auto store = open();
        for (int op = 0; op < 3; ++op) {
            try {
                if (op == 0) runTask(store->read("a"));
                if (op == 1) runTask(store->write("a", std::string("2")));
                if (op == 2) runTask(store->remove("a"));
                ADD_FAILURE() << "operation " << op << " did not fail";
            } catch (const errors::Error& e) {
                EXPECT_EQ(e.text().rfind(c.expectedText, 0), 0u) << e.text();
            }
        }
        EXPECT_EQ(readFileBytes(file()), before);
        EXPECT_EQ(listing(), held) << "the file was replaced, or a temporary file was left beside it";
    }
}

// Only a regular file is the store. Opening a FIFO put at its name would wait for a writer, and
// the wallet's window with it, for good; a folder there holds no store either. Each load (a
// save loads first) fails at once, naming the file, and leaves the entry as it was.
TEST_F(SecureStoreFileTest, AnEntryAtTheStoresNameThatIsNoRegularFileFailsEachOperationAtOnce) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        std::filesystem::file_type type;
    };
    const std::vector<Case> cases = {
        {"a FIFO", [](const auto& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << std::strerror(errno); },
         std::filesystem::file_type::fifo},
        {"a folder", [](const auto& path) { std::filesystem::create_directory(path); },
         std::filesystem::file_type::directory},
    };
    const std::string expected =
        "FileSystemException: The secure store file " + canonicalStorePath(file()).string() + " is not a regular file.";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(file().parent_path());
        std::filesystem::create_directories(file().parent_path());
        c.make(file());
        auto store = open();
        for (int op = 0; op < 2; ++op) {
            const WaitLimit limit(std::chrono::seconds(5));
            const std::string failure =
                op == 0 ? failureOf(store->read("a")) : failureOf(store->write("a", std::string("2")));
            EXPECT_FALSE(limit.reached()) << "operation " << op << " waited";
            EXPECT_EQ(failure, expected) << "operation " << op;
        }
        EXPECT_EQ(std::filesystem::symlink_status(file()).type(), c.type);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file().parent_path()),
                                std::filesystem::directory_iterator()), 1) << "a temporary file was left beside it";
    }
}

TEST_F(SecureStoreFileTest, AParseFailureNamesTheCauseWithoutQuotingTheDecryptedText) {
    const std::string phrase = "bottom drive obey lake curtain smoke basket hold race lonely fit walk";
    const std::vector<std::string> contents = {
        R"({"acc_mnemonic_1":")" + phrase,                        // cut off inside the phrase
        R"({"acc_mnemonic_1":")" + phrase + R"("} trailing)",    // text after the object
        R"({"acc_mnemonic_1":")" + phrase + "\xff\"}",           // invalid UTF-8 after the phrase
        R"({"acc_mnemonic_1":")" + phrase + R"(", bottom})",      // a bare word after the phrase
    };
    for (const auto& content : contents) {
        SCOPED_TRACE(content);
        plantFile(content);
        try {
            runTask(open()->read("acc_mnemonic_1"));
            ADD_FAILURE() << "the read did not fail";
        } catch (const errors::Error& e) {
            EXPECT_EQ(e.text(), "FormatException: The store file's content is not valid JSON.");
            for (const char* word : {"bottom", "lonely", "acc_mnemonic"}) {
                EXPECT_EQ(e.text().find(word), std::string::npos) << e.text();
            }
        }
    }
}

TEST_F(SecureStoreFileTest, FiftyOverlappingWritesOfDifferentKeysAllSurvive) {
    // Two stores of the same file, as the journal and the account store would hold.
    auto journal = open();
    auto accounts = open();
    std::vector<QCoro::Task<int>> writes;
    for (int i = 0; i < 50; ++i) {
        auto& store = i % 2 == 0 ? *journal : *accounts;
        writes.push_back([](SecureStore& s, int n) -> QCoro::Task<int> {
            co_await s.write("key" + std::to_string(n), "value" + std::to_string(n));
            co_return n;
        }(store, i));
    }
    runTask(async::awaitAll(std::move(writes)));

    auto reopened = open();
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(runTask(reopened->read("key" + std::to_string(i))), "value" + std::to_string(i)) << i;
    }
}

TEST_F(SecureStoreFileTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewContent) {
    const QString child = ZUVO_STORE_TEST_CHILD;
    const QString key = QString::fromStdString(hex::encodeBare(kKey));
    std::optional<uint64_t> stored;  // what the file held after the previous kill
    auto* random = QRandomGenerator::global();
    int killedMidWrite = 0;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const uint64_t first = stored ? *stored + 1 : 0;
        QProcess process;
        process.start(child, {"save-loop", QString::fromStdString(file().string()), key, QString::number(first)});
        ASSERT_TRUE(process.waitForStarted(30'000));
        // Kill at a random moment once the first save of this round has finished.
        ASSERT_TRUE(process.waitForReadyRead(30'000)) << process.readAllStandardError().toStdString();
        std::this_thread::sleep_for(std::chrono::microseconds(random->bounded(20'000)));
        process.kill();
        ASSERT_TRUE(process.waitForFinished(30'000));
        const QStringList lines = QString::fromLatin1(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        const uint64_t lastDone = lines.last().toULongLong();

        auto store = open();
        const auto value = runTask(store->read("seq"));
        ASSERT_TRUE(value.has_value());
        const auto n = zuvo::testing::crashTestNumber(*value);
        ASSERT_TRUE(n.has_value()) << "the stored value is torn";
        // The last finished save, or the one the kill interrupted.
        EXPECT_TRUE(*n == lastDone || *n == lastDone + 1) << *n << " after " << lastDone;
        if (*n == lastDone) ++killedMidWrite;
        stored = *n;
    }
    // Most kills land inside a save; the test would show nothing if none did.
    EXPECT_GT(killedMidWrite, 0);
    RecordProperty("killedMidWrite", killedMidWrite);
}
