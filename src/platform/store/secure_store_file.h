#pragma once

#include "platform/async/serial_queue.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/store/data_protector.h"
#include "platform/store/file_descriptor.h"
#include "platform/store/secure_store.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace zuvo::platform::store {

class HeldStore;

/// A file-system failure of the store file: "FileSystemException: " + what and where.
class FileSystemError : public errors::Error {
public:
    explicit FileSystemError(std::string message) : Error("FileSystemException: ", std::move(message)) {}
};

/// The store's name as given, made absolute and normalised and nothing of it resolved: what a
/// store object finds its StoreLock by.
std::filesystem::path absoluteStorePath(const std::filesystem::path& file);

/// The store file's path where its name leads: canonical where the folders exist, otherwise
/// absolute and normalised. A link at the file's name that leads to a regular file is resolved;
/// any other (one that leads nowhere, to a folder, to itself) is named as it is.
std::filesystem::path canonicalStorePath(const std::filesystem::path& file);

/// Whether `name` is a temporary file that a save of the store file named `storeName` makes
/// beside it; one that is still there after the save was cut short.
bool isSaveTemporaryName(std::string_view name, std::string_view storeName);

/// Makes the folder of the store's name `file` (and any missing parents) private to the user; a
/// folder that exists is made private too. Called with the name, never with where a link at the
/// name leads: a folder the wallet reaches only through that link is not its own.
void ensureStoreFolder(const std::filesystem::path& file);

/// The store as one protected file: the compact JSON object of every record (members in the
/// order of their first write) sealed by a data protector. Each operation loads the whole file;
/// a change saves it to a temporary file of its own in the same folder, flushed and then renamed
/// over the old one, so a crash leaves either the old or the new content. Both work inside the
/// folder's descriptor, for a held store the locked folder's: once it finds its StoreLock by its
/// name (absoluteStorePath), the object keeps to that lock while the lock lives, and works on the
/// file as the lock resolved it, whatever the name leads to later or led to when the object was
/// made. A store this process does not hold resolves its path once, when the object is made.
/// After that resolution the store's name in its folder is never followed as a link, so a link
/// there (one that leads nowhere too) fails each load and save, and only nothing at all at the
/// name is an empty store. A save finds such a link before it writes anything, and is not tried
/// again.
/// The operations on one file run one at a time, in the order they were called, across every
/// SecureStoreFile of that path. The object must outlive the operations started on it.
class SecureStoreFile final : public SecureStore {
public:
    SecureStoreFile(std::filesystem::path file, std::shared_ptr<DataProtector> protector);

    QCoro::Task<std::optional<std::string>> read(std::string key) override;
    /// One load of the file (one use of the protector) for all the keys.
    QCoro::Task<std::vector<std::optional<std::string>>> readMany(std::vector<std::string> keys) override;
    QCoro::Task<> write(std::string key, std::optional<std::string> value) override;
    QCoro::Task<> remove(std::string key) override;

    /// The store file as it is worked on: as the lock resolved it while one is kept to.
    std::filesystem::path path() const;
    /// What seals and opens the file's content.
    const DataProtector& protector() const noexcept { return *_protector; }
    /// Whether this process holds the file's StoreLock: the one this object keeps to.
    bool heldExclusively() const override;

private:
    /// The lock this object keeps to; while it keeps to none, the one of its name, if held.
    std::shared_ptr<const HeldStore> _held() const;
    /// The store file that loads and saves through `held` (or, with none, this object) work on.
    const std::filesystem::path& _fileOf(const HeldStore* held) const;
    /// The store's folder for one load or save, which reads and writes only through it: the
    /// folder of `held` once it is found still at its path (HeldStore::folder), or, for a store
    /// this process does not hold, the folder of its name made, and the store file's opened.
    FileDescriptor _openFolder(const HeldStore* held) const;
    /// The records in file order; nothing at the file's name is an empty map. Members that are not text are dropped.
    QCoro::Task<json::Map> _load();
    QCoro::Task<> _save(const json::Map& records);
    QCoro::Task<std::optional<std::string>> _readNow(std::string key);
    QCoro::Task<std::vector<std::optional<std::string>>> _readManyNow(std::vector<std::string> keys);
    QCoro::Task<> _writeNow(std::string key, std::string value);
    QCoro::Task<> _removeNow(std::string key);

    /// The name this object was made for, as its lock is found by.
    std::filesystem::path _name;
    /// Where that name led when this object was made: the store file while no lock is kept to.
    std::filesystem::path _file;
    std::shared_ptr<DataProtector> _protector;
    std::shared_ptr<async::SerialQueue> _queue;
    mutable std::weak_ptr<const HeldStore> _bound;
};

} // namespace zuvo::platform::store
