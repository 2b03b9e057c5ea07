#pragma once

#include "platform/store/file_descriptor.h"

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zuvo::platform::store {

/// What a StoreLock holds, shared by the lock and every store file that keeps to it: the lock's
/// own descriptor of the store's folder, which folder that is (device and inode), and the store
/// file's path as it was locked. It lives while the lock does, and while a load or save works
/// through it, so the descriptor it lends is never one closed (or reused) meanwhile.
class HeldStore {
public:
    HeldStore(std::filesystem::path file, FileDescriptor folder, dev_t device, ino_t inode)
        : _file(std::move(file)), _folder(std::move(folder)), _device(device), _inode(inode) {}

    /// The store file's path as it was locked.
    const std::filesystem::path& file() const noexcept { return _file; }

    /// Fails unless the folder at the store file's folder path (links followed) is still the one
    /// locked: a folder removed, renamed or replaced since, a link to another folder among them,
    /// is a FileSystemError. It is never made again, since a new folder would hold none of the
    /// store and no lock, for a second wallet to take. A link to the locked folder is that folder.
    void requireFolder() const;

    /// A descriptor of its own (close-on-exec) of the folder locked, once requireFolder has found
    /// that folder still at its path. The store's loads and saves work through it, never through
    /// the folder's path, so that none of them can reach a folder put in its place meanwhile.
    FileDescriptor folder() const;

private:
    std::filesystem::path _file;
    FileDescriptor _folder;
    dev_t _device;
    ino_t _inode;
};

/// Holds a store file for this process alone, for the life of the object: an exclusive lock on
/// the store's folder itself. Removing any file of the folder (the store file included) lets no
/// second holder in, and the folder cannot go without the store going with it; so a folder holds
/// one store. The system drops the lock however the process ends, so a wallet that was killed
/// never keeps the next one from starting. Everything that opens the wallet's store takes it
/// first: two processes writing one store would each save their own view of it, and each end the
/// other's live operations as leftovers of a crash.
class StoreLock {
public:
    /// What a second start says, and every other program that finds the store held.
    static constexpr std::string_view kAlreadyRunning = "ZUVO Wallet is already running.";

    /// The lock of `storeFile`, or none when another process (or another lock of this one)
    /// holds it. Makes the store's folder when it is missing, private as ensureStoreFolder does.
    /// The one place that resolves the store's name: a link there that leads to a regular file
    /// is followed, and that file's folder (left as it is) is the one locked; any other link is
    /// the store file, in the name's own folder. Once held, it removes the temporary files that
    /// saves cut short left beside the store (sealed copies of an older content); it reads and
    /// writes nothing of the store itself. Any other failure is a FileSystemError.
    static std::optional<StoreLock> tryAcquire(const std::filesystem::path& storeFile);

    /// What this process holds of the store named `storeFile`, matched by absoluteStorePath
    /// against the name each lock was taken for, neither of them resolved; none when no lock of
    /// that name is held.
    static std::shared_ptr<const HeldStore> find(const std::filesystem::path& storeFile);

    StoreLock(StoreLock&& other) noexcept = default;
    StoreLock& operator=(StoreLock&& other) noexcept;
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    ~StoreLock();

private:
    StoreLock(std::string name, std::shared_ptr<const HeldStore> held) : _name(std::move(name)), _held(std::move(held)) {}
    void _release() noexcept;

    /// The name it was taken for, as find matches it.
    std::string _name;
    std::shared_ptr<const HeldStore> _held;
};

} // namespace zuvo::platform::store
