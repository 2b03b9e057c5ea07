#include "platform/store/store_lock.h"

#include "platform/store/secure_store_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zuvo::platform::store {

namespace {

/// Which folder a lock holds: its device and inode, as when it was locked.
struct _FolderIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};

/// A held folder: what it is, and the lock's own descriptor of it.
struct _HeldFolder {
    _FolderIdentity identity;
    int fd = -1;
};

/// The store files this process holds, with their folders.
std::map<std::string, _HeldFolder>& _held() {
    static std::map<std::string, _HeldFolder> held;
    return held;
}

std::mutex& _heldMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string _failure(std::string_view what, const std::filesystem::path& where, int error) {
    return std::string(what) + " " + where.string() + ": " + std::strerror(error);
}

/// Fails unless the folder at the store file's folder path is the one locked.
void _requireFolderAt(const std::filesystem::path& file, const _FolderIdentity& locked) {
    const std::filesystem::path folder = file.parent_path();
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        throw FileSystemError("The store's folder " + folder.string() + " is gone (" + std::strerror(errno) +
                              "): it was removed or renamed while the wallet held it.");
    }
    if (info.st_dev != locked.device || info.st_ino != locked.inode) {
        throw FileSystemError("The store's folder " + folder.string() + " was replaced while the wallet held it.");
    }
}

/// Removes the leftovers of saves cut short from the folder open as `folderFd`. Only the lock's
/// holder may: another process's temporary files may be a save in progress.
void _removeSaveLeftovers(int folderFd, const std::filesystem::path& folder, const std::string& storeName) {
    // A descriptor of its own for the listing, closed with it; never inherited by a program
    // started meanwhile, which would hold the folder's lock as long as it ran.
    const int listed = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    if (listed < 0) throw FileSystemError(_failure("Cannot list the store's folder", folder, errno));
    DIR* entries = ::fdopendir(listed);
    if (entries == nullptr) {
        const int error = errno;
        ::close(listed);
        throw FileSystemError(_failure("Cannot list the store's folder", folder, error));
    }
    ::rewinddir(entries);
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(entries)) {
        if (!isSaveTemporaryName(entry->d_name, storeName)) continue;
        // Saves make regular files only: a folder or a link of such a name is someone else's.
        struct stat info {};
        if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
            leftovers.emplace_back(entry->d_name);
        }
    }
    ::closedir(entries);
    for (const std::string& name : leftovers) {
        if (::unlinkat(folderFd, name.c_str(), 0) != 0 && errno != ENOENT) {
            throw FileSystemError(_failure("Cannot remove", folder / name, errno));
        }
    }
}

} // namespace

std::optional<StoreLock> StoreLock::tryAcquire(const std::filesystem::path& storeFile) {
    const std::filesystem::path file = canonicalStorePath(storeFile);
    ensureStoreFolder(file);
    const std::filesystem::path folder = file.parent_path();
    // The folder, not a file in it: a file can be removed while its lock is held, and the next
    // process would lock a new one of the same name.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) throw FileSystemError(_failure("Cannot open the store's folder", folder, errno));
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR) continue;
        ::close(fd);
        if (error == EWOULDBLOCK) return std::nullopt;
        throw FileSystemError(_failure("Cannot lock the store's folder", folder, error));
    }
    _FolderIdentity identity;
    try {
        struct stat info {};
        if (::fstat(fd, &info) != 0) throw FileSystemError(_failure("Cannot read the store's folder", folder, errno));
        identity = {info.st_dev, info.st_ino};
        _removeSaveLeftovers(fd, folder, file.filename().string());
    } catch (...) {
        ::close(fd);
        throw;
    }
    {
        const std::lock_guard guard(_heldMutex());
        _held().insert_or_assign(file.string(), _HeldFolder{identity, fd});
    }
    return StoreLock(file, fd);
}

bool StoreLock::heldHere(const std::filesystem::path& storeFile) {
    const std::string file = canonicalStorePath(storeFile).string();
    const std::lock_guard guard(_heldMutex());
    return _held().contains(file);
}

bool StoreLock::requireHeldFolder(const std::filesystem::path& storeFile) {
    const std::filesystem::path file = canonicalStorePath(storeFile);
    _FolderIdentity locked;
    {
        const std::lock_guard guard(_heldMutex());
        const auto found = _held().find(file.string());
        if (found == _held().end()) return false;
        locked = found->second.identity;
    }
    _requireFolderAt(file, locked);
    return true;
}

std::optional<FileDescriptor> StoreLock::heldFolder(const std::filesystem::path& storeFile) {
    const std::filesystem::path file = canonicalStorePath(storeFile);
    _FolderIdentity locked;
    FileDescriptor folder;
    {
        // Duplicated while the lock is known to be held: released, its descriptor would be gone.
        const std::lock_guard guard(_heldMutex());
        const auto found = _held().find(file.string());
        if (found == _held().end()) return std::nullopt;
        locked = found->second.identity;
        folder = FileDescriptor(::fcntl(found->second.fd, F_DUPFD_CLOEXEC, 0));
        if (!folder.valid()) {
            throw FileSystemError(_failure("Cannot open the store's folder", file.parent_path(), errno));
        }
    }
    _requireFolderAt(file, locked);
    return folder;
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
    // Closing the lock's descriptor drops the lock, or, while a load or save still works through
    // a duplicate of it (heldFolder), once that one is closed at the end of its step.
    ::close(_fd);
    _fd = -1;
}

} // namespace zuvo::platform::store
