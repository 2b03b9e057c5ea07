// One wallet process per store: the lock on the store's folder, held in this process and in
// another, what removing files of the folder does to it, what a holder that was killed leaves
// behind, and the leftovers of saves cut short.
#include "platform/hex/hex.h"
#include "platform/store/memory_protector.h"
#include "platform/store/secure_store_file.h"
#include "platform/store/store_lock.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

using namespace zuvo::platform;
using namespace zuvo::platform::store;
using zuvo::testing::failureOf;
using zuvo::testing::runTask;

namespace {

class StoreLockTest : public ::testing::Test {
public:
    void SetUp() override { ASSERT_TRUE(_dir.isValid()); }
    std::filesystem::path file() const { return std::filesystem::path(_dir.path().toStdString()) / "Wallet" / "store.dat"; }

    /// The store child saving in a loop into the store file (or `storeFile`); started, not yet
    /// waited for.
    void startSaving(QProcess& child, std::optional<std::filesystem::path> storeFile = std::nullopt) const {
        const std::array<uint8_t, 32> key{7};
        child.start(ZUVO_STORE_TEST_CHILD, {"save-loop", QString::fromStdString(storeFile.value_or(file()).string()),
                                            QString::fromStdString(hex::encodeBare(key)), "0"});
        ASSERT_TRUE(child.waitForStarted(30'000));
    }

    /// A second wallet started on `storeFile` finds it held and saves nothing.
    void expectSecondWalletRefused(const std::filesystem::path& storeFile) const {
        QProcess second;
        startSaving(second, storeFile);
        ASSERT_TRUE(second.waitForFinished(30'000));
        EXPECT_EQ(second.exitCode(), 3);
        EXPECT_EQ(second.readAllStandardError().trimmed().toStdString(), StoreLock::kAlreadyRunning);
        EXPECT_TRUE(second.readAllStandardOutput().isEmpty()) << "it saved";
    }

    std::filesystem::path folder() const { return file().parent_path(); }
    std::filesystem::path root() const { return _dir.path().toStdString(); }

    static std::string contents(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void plant(const std::filesystem::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

private:
    QTemporaryDir _dir;
};

} // namespace

// Every listing of a folder by descriptor goes through here in this test program: while a test
// watches, it notes the descriptor's flags as it was handed over, then lists as the system does.
namespace {
bool _watchListings = false;
std::vector<int> _listings;
} // namespace

extern "C" DIR* fdopendir(int fd) {
    using Real = DIR* (*)(int);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fdopendir"));
    if (_watchListings) _listings.push_back(::fcntl(fd, F_GETFD));
    return real(fd);
}

// Every fsync of this test program goes through here too: while a test sets the hook, it is
// called after the real flush with the descriptor and the flush's result, and what it gives is
// the result the caller sees.
namespace {
std::function<int(int fd, int result)> _afterFlush;
} // namespace

extern "C" int fsync(int fd) {
    using Real = int (*)(int);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fsync"));
    const int result = real(fd);
    return _afterFlush ? _afterFlush(fd, result) : result;
}

// And every fstatat: while a test watches a name, each look at an entry of that name that does
// not follow a link there is counted.
namespace {
std::string _watchedName;
int _looksAtName = 0;
} // namespace

extern "C" int fstatat(int fd, const char* __restrict name, struct stat* __restrict info, int flags) noexcept {
    using Real = int (*)(int, const char*, struct stat*, int);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fstatat"));
    if (!_watchedName.empty() && (flags & AT_SYMLINK_NOFOLLOW) != 0 && _watchedName == name) ++_looksAtName;
    return real(fd, name, info, flags);
}

namespace {

/// Sets the flush hook for its own life.
class FlushHook {
public:
    explicit FlushHook(std::function<int(int, int)> hook) { _afterFlush = std::move(hook); }
    FlushHook(const FlushHook&) = delete;
    FlushHook& operator=(const FlushHook&) = delete;
    ~FlushHook() { _afterFlush = nullptr; }
};

/// Counts the looks at entries named `name` for its own life.
class NameWatch {
public:
    explicit NameWatch(std::string name) {
        _watchedName = std::move(name);
        _looksAtName = 0;
    }
    NameWatch(const NameWatch&) = delete;
    NameWatch& operator=(const NameWatch&) = delete;
    ~NameWatch() { _watchedName.clear(); }
    int looks() const { return _looksAtName; }
};

/// Passes every call on to a memory protector; runs `onSeal`, when set, as a save seals: after
/// the save's load, before it touches the store's folder.
class SealWatch final : public DataProtector {
public:
    explicit SealWatch(std::array<uint8_t, 32> key) : _inner(std::make_shared<MemoryProtector>(key)) {}
    QCoro::Task<crypto::Bytes> protect(crypto::Bytes plain) override {
        if (onSeal) onSeal();
        return _inner->protect(std::move(plain));
    }
    QCoro::Task<crypto::Bytes> unprotect(crypto::Bytes sealed) override { return _inner->unprotect(std::move(sealed)); }
    std::function<void()> onSeal;

private:
    std::shared_ptr<MemoryProtector> _inner;
};

mode_t folderMode(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return info.st_mode & 07777;
}

bool isRegularFile(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

/// Runs `task`, a load or save of a held store, which must fail with a FileSystemError saying
/// that the held folder is no longer at the store's path (`cause` in its text).
template <class T>
void expectHeldFolderLost(QCoro::Task<T> task, const char* what, const char* cause = "while the wallet held it") {
    try {
        runTask(std::move(task));
        ADD_FAILURE() << what << " went through";
    } catch (const FileSystemError& e) {
        EXPECT_NE(std::string(e.what()).find(cause), std::string::npos) << e.what();
    }
}

/// The names in `folder`, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST_F(StoreLockTest, OneHolderAtATimeAndTheStoreItselfIsNotTouched) {
    auto lock = StoreLock::tryAcquire(file());
    ASSERT_TRUE(lock);
    EXPECT_TRUE(std::filesystem::is_directory(file().parent_path()));
    EXPECT_FALSE(std::filesystem::exists(file())) << "taking the lock reads and writes nothing of the store";
    EXPECT_TRUE(std::filesystem::is_empty(folder())) << "the lock leaves no file of its own";
    const auto protector = std::make_shared<MemoryProtector>(std::array<uint8_t, 32>{});
    const auto heldAt = [&](const std::filesystem::path& path) {
        return SecureStoreFile(path, protector).heldExclusively();
    };
    EXPECT_TRUE(heldAt(file()));
    EXPECT_TRUE(heldAt(file().parent_path() / ".." / "Wallet" / "store.dat"));
    EXPECT_FALSE(heldAt(file().string() + "2"));
    const SecureStoreFile store(file(), protector);
    EXPECT_TRUE(store.heldExclusively());

    EXPECT_FALSE(StoreLock::tryAcquire(file())) << "a second lock, even in this process";
    lock.reset();
    EXPECT_FALSE(heldAt(file()));
    EXPECT_FALSE(store.heldExclusively()) << "a store that kept to the lock is still held after its release";
    EXPECT_TRUE(StoreLock::tryAcquire(file()));
}

TEST_F(StoreLockTest, AnotherProcessRefusesBeforeAnyStoreAccessAndAKilledHolderBlocksNothing) {
    {
        const auto lock = StoreLock::tryAcquire(file());
        ASSERT_TRUE(lock);
        QProcess refused;
        startSaving(refused);
        ASSERT_TRUE(refused.waitForFinished(30'000));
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
    ASSERT_TRUE(holder.waitForFinished(30'000));
    EXPECT_TRUE(StoreLock::tryAcquire(file()));
}

TEST_F(StoreLockTest, RemovingAnyFileOfTheFolderLetsNoSecondHolderIn) {
    QProcess holder;
    startSaving(holder);
    ASSERT_TRUE(holder.waitForReadyRead(30'000)) << holder.readAllStandardError().toStdString();
    ASSERT_FALSE(StoreLock::tryAcquire(file()));

    // Everything in the folder goes, the store itself included; the folder stays held.
    for (const auto& entry : std::filesystem::directory_iterator(folder())) std::filesystem::remove_all(entry.path());
    EXPECT_FALSE(StoreLock::tryAcquire(file()));
    QProcess second;
    startSaving(second);
    ASSERT_TRUE(second.waitForFinished(30'000));
    EXPECT_EQ(second.exitCode(), 3);
    EXPECT_EQ(second.readAllStandardError().trimmed().toStdString(), StoreLock::kAlreadyRunning);

    // A process that does not hold the store leaves the holder's temporary files alone: one of
    // them may be a save in progress.
    const std::filesystem::path pending = file().string() + ".tmp-Ab12Cd";
    plant(pending, "a save in progress");
    EXPECT_FALSE(StoreLock::tryAcquire(file()));
    EXPECT_TRUE(std::filesystem::exists(pending));

    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(30'000));
    EXPECT_TRUE(StoreLock::tryAcquire(file()));
    EXPECT_FALSE(std::filesystem::exists(pending)) << "the next holder removes what the killed one left";
}

TEST_F(StoreLockTest, TheHolderRemovesTheLeftoversOfSavesCutShortBeforeAnyReadAndNothingElse) {
    const auto protector = std::make_shared<MemoryProtector>(std::array<uint8_t, 32>{3});
    {
        const auto lock = StoreLock::tryAcquire(file());
        ASSERT_TRUE(lock);
        SecureStoreFile store(file(), protector);
        runTask(store.write("accounts_list", std::string(R"([{"id":"1"}])")));
        runTask(store.write("acc_mnemonic_1", std::string("kept until the user deletes it")));
    }
    const std::string sealed = contents(file());
    ASSERT_FALSE(sealed.empty());

    // Full sealed copies and a torn one, as saves killed mid-way leave them.
    const std::vector<std::string> leftovers = {"store.dat.tmp-Ab12Cd", "store.dat.tmp-zzzzzz", "store.dat.tmp-000000"};
    for (const auto& name : leftovers) plant(folder() / name, sealed);
    plant(folder() / "store.dat.tmp-torn01", sealed.substr(0, sealed.size() / 2));
    // Names a save never makes, which are not the store's to remove.
    const std::vector<std::string> others = {"store.dat.tmp-abc", "store.dat.tmp-abcdefg", "store.dat.tmp-ab.cde",
                                             "other.dat.tmp-abcdef", "store.dat.lock", "notes.txt"};
    for (const auto& name : others) plant(folder() / name, "not a leftover");

    const auto lock = StoreLock::tryAcquire(file());
    ASSERT_TRUE(lock);
    for (const auto& name : leftovers) EXPECT_FALSE(std::filesystem::exists(folder() / name)) << name;
    EXPECT_FALSE(std::filesystem::exists(folder() / "store.dat.tmp-torn01"));
    for (const auto& name : others) EXPECT_TRUE(std::filesystem::exists(folder() / name)) << name;
    EXPECT_EQ(contents(file()), sealed) << "the store itself is unchanged";
    SecureStoreFile store(file(), protector);
    EXPECT_EQ(runTask(store.read("acc_mnemonic_1")), "kept until the user deletes it");
}

TEST_F(StoreLockTest, AnEntryNamedLikeALeftoverThatIsNoRegularFileIsLeftAlone) {
    std::filesystem::create_directories(folder());
    // A folder and a link with a leftover's name (the link points at a file outside the folder),
    // beside a real leftover.
    std::filesystem::create_directory(folder() / "store.dat.tmp-Dir001");
    plant(folder() / "store.dat.tmp-Dir001" / "inside", "someone's file");
    const std::filesystem::path outside = folder().parent_path() / "elsewhere.txt";
    plant(outside, "not the store's");
    std::filesystem::create_symlink(outside, folder() / "store.dat.tmp-Lnk001");
    plant(folder() / "store.dat.tmp-Real01", "a sealed copy");

    const auto lock = StoreLock::tryAcquire(file());
    ASSERT_TRUE(lock) << "start-up goes on";
    EXPECT_TRUE(std::filesystem::is_directory(folder() / "store.dat.tmp-Dir001"));
    EXPECT_EQ(contents(folder() / "store.dat.tmp-Dir001" / "inside"), "someone's file");
    EXPECT_TRUE(std::filesystem::is_symlink(folder() / "store.dat.tmp-Lnk001"));
    EXPECT_EQ(contents(outside), "not the store's");
    EXPECT_FALSE(std::filesystem::exists(folder() / "store.dat.tmp-Real01"));
}

TEST_F(StoreLockTest, AFolderRemovedRenamedOrReplacedUnderTheHolderFailsEachSaveAndIsNeverMadeAgain) {
    const auto protector = std::make_shared<MemoryProtector>(std::array<uint8_t, 32>{5});
    const auto lock = StoreLock::tryAcquire(file());
    ASSERT_TRUE(lock);
    SecureStoreFile store(file(), protector);
    runTask(store.write("accounts_list", std::string("[]")));

    // Renamed: the save fails, no folder is made where it was, nothing is written anywhere.
    const std::filesystem::path moved = folder().parent_path() / "Wallet-moved";
    std::filesystem::rename(folder(), moved);
    expectHeldFolderLost(store.write("has_seen_splash", std::string("true")), "a save after a rename");
    expectHeldFolderLost(store.read("accounts_list"), "a read after a rename");
    EXPECT_FALSE(std::filesystem::exists(folder()));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(moved), std::filesystem::directory_iterator()), 1);

    // Put back, the store goes on with everything it held.
    std::filesystem::rename(moved, folder());
    runTask(store.write("has_seen_splash", std::string("true")));
    EXPECT_EQ(runTask(store.read("accounts_list")), "[]");

    // Replaced by a new, empty folder of the same name: still refused, the new one left empty.
    std::filesystem::rename(folder(), moved);
    std::filesystem::create_directory(folder());
    expectHeldFolderLost(store.write("active_account_id", std::string("1")), "a save into a replaced folder");
    EXPECT_TRUE(std::filesystem::is_empty(folder()));

    // Removed: refused, and not made again.
    std::filesystem::remove_all(folder());
    std::filesystem::remove_all(moved);
    expectHeldFolderLost(store.write("active_account_id", std::string("1")), "a save after a removal");
    EXPECT_FALSE(std::filesystem::exists(folder()));
}

// The held folder moved away and a link put at its path to another folder: that folder is not
// the held one, whatever the path resolves to now. Each load and save fails as for a folder put
// in its place, the other folder gets nothing, and the held folder keeps its store as it was and
// its lock, against this process and any other.
TEST_F(StoreLockTest, AFolderPathLinkedToAnotherFolderFailsEachLoadAndSaveAndTheHeldFolderStaysHeld) {
    const auto protector = std::make_shared<MemoryProtector>(std::array<uint8_t, 32>{6});
    const auto lock = StoreLock::tryAcquire(file());
    ASSERT_TRUE(lock);
    SecureStoreFile store(file(), protector);
    runTask(store.write("accounts_list", std::string("[]")));
    const std::string before = contents(file());

    const std::filesystem::path moved = root() / "Wallet-moved";
    const std::filesystem::path other = root() / "Other";
    std::filesystem::rename(folder(), moved);
    std::filesystem::create_directory(other);
    std::filesystem::create_directory_symlink(other, folder());
    expectHeldFolderLost(store.write("has_seen_splash", std::string("true")), "a save through the link",
                         "was replaced while the wallet held it");
    expectHeldFolderLost(store.read("accounts_list"), "a read through the link",
                         "was replaced while the wallet held it");
    EXPECT_TRUE(std::filesystem::is_empty(other)) << "the other folder got " << namesIn(other).front();
    EXPECT_EQ(namesIn(moved), std::vector<std::string>{"store.dat"}) << "a stray temporary file";
    EXPECT_EQ(contents(moved / "store.dat"), before) << "the held store changed";
    EXPECT_TRUE(store.heldExclusively());

    EXPECT_FALSE(StoreLock::tryAcquire(moved / "store.dat")) << "a second lock of the held folder, in this process";
    expectSecondWalletRefused(moved / "store.dat");
}

// The held folder moved away and a link put at its path back to it: that is the held folder.
// Loads and saves go on in it, through the lock's descriptor, nothing is written anywhere else,
// and it stays held, by the path that leads through the link too.
TEST_F(StoreLockTest, AFolderPathLinkedBackToTheMovedHeldFolderGoesOnInThatFolder) {
    const auto protector = std::make_shared<MemoryProtector>(std::array<uint8_t, 32>{8});
    const auto lock = StoreLock::tryAcquire(file());
    ASSERT_TRUE(lock);
    SecureStoreFile store(file(), protector);
    runTask(store.write("accounts_list", std::string("[]")));
    runTask(store.write("acc_mnemonic_1", std::string("kept until the user deletes it")));

    const std::filesystem::path moved = root() / "Wallet-moved";
    std::filesystem::rename(folder(), moved);
    std::filesystem::create_directory_symlink(moved, folder());
    runTask(store.write("has_seen_splash", std::string("true")));
    EXPECT_EQ(runTask(store.read("accounts_list")), "[]");
    EXPECT_EQ(runTask(store.read("acc_mnemonic_1")), "kept until the user deletes it");
    EXPECT_EQ(runTask(store.read("has_seen_splash")), "true");
    EXPECT_TRUE(store.heldExclusively());

    EXPECT_EQ(namesIn(root()), (std::vector<std::string>{"Wallet", "Wallet-moved"}));
    EXPECT_TRUE(std::filesystem::is_symlink(folder()));
    EXPECT_EQ(namesIn(moved), std::vector<std::string>{"store.dat"}) << "a stray temporary file";
    SecureStoreFile movedStore(moved / "store.dat", protector);
    EXPECT_EQ(runTask(movedStore.read("has_seen_splash")), "true") << "the save landed elsewhere";

    expectSecondWalletRefused(file());
}

TEST_F(StoreLockTest, TheFolderIsListedThroughADescriptorClosedOnExec) {
    // A program the wallet starts (none today, but a library might) must not inherit any
    // descriptor of the store's folder: it would hold the lock for as long as it runs. The lock's
    // own descriptor is opened close-on-exec; the listing of leftovers works on a duplicate of it,
    // which must be made close-on-exec at once, not a moment later by the listing.
    std::filesystem::create_directories(folder());
    plant(folder() / "store.dat.tmp-Real01", "a sealed copy");
    _listings.clear();
    _watchListings = true;
    const auto lock = StoreLock::tryAcquire(file());
    _watchListings = false;
    ASSERT_TRUE(lock);
    ASSERT_EQ(_listings.size(), 1u) << "one listing of the folder";
    EXPECT_TRUE(_listings[0] & FD_CLOEXEC) << "the listing's descriptor was inheritable";
    EXPECT_FALSE(std::filesystem::exists(folder() / "store.dat.tmp-Real01"));
}

// A save flushes its temporary file, the longest of its steps; a folder put at the store's path
// meanwhile (the held one moved away, or removed) must get nothing of the save, not on a retry
// either: that new folder holds no lock, for a second wallet to take with whatever was written
// there. The save fails, and the held folder keeps its store as it was, without a temporary file.
TEST_F(StoreLockTest, AFolderSwappedWhileASaveFlushesGetsNothingAndThatSaveFails) {
    struct Case {
        const char* name;
        /// What happens to the held folder, at `held`, while the save flushes; `moved` is free.
        std::function<void(const std::filesystem::path& held, const std::filesystem::path& moved)> swap;
        bool heldMoved;  ///< the held folder is at `moved` afterwards
        bool newFolder;  ///< a new folder (or a link to one) is at the held one's path afterwards
    };
    const std::vector<Case> cases = {
        {"replaced by a new folder",
         [](const auto& held, const auto& moved) {
             std::filesystem::rename(held, moved);
             std::filesystem::create_directory(held);
         },
         true, true},
        {"renamed away", [](const auto& held, const auto& moved) { std::filesystem::rename(held, moved); }, true, false},
        {"removed", [](const auto& held, const auto&) { std::filesystem::remove_all(held); }, false, false},
        {"turned into a link to another folder",
         [](const auto& held, const auto& moved) {
             std::filesystem::rename(held, moved);
             std::filesystem::create_directory(held.parent_path() / "Other");
             std::filesystem::create_directory_symlink(held.parent_path() / "Other", held);
         },
         true, true},
    };
    const auto protector = std::make_shared<MemoryProtector>(std::array<uint8_t, 32>{9});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path storeFile = root() / c.name / "Wallet" / "store.dat";
        const std::filesystem::path held = storeFile.parent_path();
        const std::filesystem::path moved = root() / c.name / "Wallet-moved";
        const auto lock = StoreLock::tryAcquire(storeFile);
        ASSERT_TRUE(lock);
        SecureStoreFile store(storeFile, protector);
        runTask(store.write("accounts_list", std::string("[]")));
        const std::string before = contents(storeFile);

        int swaps = 0;
        {
            const FlushHook hook([&](int fd, int result) {
                if (swaps == 0 && isRegularFile(fd)) {
                    ++swaps;
                    c.swap(held, moved);
                }
                return result;
            });
            try {
                runTask(store.write("active_account_id", std::string("1")));
                ADD_FAILURE() << "the save went through";
            } catch (const FileSystemError& e) {
                EXPECT_NE(std::string(e.what()).find("while the wallet held it"), std::string::npos) << e.what();
            }
        }
        ASSERT_EQ(swaps, 1) << "the save never flushed a file";
        if (c.newFolder) {
            EXPECT_TRUE(std::filesystem::is_empty(held)) << "the new folder got " << namesIn(held).front();
        } else {
            EXPECT_FALSE(std::filesystem::exists(held)) << "the folder was made again";
        }
        if (c.heldMoved) {
            EXPECT_EQ(namesIn(moved), std::vector<std::string>{"store.dat"}) << "a stray temporary file";
            EXPECT_EQ(contents(moved / "store.dat"), before) << "the held store changed";
        }
    }
}

// The flushes are what make a save durable: a folder flush that fails is a failed save (tried
// again, like any step), and every descriptor a save works through is closed on exec.
TEST_F(StoreLockTest, AFailedFlushOfTheFolderFailsTheSaveAndASavesDescriptorsAreClosedOnExec) {
    const auto lock = StoreLock::tryAcquire(file());
    ASSERT_TRUE(lock);
    SecureStoreFile store(file(), std::make_shared<MemoryProtector>(std::array<uint8_t, 32>{4}));
    runTask(store.write("accounts_list", std::string("[]")));

    std::vector<int> flushedFiles;
    std::vector<int> flushedFolders;  // their descriptor flags
    {
        const FlushHook watch([&](int fd, int result) {
            (isRegularFile(fd) ? flushedFiles : flushedFolders).push_back(::fcntl(fd, F_GETFD));
            return result;
        });
        runTask(store.write("has_seen_splash", std::string("true")));
    }
    ASSERT_EQ(flushedFiles.size(), 1u);
    ASSERT_EQ(flushedFolders.size(), 1u) << "the rename was not made durable";
    EXPECT_TRUE(flushedFiles[0] & FD_CLOEXEC) << "the temporary file's descriptor was inheritable";
    EXPECT_TRUE(flushedFolders[0] & FD_CLOEXEC) << "the folder's descriptor was inheritable";

    int failedFlushes = 0;
    {
        const FlushHook failing([&](int fd, int result) {
            if (isRegularFile(fd)) return result;
            ++failedFlushes;
            errno = EIO;
            return -1;
        });
        try {
            runTask(store.write("active_account_id", std::string("1")));
            ADD_FAILURE() << "the save went through";
        } catch (const FileSystemError& e) {
            EXPECT_NE(std::string(e.what()).find("Cannot flush the folder"), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(failedFlushes, 3) << "each attempt flushes the folder once";
    EXPECT_EQ(namesIn(folder()), std::vector<std::string>{"store.dat"}) << "a stray temporary file";
}

// The store's name a link to a file elsewhere (the store moved to another disk and linked back):
// the store is that file. Its folder is the one locked, the loads and saves are there and the
// link stays; a second data folder whose store name links the same file is a second wallet.
TEST_F(StoreLockTest, AStoreNameLinkedToAFileIsThatFileAndOneWalletWithEveryLinkToIt) {
    const auto protector = std::make_shared<MemoryProtector>(std::array<uint8_t, 32>{10});
    const std::filesystem::path target = root() / "Disk" / "store.dat";
    std::filesystem::create_directories(target.parent_path());
    SecureStoreFile atTarget(target, protector);
    runTask(atTarget.write("accounts_list", std::string("[]")));
    std::filesystem::create_directories(folder());
    std::filesystem::create_symlink(target, file());

    const auto lock = StoreLock::tryAcquire(file());
    ASSERT_TRUE(lock);
    SecureStoreFile store(file(), protector);
    EXPECT_TRUE(store.heldExclusively());
    EXPECT_EQ(runTask(store.read("accounts_list")), "[]");
    runTask(store.write("has_seen_splash", std::string("true")));
    std::error_code notALink;
    EXPECT_EQ(std::filesystem::read_symlink(file(), notALink), target) << "the link was replaced";
    EXPECT_EQ(namesIn(folder()), std::vector<std::string>{"store.dat"});
    EXPECT_EQ(namesIn(target.parent_path()), std::vector<std::string>{"store.dat"}) << "a stray temporary file";
    EXPECT_EQ(runTask(atTarget.read("has_seen_splash")), "true") << "the save landed elsewhere";

    const std::filesystem::path second = root() / "Second" / "store.dat";
    std::filesystem::create_directories(second.parent_path());
    std::filesystem::create_symlink(target, second);
    EXPECT_FALSE(StoreLock::tryAcquire(second)) << "a second lock of the linked file, in this process";
    expectSecondWalletRefused(second);
}

// The store's name a link into a folder the wallet never made (another disk, which others may
// use too): whatever the link leads to, a start (the lock taken, the store loaded and saved)
// leaves that folder and the one above it as they were, and makes nothing there. Only the
// wallet's own data folder is made private. A store of the name that no lock holds does the same.
TEST_F(StoreLockTest, AStartLeavesTheModeOfAFolderReachedThroughALinkAtTheStoresName) {
    struct Case {
        const char* name;
        std::filesystem::path leadsTo;  ///< below the shared folder
    };
    const std::vector<Case> cases = {
        {"to a store file", "Disk/store.dat"},
        {"to nothing in a missing folder", "Disk/Missing/store.dat"},
        {"to a folder", "Disk"},
    };
    const auto protector = std::make_shared<MemoryProtector>(std::array<uint8_t, 32>{12});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path shared = root() / c.name / "Shared";
        const std::filesystem::path disk = shared / "Disk";
        const std::filesystem::path data = root() / c.name / "Wallet";
        const std::filesystem::path storeFile = data / "store.dat";
        std::filesystem::create_directories(disk);
        if (c.leadsTo == "Disk/store.dat") {
            runTask(SecureStoreFile(disk / "store.dat", protector).write("accounts_list", std::string("[]")));
        }
        std::filesystem::create_directories(data);
        for (const auto& folder : {shared, disk, data}) {
            std::filesystem::permissions(folder, static_cast<std::filesystem::perms>(0755));
        }
        std::filesystem::create_symlink(shared / c.leadsTo, storeFile);

        const auto loadAndSave = [&](SecureStoreFile& store) {
            if (c.leadsTo == "Disk/store.dat") {
                EXPECT_EQ(runTask(store.read("accounts_list")), "[]");
                runTask(store.write("has_seen_splash", std::string("true")));
            } else {
                EXPECT_THROW(runTask(store.read("accounts_list")), FileSystemError);
                EXPECT_THROW(runTask(store.write("has_seen_splash", std::string("true"))), FileSystemError);
            }
            EXPECT_EQ(folderMode(shared), 0755u);
            EXPECT_EQ(folderMode(disk), 0755u);
            EXPECT_EQ(folderMode(data), 0700u) << "the data folder was not made private";
            EXPECT_FALSE(std::filesystem::exists(disk / "Missing")) << "a folder was made where the link leads";
        };
        {
            const auto lock = StoreLock::tryAcquire(storeFile);
            ASSERT_TRUE(lock);
            SecureStoreFile store(storeFile, protector);
            loadAndSave(store);
        }
        std::filesystem::permissions(data, static_cast<std::filesystem::perms>(0755));
        SecureStoreFile unheld(storeFile, protector);
        ASSERT_FALSE(unheld.heldExclusively());
        loadAndSave(unheld);
    }
}

// The lock resolves the store's name once; a store of that name works on what the lock
// resolved, through the lock's folder, whether the store was made before the lock or after it,
// and wherever the name leads when it is made or used. A store that resolved the name on its
// own would find no lock, and load, save and make folders unlocked where the link led.
TEST_F(StoreLockTest, AStoreOfTheNameWorksOnTheFileItsLockResolvedWhereverTheNameLeadsMeanwhile) {
    const auto protector = std::make_shared<MemoryProtector>(std::array<uint8_t, 32>{13});
    const auto plantStore = [&](const std::filesystem::path& at, const std::string& accounts) {
        std::filesystem::create_directories(at.parent_path());
        runTask(SecureStoreFile(at, protector).write("accounts_list", accounts));
    };
    {
        SCOPED_TRACE("the link's disk gone between making the store and taking the lock");
        const std::filesystem::path disk = root() / "Gone" / "Disk";
        const std::filesystem::path target = disk / "Store" / "store.dat";
        const std::filesystem::path storeFile = root() / "Gone" / "Wallet" / "store.dat";
        plantStore(target, "on the disk");
        std::filesystem::create_directories(storeFile.parent_path());
        std::filesystem::create_symlink(target, storeFile);
        SecureStoreFile store(storeFile, protector);
        std::filesystem::rename(disk / "Store", root() / "Gone" / "Unmounted");
        const auto lock = StoreLock::tryAcquire(storeFile);
        ASSERT_TRUE(lock);

        EXPECT_TRUE(store.heldExclusively());
        const std::string expected = "FileSystemException: Cannot open the secure store file " +
                                     (std::filesystem::canonical(storeFile.parent_path()) / "store.dat").string() +
                                     ": it is a link to " + target.string() +
                                     ", which cannot be opened: No such file or directory";
        EXPECT_EQ(failureOf(store.read("accounts_list")), expected);
        EXPECT_EQ(failureOf(store.write("accounts_list", std::string("[]"))), expected);
        EXPECT_TRUE(std::filesystem::is_empty(disk)) << "a folder was made where the link led";
        EXPECT_TRUE(std::filesystem::is_symlink(storeFile));
    }
    {
        SCOPED_TRACE("the link changed between taking the lock and making the store");
        const std::filesystem::path first = root() / "Changed" / "First" / "store.dat";
        const std::filesystem::path second = root() / "Changed" / "Second" / "store.dat";
        const std::filesystem::path storeFile = root() / "Changed" / "Wallet" / "store.dat";
        plantStore(first, "the first");
        plantStore(second, "the second");
        const std::string secondBefore = contents(second);
        std::filesystem::create_directories(storeFile.parent_path());
        std::filesystem::create_symlink(first, storeFile);
        const auto lock = StoreLock::tryAcquire(storeFile);
        ASSERT_TRUE(lock);
        std::filesystem::remove(storeFile);
        std::filesystem::create_symlink(second, storeFile);
        SecureStoreFile store(storeFile, protector);

        EXPECT_TRUE(store.heldExclusively());
        EXPECT_EQ(store.path(), first);
        EXPECT_EQ(runTask(store.read("accounts_list")), "the first");
        runTask(store.write("has_seen_splash", std::string("true")));
        EXPECT_EQ(runTask(SecureStoreFile(first, protector).read("has_seen_splash")), "true");
        EXPECT_EQ(contents(second), secondBefore) << "the store the name leads to now was changed";
        EXPECT_EQ(std::filesystem::read_symlink(storeFile), second);
    }
}

// A link put at the held store's name after the store was made is never followed, whether it
// leads to the store's own file moved elsewhere or to nothing: each load and save fails naming
// the file and where the link leads, a save whose load came before the link too, and the link
// stays as it was. A save that finds the link before it writes (put there while it sealed)
// writes no temporary file; one that finds it only before its rename (put there while its
// temporary file flushed) wrote that one file. Neither is tried again.
TEST_F(StoreLockTest, ALinkPutAtTheHeldStoresNameFailsEachLoadAndSaveAndStays) {
    enum class When { BeforeTheSave, WhileTheSaveSeals, WhileTheSaveFlushes };
    struct Case {
        const char* name;
        bool leadsToTheStore;  ///< to the store file, moved out of its folder; else to nothing
        When when;
    };
    const std::vector<Case> cases = {
        {"to the moved store", true, When::BeforeTheSave},
        {"to nothing", false, When::BeforeTheSave},
        {"to the moved store while a save seals", true, When::WhileTheSaveSeals},
        {"to nothing while a save seals", false, When::WhileTheSaveSeals},
        {"to the moved store while a save flushes", true, When::WhileTheSaveFlushes},
        {"to nothing while a save flushes", false, When::WhileTheSaveFlushes},
    };
    const auto protector = std::make_shared<SealWatch>(std::array<uint8_t, 32>{11});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path storeFile = root() / c.name / "Wallet" / "store.dat";
        const std::filesystem::path elsewhere = root() / c.name / "elsewhere.dat";
        const auto lock = StoreLock::tryAcquire(storeFile);
        ASSERT_TRUE(lock);
        SecureStoreFile store(storeFile, protector);
        runTask(store.write("accounts_list", std::string("[]")));
        const std::string before = contents(storeFile);
        bool linked = false;
        const auto putLink = [&] {
            if (linked) return;
            linked = true;
            if (c.leadsToTheStore) {
                std::filesystem::rename(storeFile, elsewhere);
            } else {
                std::filesystem::remove(storeFile);
            }
            std::filesystem::create_symlink(elsewhere, storeFile);
        };
        const std::string expected =
            "FileSystemException: Cannot open the secure store file " + store.path().string() + ": it is a link to " +
            elsewhere.string() +
            (c.leadsToTheStore ? ", and a link at the store's name is followed only when the wallet starts."
                               : ", which cannot be opened: No such file or directory");

        if (c.when == When::BeforeTheSave) putLink();
        if (c.when == When::WhileTheSaveSeals) protector->onSeal = putLink;
        int flushedFiles = 0;
        int looks = 0;
        {
            const FlushHook hook([&](int fd, int result) {
                if (!isRegularFile(fd)) return result;
                ++flushedFiles;
                if (c.when == When::WhileTheSaveFlushes) putLink();
                return result;
            });
            const NameWatch watch("store.dat");
            EXPECT_EQ(failureOf(store.write("active_account_id", std::string("1"))), expected);
            looks = watch.looks();
        }
        protector->onSeal = nullptr;
        ASSERT_TRUE(linked) << "the link was never put";
        switch (c.when) {
        case When::BeforeTheSave:
            EXPECT_EQ(flushedFiles, 0) << "its load failed: nothing was saved";
            break;
        case When::WhileTheSaveSeals:
            EXPECT_EQ(flushedFiles, 0) << "a temporary file was written beside the link";
            EXPECT_EQ(looks, 1) << "the refused save was tried again";
            break;
        case When::WhileTheSaveFlushes:
            EXPECT_EQ(flushedFiles, 1) << "the refused save was tried again";
            break;
        }
        EXPECT_EQ(failureOf(store.read("accounts_list")), expected);
        std::error_code notALink;
        EXPECT_EQ(std::filesystem::read_symlink(storeFile, notALink), elsewhere) << "the link was replaced";
        if (c.leadsToTheStore) {
            EXPECT_EQ(contents(elsewhere), before) << "the store changed through the link";
        } else {
            EXPECT_FALSE(std::filesystem::exists(elsewhere)) << "something was made where the link leads";
        }
        EXPECT_EQ(namesIn(storeFile.parent_path()), std::vector<std::string>{"store.dat"}) << "a stray temporary file";
    }
}
