#pragma once

#include "platform/store/file_descriptor.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace zuvo::platform::store {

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
    /// holds it. Makes the store's folder when it is missing. Once held, it removes the
    /// temporary files that saves cut short left beside the store (sealed copies of an older
    /// content); it reads and writes nothing of the store itself. Any other failure is a
    /// FileSystemError.
    static std::optional<StoreLock> tryAcquire(const std::filesystem::path& storeFile);

    /// Whether a lock of `storeFile` is held by this process now.
    static bool heldHere(const std::filesystem::path& storeFile);

    /// For a store whose lock this process holds: whether its folder is still the one locked. A
    /// folder removed, renamed or replaced since is a FileSystemError: it is never made again,
    /// since a new folder would hold none of the store and no lock, for a second wallet to take.
    /// False when this process does not hold the store's lock.
    static bool requireHeldFolder(const std::filesystem::path& storeFile);

    /// For a store whose lock this process holds: a descriptor of its own (close-on-exec) of the
    /// folder locked, once requireHeldFolder has found that folder still at its path. The store's
    /// loads and saves work through it, never through the folder's path, so that none of them can
    /// reach a folder put in its place meanwhile. None when this process does not hold the lock.
    static std::optional<FileDescriptor> heldFolder(const std::filesystem::path& storeFile);

    StoreLock(StoreLock&& other) noexcept;
    StoreLock& operator=(StoreLock&& other) noexcept;
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    ~StoreLock();

private:
    StoreLock(std::filesystem::path storeFile, int fd) : _storeFile(std::move(storeFile)), _fd(fd) {}
    void _release() noexcept;

    std::filesystem::path _storeFile;
    int _fd = -1;
};

} // namespace zuvo::platform::store
