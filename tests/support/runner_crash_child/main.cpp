// zuvo-runner-crash-child, the program the runner's crash test kills:
//   serve <node url> <key hex>: reads one command a line from its input.
//     "prepare <first item> <store file>" forks a process that makes its connection and journal
//     objects and stops itself (SIGSTOP) before it touches the store; once it has stopped, this
//     program prints "prepared <pid>". Continued (SIGCONT), that process restores the duplicate
//     guard and submits one operation after another (items first, first+1, ...) against the node,
//     journalling in the store file, until it is killed, printing "update <pid> <state>" for
//     every record it journalled.
//     "reap <pid>" waits for that process to end and prints "ended <pid>".
//     It exits at the end of its input.
//   hydrate <store file> <key hex>: restores the guard once, as a restarted wallet does, and exits.
// Like the wallet, each process that opens the store takes its lock first; one that finds it held
// says "ZUVO Wallet is already running." on its error output and exits with 3, the store untouched.
#include "chain/phase6b/transaction_journal.h"
#include "chain/phase6b/transaction_runner.h"
#include "generated/zuvo/zuvo/zuvo.h"
#include "platform/errors/errors.h"
#include "platform/hex/hex.h"
#include "platform/rpc/rpc_provider_factory.h"
#include "platform/settings/settings.h"
#include "platform/store/memory_protector.h"
#include "platform/store/secure_store_file.h"
#include "platform/store/store_lock.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTimer>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace zuvo;
namespace phase6b = chain::phase6b;

namespace {

std::array<uint8_t, 32> keyOf(const std::string& hex) {
    const auto bytes = platform::hex::decode(hex);
    std::array<uint8_t, 32> key{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), key.size()), key.begin());
    return key;
}

QCoro::Task<> pause() {
    // A few milliseconds at random, so that kills land in every step.
    co_await platform::async::systemClock().delay(std::chrono::milliseconds(QRandomGenerator::global()->bounded(4)));
}

QCoro::Task<bool> authenticate() {
    co_await pause();
    co_return true;
}

QCoro::Task<chain::ZuvoSigningContext> probe() {
    co_await pause();
    chain::ZuvoSigningContext context;
    context.genesisHash = "0x" + std::string(64, 'a');
    co_return context;
}

/// Bytes unique to the item, whatever the random generator of a forked process gives.
std::function<QCoro::Task<chain::SignedZuvoExtrinsic>(chain::ZuvoSigningContext)> signerFor(int item) {
    return [item](chain::ZuvoSigningContext) -> QCoro::Task<chain::SignedZuvoExtrinsic> {
        co_await pause();
        chain::SignedZuvoExtrinsic extrinsic;
        extrinsic.bytes.resize(40);
        QRandomGenerator::global()->generate(extrinsic.bytes.begin(), extrinsic.bytes.end());
        for (size_t i = 0; i < 4; ++i) extrinsic.bytes[i] = static_cast<uint8_t>(item >> (8 * i));
        extrinsic.nonce = 1;
        extrinsic.mortalityReferenceBlock = 1;
        co_return extrinsic;
    };
}

QCoro::Task<phase6b::PostStateVerification> verify(phase6b::TransactionLifecycleRecord) {
    co_await pause();
    co_return phase6b::PostStateVerification(phase6b::PostStateVerificationStatus::confirmed, std::nullopt, {});
}

void announce(const phase6b::TransactionLifecycleRecord& record) {
    std::printf("update %d %s\n", static_cast<int>(::getpid()), std::string(phase6b::name(record.state())).c_str());
    std::fflush(stdout);
}

constexpr int kStoreHeldElsewhere = 3;

/// The store's lock, or the program ends saying it is held.
platform::store::StoreLock lockStore(const std::string& file) {
    auto lock = platform::store::StoreLock::tryAcquire(file);
    if (!lock) {
        std::cerr << platform::store::StoreLock::kAlreadyRunning << std::endl;
        std::exit(kStoreHeldElsewhere);
    }
    return std::move(*lock);
}

