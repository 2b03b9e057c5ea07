// One wallet process per store: a second start on the same data folder says so and leaves the
// store alone, even with every other file of the folder removed; a wallet that was killed keeps
// nothing from starting; the holder clears the leftovers of saves cut short.
#include "platform/store/store_location.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

/// A private home and data folder for the wallet, on the offscreen platform, without a session
/// bus (so no keyring can be reached) and without the first-frame probe unless asked.
QProcessEnvironment walletEnvironment(const QString& home, bool probe) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : env.keys()) {
        if (name.startsWith("DBUS_") || name.startsWith("XDG_") || name.startsWith("ZUVO_")) env.remove(name);
    }
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (probe) env.insert("ZUVO_FIRST_FRAME_PROBE", "1");
    return env;
}

/// Whether process `pid` holds a lock taken with flock, as the system lists them.
bool holdsAFlock(qint64 pid) {
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, access;
        qint64 holder = 0;
        if (fields >> number >> kind >> mode >> access >> holder && kind == "FLOCK" && holder == pid) return true;
    }
    return false;
}

/// Every open, read or change of `file` while it lives.
class FileWatch {
public:
    explicit FileWatch(const fs::path& file) : _fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        _watch = inotify_add_watch(_fd, file.c_str(), IN_OPEN | IN_ACCESS | IN_MODIFY | IN_ATTRIB);
    }
    ~FileWatch() { ::close(_fd); }
    bool watching() const { return _fd >= 0 && _watch >= 0; }
    /// Whether anything happened to the file since the watch began.
    bool touched() const {
        alignas(inotify_event) char buffer[4096];
        return ::read(_fd, buffer, sizeof buffer) > 0;
    }

private:
    int _fd;
    int _watch = -1;
};

/// The wallet's store file below `home` (its data folder and a run folder made), holding bytes
/// no wallet can open here, where there is no keyring.
fs::path unopenableStoreIn(const QTemporaryDir& home) {
    fs::create_directories(fs::path(home.path().toStdString()) / "run");
    const fs::path storeFile = zuvo::platform::store::storeFolder(fs::path(home.path().toStdString()) / "data", "ZUVO",
                                                                  "ZUVO Wallet", "zuvo-wallet") /
                               zuvo::platform::store::kStoreFileName;
    fs::create_directories(storeFile.parent_path());
    std::ofstream(storeFile, std::ios::binary) << "not a sealed store";
    return storeFile;
}

} // namespace

