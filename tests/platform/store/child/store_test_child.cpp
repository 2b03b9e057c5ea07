// Child process for the store tests.
//   save-loop <file> <key hex> <first number>: writes "seq" = value(n) for n = first, first+1, ...
//     and prints n on its own line after each completed write, until it is killed.
//   keyring-write <file>: one write through the keyring protector; prints "ok" or the error's
//     cause number and text.
// Each takes the store's lock first, as the wallet does, and exits with 3 when it is held.
#include "platform/hex/hex.h"
#include "platform/store/keyring_protector.h"
#include "platform/store/memory_protector.h"
#include "platform/store/secure_store_file.h"
#include "platform/store/store_lock.h"
#include "../store_test_values.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

using namespace zuvo::platform;

namespace {

QCoro::Task<> saveLoop(std::string file, std::array<uint8_t, 32> key, uint64_t first) {
    store::SecureStoreFile store(file, std::make_shared<store::MemoryProtector>(key));
    for (uint64_t n = first;; ++n) {
        co_await store.write("seq", zuvo::testing::crashTestValue(n));
        std::printf("%llu\n", static_cast<unsigned long long>(n));
        std::fflush(stdout);
    }
}

QCoro::Task<> keyringWrite(std::string file) {
    store::SecureStoreFile store(file, std::make_shared<store::KeyringProtector>("child-probe-key"));
    try {
        co_await store.write("a", std::string("1"));
        std::cout << "ok" << std::endl;
    } catch (const store::ProtectorError& e) {
        std::cout << static_cast<int>(e.cause()) << " " << e.text() << std::endl;
    } catch (const std::exception& e) {
        std::cout << "other " << e.what() << std::endl;
    }
    QCoreApplication::exit(0);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const std::string mode = argc > 1 ? std::string(argv[1]) : std::string();
    std::optional<store::StoreLock> lock;
    if (argc > 2) {
        lock = store::StoreLock::tryAcquire(argv[2]);
        if (!lock) {
            std::cerr << store::StoreLock::kAlreadyRunning << std::endl;
            return 3;
        }
    }
    if (mode == "save-loop" && argc == 5) {
        const auto keyBytes = hex::decode(argv[3]);
        std::array<uint8_t, 32> key{};
        if (keyBytes.size() != key.size()) return 2;
        std::memcpy(key.data(), keyBytes.data(), key.size());
        const uint64_t first = std::stoull(argv[4]);
        const std::string file = argv[2];
        QTimer::singleShot(0, [file, key, first] { saveLoop(file, key, first); });
    } else if (mode == "keyring-write" && argc == 3) {
        const std::string file = argv[2];
        QTimer::singleShot(0, [file] { keyringWrite(file); });
    } else {
        std::cerr << "usage: store_test_child save-loop <file> <key hex> <first> | keyring-write <file>\n";
        return 2;
    }
    return QCoreApplication::exec();
}