QCoro::Task<> submitLoop(std::string url, std::string file, std::string key, int first) {
    platform::store::SecureStoreFile store(file, std::make_shared<platform::store::MemoryProtector>(keyOf(key)));
    auto journal = std::make_shared<phase6b::Phase6bTransactionJournal>(store);
    auto provider = platform::rpc::makeRpcProvider(url);
    auto api = std::make_shared<generated::zuvo::Zuvo>(provider);
    const auto settings = platform::settings::builtIn();
    ::raise(SIGSTOP);
    const platform::store::StoreLock lock = lockStore(file);
    for (int item = first;; ++item) {
        phase6b::Phase6bTransactionRunner runner(api, journal, provider, settings);
        co_await runner.hydrateDuplicateGuard();
        const phase6b::TransactionIntent intent("Nfts", "buy_item", platform::json::Map{{"collection", 1}, {"item", item}},
                                                "5EFQkQMHHNi3m8b4eQFSmKTQ4P6VAAdxWWARaJoemYE2yVQZ");
        try {
            co_await runner.submit(intent, authenticate, probe, signerFor(item), announce, verify);
        } catch (const std::exception& e) {
            std::cerr << item << ": " << platform::errors::errorText(e) << std::endl;
        }
    }
}

QCoro::Task<> hydrate(std::string file, std::string key) {
    const platform::store::StoreLock lock = lockStore(file);
    platform::store::SecureStoreFile store(file, std::make_shared<platform::store::MemoryProtector>(keyOf(key)));
    auto journal = std::make_shared<phase6b::Phase6bTransactionJournal>(store);
    phase6b::Phase6bTransactionRunner runner(nullptr, journal, nullptr, platform::settings::builtIn());
    co_await runner.hydrateDuplicateGuard();
}

/// Runs `work` on a Qt event loop of its own and gives the exit code.
int runApplication(int argc, char** argv, std::function<QCoro::Task<>()> work) {
    QCoreApplication app(argc, argv);
    int exitCode = 0;
    QTimer::singleShot(0, [&] {
        [[maybe_unused]] auto task = [](std::function<QCoro::Task<>()> w, int& code) -> QCoro::Task<> {
            try {
                co_await w();
            } catch (const std::exception& e) {
                std::cerr << platform::errors::errorText(e) << std::endl;
                code = 1;
            }
            QCoreApplication::exit(code);
        }(work, exitCode);
    });
    app.exec();
    return exitCode;
}

/// The commands of `serve`. This process stays single-threaded and without Qt application, so
/// that each fork starts clean.
int serve(int argc, char** argv, std::string url, std::string key) {
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream command(line);
        std::string verb;
        int number = 0;
        std::string file;
        if (!(command >> verb >> number) || (verb != "prepare" && verb != "reap") ||
            (verb == "prepare" && !(command >> file))) {
            std::cerr << "unknown command: " << line << std::endl;
            return 2;
        }
        int status = 0;
        if (verb == "reap") {
            while (::waitpid(number, &status, 0) < 0 && errno == EINTR) {
            }
            std::printf("ended %d\n", number);
            std::fflush(stdout);
            continue;
        }
        std::fflush(stdout);
        const pid_t pid = ::fork();
        if (pid < 0) {
            std::perror("fork");
            return 1;
        }
        if (pid == 0) {
            ::_exit(runApplication(argc, argv, [&] { return submitLoop(url, file, key, number); }));
        }
        while (::waitpid(pid, &status, WUNTRACED) < 0 && errno == EINTR) {
        }
        std::printf(WIFSTOPPED(status) ? "prepared %d\n" : "ended %d\n", static_cast<int>(pid));
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    if (args.size() == 4 && args[1] == "serve") return serve(argc, argv, args[2], args[3]);
    if (args.size() == 4 && args[1] == "hydrate") {
        return runApplication(argc, argv, [&] { return hydrate(args[2], args[3]); });
    }
    std::cerr << "usage: zuvo-runner-crash-child serve <url> <key> | hydrate <file> <key>\n";
    return 2;
}