TEST(SingleWallet, ASecondStartSaysSoBeforeTouchingTheStoreAndAKilledWalletBlocksNothing) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // A store the first wallet cannot open: it fails its start-up, and goes on holding the store
    // while its message is shown.
    const fs::path storeFile = unopenableStoreIn(home);
    // What saves killed mid-way leave: sealed copies beside the store.
    const fs::path leftover = storeFile.string() + ".tmp-q7Rx2b";
    std::ofstream(leftover, std::ios::binary) << "an older sealed copy";

    FileWatch watch(storeFile);
    ASSERT_TRUE(watch.watching());
    QProcess first;
    first.setProcessEnvironment(walletEnvironment(home.path(), false));
    first.start(ZUVO_WALLET_PROGRAM, {});
    ASSERT_TRUE(first.waitForStarted(30'000));
    ASSERT_TRUE(zuvo::testing::spinUntil([&] { return holdsAFlock(first.processId()); }, 30'000));
    // Its one read of the store, then quiet: it has said why it could not start, and then shows
    // its message.
    QByteArray firstSaid;
    ASSERT_TRUE(zuvo::testing::spinUntil([&] {
        firstSaid += first.readAllStandardError();
        return firstSaid.contains("The wallet could not start.");
    }, 30'000)) << firstSaid.toStdString();
    ASSERT_TRUE(watch.touched()) << "the store was never read";
    while (watch.touched()) {
    }
    EXPECT_FALSE(fs::exists(leftover)) << "the holder removes the leftovers of saves cut short";
    {
        std::ifstream in(storeFile, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a sealed store");
    }
    watch.touched();  // this test's own read of the store

    // Every other file of the folder removed (a lock file, were there one) lets no second wallet in.
    for (const auto& entry : fs::directory_iterator(storeFile.parent_path())) {
        if (entry.path() != storeFile) fs::remove_all(entry.path());
    }

    QProcess second;
    second.setProcessEnvironment(walletEnvironment(home.path(), false));
    second.start(ZUVO_WALLET_PROGRAM, {});
    ASSERT_TRUE(second.waitForStarted(30'000));
    QByteArray said;
    ASSERT_TRUE(zuvo::testing::spinUntil([&] {
        said += second.readAllStandardError();
        return said.contains("ZUVO Wallet is already running.");
    }, 30'000)) << said.toStdString();
    // It waits for its message to be read; its store was never opened.
    EXPECT_EQ(second.state(), QProcess::Running);
    second.kill();
    ASSERT_TRUE(second.waitForFinished(30'000));
    EXPECT_FALSE(said.contains("could not start")) << said.toStdString();
    EXPECT_FALSE(watch.touched());
    EXPECT_EQ(first.state(), QProcess::Running);

    // The first wallet is killed: the next one takes the store and starts (a fresh store; its
    // probe ends it at its first frame).
    first.kill();
    ASSERT_TRUE(first.waitForFinished(30'000));
    fs::remove(storeFile);
    QProcess next;
    next.setProcessEnvironment(walletEnvironment(home.path(), true));
    next.start(ZUVO_WALLET_PROGRAM, {});
    ASSERT_TRUE(next.waitForFinished(60'000));
    const QByteArray nextSaid = next.readAllStandardError();
    EXPECT_EQ(next.exitCode(), 0) << nextSaid.toStdString();
    EXPECT_TRUE(nextSaid.contains("first-frame monotonic_ns=")) << nextSaid.toStdString();
}

/// How the wallet with the first-frame probe ended on a store it holds the lock of but cannot
/// open (there being no keyring to reach).
struct FailedStart {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    std::string said;
};

FailedStart runOnAnUnopenableStore() {
    QTemporaryDir home;
    EXPECT_TRUE(home.isValid());
    unopenableStoreIn(home);
    QProcess wallet;
    wallet.setProcessEnvironment(walletEnvironment(home.path(), true));
    wallet.start(ZUVO_WALLET_PROGRAM, {});
    EXPECT_TRUE(wallet.waitForFinished(60'000));
    return {wallet.exitStatus(), wallet.exitCode(), wallet.readAllStandardError().toStdString()};
}

TEST(SingleWallet, TheFirstFrameProbeReportsAFailedStartUpWithStatusOne) {
    // The lock is had, but the store cannot be opened: the first frame is the failure's message,
    // not the wallet's root.
    const FailedStart run = runOnAnUnopenableStore();
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.code, 1) << run.said;
    EXPECT_NE(run.said.find("first-frame: start-up failed\n"), std::string::npos) << run.said;
    EXPECT_EQ(run.said.find("first-frame monotonic_ns="), std::string::npos) << run.said;
}

TEST(SingleWallet, AStartUpThatFailsAfterTheLockSaysWhyOnStandardErrorAndStillShowsItsMessage) {
    const FailedStart run = runOnAnUnopenableStore();
    const std::string& said = run.said;
    EXPECT_EQ(run.code, 1) << said;
    // The message's text as one line on standard error, then the message's own first frame.
    const std::string line = "The wallet could not start.\n\nProtectorException: ";
    const auto at = said.find(line);
    ASSERT_NE(at, std::string::npos) << said;
    const auto frame = said.find("first-frame: start-up failed\n");
    EXPECT_NE(frame, std::string::npos) << "no message was shown: " << said;
    EXPECT_LT(at, frame) << said;
    EXPECT_EQ(said.find("not a sealed store"), std::string::npos) << "nothing the store holds is quoted: " << said;
}

TEST(SingleWallet, AStoreFolderThatCannotBeMadeIsSaidAndTheWalletWaitsForItsMessageToBeRead) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    fs::create_directories(fs::path(home.path().toStdString()) / "run");
    // The data folder is a file.
    std::ofstream(fs::path(home.path().toStdString()) / "data") << "a file, not a folder";

    QProcess wallet;
    wallet.setProcessEnvironment(walletEnvironment(home.path(), true));
    wallet.start(ZUVO_WALLET_PROGRAM, {});
    ASSERT_TRUE(wallet.waitForStarted(30'000));
    QByteArray said;
    ASSERT_TRUE(zuvo::testing::spinUntil([&] {
        said += wallet.readAllStandardError();
        return said.contains("The wallet could not start.\n\nFileSystemException: ");
    }, 30'000)) << said.toStdString();
    // Its message is on screen until it is read: the program neither ends silently nor goes on.
    EXPECT_FALSE(wallet.waitForFinished(1'500)) << "exit code " << wallet.exitCode() << ": " << said.toStdString();
    said += wallet.readAllStandardError();
    EXPECT_FALSE(said.contains("first-frame")) << said.toStdString();
    wallet.kill();
    ASSERT_TRUE(wallet.waitForFinished(30'000));
    EXPECT_TRUE(fs::is_regular_file(fs::path(home.path().toStdString()) / "data"));
}
