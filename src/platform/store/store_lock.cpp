#include "platform/store/store_lock.h"

#include "platform/store/secure_store_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace zuvo::platform::store {

namespace {

constexpr mode_t kLockMode = 0600;

/// The store files this process holds.
std::set<std::string>& _held() {
    static std::set<std::string> held;
    return held;
}

std::mutex& _heldMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string _failure(std::string_view what, const std::filesystem::path& where, int error) {
    return std::string(what) + " " + where.string() + ": " + std::strerror(error);
}

} // namespace

std::optional<StoreLock> StoreLock::tryAcquire(const std::filesystem::path& storeFile) {
    const std::filesystem::path file = canonicalStorePath(storeFile);
    ensureStoreFolder(file);
    const std::filesystem::path lockFile = file.string() + ".lock";
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kLockMode);
    if (fd < 0) throw FileSystemError(_failure("Cannot open the store's lock file", lockFile, errno));
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR) continue;
        ::close(fd);
        if (error == EWOULDBLOCK) return std::nullopt;
        throw FileSystemError(_failure("Cannot lock the store's lock file", lockFile, error));
    }
    {
        const std::lock_guard guard(_heldMutex());
        _held().insert(file.string());
    }
    return StoreLock(file, fd);
}

bool StoreLock::heldHere(const std::filesystem::path& storeFile) {
    const std::string file = canonicalStorePath(storeFile).string();
    const std::lock_guard guard(_heldMutex());
    return _held().contains(file);
}

StoreLock::StoreLock(StoreLock&& other) noexcept
    : _storeFile(std::move(other._storeFile)), _fd(std::exchange(other._fd, -1)) {}

StoreLock& StoreLock::operator=(StoreLock&& other) noexcept {
    if (this != &other) {
        _release();
        _storeFile = std::move(other._storeFile);
        _fd = std::exchange(other._fd, -1);
    }
    return *this;
}

StoreLock::~StoreLock() { _release(); }

void StoreLock::_release() noexcept {
    if (_fd < 0) return;
    {
        const std::lock_guard guard(_heldMutex());
        _held().erase(_storeFile.string());
    }
    // Closing the only descriptor of the lock's open file drops the lock.
    ::close(_fd);
    _fd = -1;
}

} // namespace zuvo::platform::store
