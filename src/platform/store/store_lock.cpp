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
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zuvo::platform::store {

namespace {

/// The store files this process holds, by their path as they were locked.
std::map<std::string, std::weak_ptr<const HeldStore>>& _heldStores() {
    static std::map<std::string, std::weak_ptr<const HeldStore>> held;
    return held;
}

std::mutex& _heldMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string _failure(std::string_view what, const std::filesystem::path& where, int error) {
    return std::string(what) + " " + where.string() + ": " + std::strerror(error);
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

/// The store file that the name `name` (an absoluteStorePath) stands for, and a descriptor of
/// its folder: the name's own folder, or, when a link at the name leads to a regular file, that
/// file's folder. Any other link is not followed: it is the store file, which no load opens.
std::pair<std::filesystem::path, FileDescriptor> _resolve(const std::filesystem::path& name) {
    const std::filesystem::path own = name.parent_path();
    FileDescriptor ownFd(::open(own.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!ownFd.valid()) throw FileSystemError(_failure("Cannot open the store's folder", own, errno));
    struct stat info {};
    if (::fstatat(ownFd.get(), name.filename().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
        std::error_code error;
        const std::filesystem::path linked = std::filesystem::canonical(name, error);
        if (!error) {
            const std::filesystem::path folder = linked.parent_path();
            // What the folder as opened holds at that name decides: a link changed meanwhile to
            // lead to anything but a regular file is not followed.
            FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
            if (fd.valid() && ::fstatat(fd.get(), linked.filename().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(info.st_mode)) {
                return {linked, std::move(fd)};
            }
        }
    }
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::canonical(own, error);
    return {(error ? own : folder) / name.filename(), std::move(ownFd)};
}

} // namespace

void HeldStore::requireFolder() const {
    const std::filesystem::path folder = _file.parent_path();
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        throw FileSystemError("The store's folder " + folder.string() + " is gone (" + std::strerror(errno) +
                              "): it was removed or renamed while the wallet held it.");
    }
    if (info.st_dev != _device || info.st_ino != _inode) {
        throw FileSystemError("The store's folder " + folder.string() + " was replaced while the wallet held it.");
    }
}

FileDescriptor HeldStore::folder() const {
    FileDescriptor folder(::fcntl(_folder.get(), F_DUPFD_CLOEXEC, 0));
    if (!folder.valid()) throw FileSystemError(_failure("Cannot open the store's folder", _file.parent_path(), errno));
    requireFolder();
    return folder;
}

std::optional<StoreLock> StoreLock::tryAcquire(const std::filesystem::path& storeFile) {
    const std::filesystem::path name = absoluteStorePath(storeFile);
    ensureStoreFolder(name);
    // Resolved here once, for every store of this name: see find. The folder is locked, not a file
    // in it: a file can be removed while its lock is held, and the next process would lock a new
    // one of the same name.
    auto [file, fd] = _resolve(name);
    const std::filesystem::path folder = file.parent_path();
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == EINTR) continue;
        if (error == EWOULDBLOCK) return std::nullopt;
        throw FileSystemError(_failure("Cannot lock the store's folder", folder, error));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) throw FileSystemError(_failure("Cannot read the store's folder", folder, errno));
    _removeSaveLeftovers(fd.get(), folder, file.filename().string());
    auto held = std::make_shared<const HeldStore>(file, std::move(fd), info.st_dev, info.st_ino);
    {
        const std::lock_guard guard(_heldMutex());
        _heldStores().insert_or_assign(name.string(), held);
    }
    return StoreLock(name.string(), std::move(held));
}

std::shared_ptr<const HeldStore> StoreLock::find(const std::filesystem::path& storeFile) {
    const std::lock_guard guard(_heldMutex());
    const auto found = _heldStores().find(absoluteStorePath(storeFile).string());
    return found == _heldStores().end() ? nullptr : found->second.lock();
}

StoreLock& StoreLock::operator=(StoreLock&& other) noexcept {
    if (this != &other) {
        _release();
        _name = std::move(other._name);
        _held = std::move(other._held);
    }
    return *this;
}

StoreLock::~StoreLock() { _release(); }

void StoreLock::_release() noexcept {
    if (!_held) return;
    {
        const std::lock_guard guard(_heldMutex());
        _heldStores().erase(_name);
    }
    // Dropping the record closes the lock's descriptor, which drops the lock; while a load or
    // save still works through the record or a duplicate of its descriptor, once that step ends.
    _held.reset();
}

} // namespace zuvo::platform::store
