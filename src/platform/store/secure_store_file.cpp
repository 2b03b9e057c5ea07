#include "platform/store/secure_store_file.h"

#include "platform/store/store_lock.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace zuvo::platform::store {

namespace {

constexpr mode_t kFolderMode = 0700;
constexpr mode_t kFileMode = 0600;
constexpr int kSaveAttempts = 3;
/// A save's temporary file: the store's name, this mark, and six random letters or digits.
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr size_t kTemporaryUnique = 6;

std::string _describe(std::string_view what, const std::filesystem::path& where, int error) {
    return std::string(what) + " " + where.string() + ": " + std::strerror(error);
}

/// One queue per store file, shared by every SecureStoreFile of that path in this process.
std::shared_ptr<async::SerialQueue> _queueFor(const std::filesystem::path& file) {
    static std::map<std::string, std::weak_ptr<async::SerialQueue>> queues;
    auto& slot = queues[file.string()];
    auto queue = slot.lock();
    if (!queue) {
        queue = std::make_shared<async::SerialQueue>();
        slot = queue;
    }
    return queue;
}

/// What a load or save says of a symbolic link at the store's name in the folder open as
/// `folderFd`, which it never follows: where the link leads, and why no store is opened there.
std::string _linkAtTheName(int folderFd, const std::filesystem::path& file) {
    const std::string said = "Cannot open the secure store file " + file.string() + ": ";
    const std::string name = file.filename().string();
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlinkat(folderFd, name.c_str(), target.data(), target.size());
    if (length < 0) return said + std::strerror(errno);
    target.resize(static_cast<size_t>(length));
    // A relative link leads from the store's folder, which is how it is named here.
    const std::filesystem::path leads = file.parent_path() / target;
    const std::string link = said + "it is a link to " + leads.string();
    struct stat info {};
    if (::fstatat(folderFd, name.c_str(), &info, 0) != 0) return link + ", which cannot be opened: " + std::strerror(errno);
    if (S_ISDIR(info.st_mode)) return link + ", which cannot be opened: " + std::strerror(EISDIR);
    if (!S_ISREG(info.st_mode)) return link + ", which is not a regular file.";
    // Put there, or led somewhere, after the store's path was resolved.
    return link + ", and a link at the store's name is followed only when the wallet starts.";
}

std::string _notARegularFile(const std::filesystem::path& file) {
    return "The secure store file " + file.string() + " is not a regular file.";
}

/// All bytes of the store file, opened inside `folder`; none when nothing is at its name (or it
/// vanished before it was opened). A link there, one that leads nowhere too, or anything else but
/// a regular file is a FileSystemError.
std::optional<crypto::Bytes> _readAll(const FileDescriptor& folder, const std::filesystem::path& file) {
    // Never waiting in the open: a FIFO put at the store's name would hold it until something
    // wrote to it. Never following a link there: the store's path was resolved when the store was
    // made, and a link that leads nowhere (a disk not mounted) is no empty store.
    FileDescriptor fd(::openat(folder.get(), file.filename().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (!fd.valid()) {
        if (errno == ENOENT) return std::nullopt;
        if (errno == ELOOP) throw FileSystemError(_linkAtTheName(folder.get(), file));
        throw FileSystemError(_describe("Cannot open the secure store file", file, errno));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        throw FileSystemError(_describe("Cannot read the secure store file", file, errno));
    }
    if (!S_ISREG(info.st_mode)) throw FileSystemError(_notARegularFile(file));
    crypto::Bytes bytes;
    uint8_t buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            throw FileSystemError(_describe("Cannot read the secure store file", file, errno));
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return bytes;
}

void _writeAll(int fd, const crypto::Bytes& bytes, const std::filesystem::path& file) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            throw FileSystemError(_describe("Cannot write", file, errno));
        }
        done += static_cast<size_t>(put);
    }
}

/// A temporary file of this save's own inside the folder open as `folderFd`, named as
/// isSaveTemporaryName knows it: made anew, never opened when a file of that name exists, so
/// that no two saves ever write into one temporary file.
std::pair<FileDescriptor, std::string> _createTemporary(int folderFd, const std::filesystem::path& file) {
    static constexpr std::string_view kLetters = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    constexpr int kNamesTried = 64;
    int error = EEXIST;
    for (int tried = 0; tried < kNamesTried && error == EEXIST; ++tried) {
        std::string name = file.filename().string() + std::string(kTemporaryMark);
        for (const uint8_t b : crypto::randomBytes(kTemporaryUnique)) name += kLetters[b % kLetters.size()];
        FileDescriptor fd(::openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode));
        if (fd.valid()) return {std::move(fd), std::move(name)};
        error = errno;
    }
    throw FileSystemError(_describe("Cannot create a temporary file beside", file, error));
}

/// Fails unless the store's name in the folder open as `folderFd` holds a regular file or
/// nothing: a rename over a link would drop the link and put the store where it was.
void _requireReplaceable(int folderFd, const std::filesystem::path& file) {
    struct stat info {};
    if (::fstatat(folderFd, file.filename().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return;
        throw FileSystemError(_describe("Cannot read the secure store file", file, errno));
    }
    if (S_ISLNK(info.st_mode)) throw FileSystemError(_linkAtTheName(folderFd, file));
    if (!S_ISREG(info.st_mode)) throw FileSystemError(_notARegularFile(file));
}

/// One attempt of a save, every step of it inside the folder open as `folderFd`: the bytes are
/// written to a temporary file made there, which is flushed and then, once `stillHeld` has
/// passed and the store's name holds a regular file or nothing, renamed over the store file; the
/// folder is flushed last, since only that makes the rename durable. So the store file always
/// holds a complete old or new content, and nothing is ever written into another folder,
/// whatever was put at the folder's path meanwhile. A failed attempt removes its temporary file.
void _replaceWithin(int folderFd, const std::filesystem::path& file, const crypto::Bytes& bytes,
                    const std::function<void()>& stillHeld) {
    auto [fd, name] = _createTemporary(folderFd, file);
    const std::filesystem::path temporary = file.parent_path() / name;
    try {
        if (::fchmod(fd.get(), kFileMode) != 0) throw FileSystemError(_describe("Cannot protect", temporary, errno));
        _writeAll(fd.get(), bytes, temporary);
        if (::fsync(fd.get()) != 0) throw FileSystemError(_describe("Cannot flush", temporary, errno));
        if (!fd.close()) throw FileSystemError(_describe("Cannot close", temporary, errno));
        stillHeld();
        _requireReplaceable(folderFd, file);
        if (::renameat(folderFd, name.c_str(), folderFd, file.filename().c_str()) != 0) {
            throw FileSystemError(_describe("Cannot replace the secure store file", file, errno));
        }
    } catch (...) {
        ::unlinkat(folderFd, name.c_str(), 0);
        throw;
    }
    if (::fsync(folderFd) != 0) throw FileSystemError(_describe("Cannot flush the folder of", file, errno));
}

} // namespace

bool isSaveTemporaryName(std::string_view name, std::string_view storeName) {
    if (name.size() != storeName.size() + kTemporaryMark.size() + kTemporaryUnique) return false;
    if (!name.starts_with(storeName) || name.substr(storeName.size(), kTemporaryMark.size()) != kTemporaryMark) return false;
    for (const char c : name.substr(storeName.size() + kTemporaryMark.size())) {
        const bool letterOrDigit = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letterOrDigit) return false;
    }
    return true;
}

std::filesystem::path absoluteStorePath(const std::filesystem::path& file) {
    return std::filesystem::absolute(file).lexically_normal();
}

std::filesystem::path canonicalStorePath(const std::filesystem::path& file) {
    const std::filesystem::path name = absoluteStorePath(file);
    std::error_code error;
    if (std::filesystem::is_symlink(name, error)) {
        const auto linked = std::filesystem::canonical(name, error);
        if (!error && std::filesystem::is_regular_file(linked, error)) return linked;
    }
    const auto folder = std::filesystem::weakly_canonical(name.parent_path(), error);
    if (error) return name;
    return folder / name.filename();
}

void ensureStoreFolder(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.parent_path();
    std::vector<std::filesystem::path> missing;
    std::error_code ignored;
    for (auto p = folder; !p.empty() && !std::filesystem::exists(p, ignored); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), kFolderMode) != 0 && errno != EEXIST) {
            throw FileSystemError(_describe("Cannot create the folder", *it, errno));
        }
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) throw FileSystemError(_describe("Cannot find the folder", folder, errno));
    if ((info.st_mode & 07777) != kFolderMode && ::chmod(folder.c_str(), kFolderMode) != 0) {
        throw FileSystemError(_describe("Cannot protect the folder", folder, errno));
    }
}

SecureStoreFile::SecureStoreFile(std::filesystem::path file, std::shared_ptr<DataProtector> protector)
    : _name(absoluteStorePath(file)), _file(canonicalStorePath(file)), _protector(std::move(protector)),
      _queue(_queueFor(_file)) {}

std::filesystem::path SecureStoreFile::path() const {
    const auto held = _held();
    return _fileOf(held.get());
}

bool SecureStoreFile::heldExclusively() const { return _held() != nullptr; }

std::shared_ptr<const HeldStore> SecureStoreFile::_held() const {
    if (auto held = _bound.lock()) return held;
    // Found by the name this object was made for, never resolved here: where it leads now (or
    // led when this object was made) may not be where it led when the lock resolved it.
    auto held = StoreLock::find(_name);
    _bound = held;
    return held;
}

const std::filesystem::path& SecureStoreFile::_fileOf(const HeldStore* held) const {
    return held ? held->file() : _file;
}

FileDescriptor SecureStoreFile::_openFolder(const HeldStore* held) const {
    // A held store's folder is checked, never made: see HeldStore::requireFolder.
    if (held) return held->folder();
    // Only the folder of the store's name is the store's own; one a link there leads to is not.
    ensureStoreFolder(_name);
    const std::filesystem::path folder = _file.parent_path();
    FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) throw FileSystemError(_describe("Cannot open the folder", folder, errno));
    return fd;
}

QCoro::Task<json::Map> SecureStoreFile::_load() {
    const std::shared_ptr<const HeldStore> held = _held();
    auto sealed = _readAll(_openFolder(held.get()), _fileOf(held.get()));
    if (!sealed) co_return json::Map{};
    crypto::Bytes plain = co_await _protector->unprotect(std::move(*sealed));
    const std::string_view text(reinterpret_cast<const char*>(plain.data()), plain.size());
    json::Value parsed;
    try {
        parsed = json::parse(text);
    } catch (...) {
        // The parser's own message quotes the text read so far, which may be a recovery phrase:
        // only the cause leaves here.
        crypto::wipe(plain);
        throw errors::FormatError("The store file's content is not valid JSON.");
    }
    crypto::wipe(plain);
    if (!parsed.isMap()) throw errors::FormatError("JSON is not an object.");
    json::Map records;
    for (const auto& [name, value] : parsed.asMap()) {
        if (value.isString()) records.set(name, value.asString());
    }
    co_return records;
}

QCoro::Task<> SecureStoreFile::_save(const json::Map& records) {
    std::string text = json::toCompact(json::Value(records));
    crypto::Bytes sealed = co_await _protector->protect(crypto::Bytes(text.begin(), text.end()));
    crypto::wipe(std::span(reinterpret_cast<uint8_t*>(text.data()), text.size()));
    // From here to the end of the save nothing is awaited.
    const std::shared_ptr<const HeldStore> held = _held();
    const FileDescriptor folder = _openFolder(held.get());
    const std::filesystem::path& file = _fileOf(held.get());
    const auto stillHeld = [&held] {
        if (held) held->requireFolder();
    };
    for (int attempt = 1;; ++attempt) {
        // Before the attempt writes anything. What no save may replace stays at the name however
        // often it is tried, so this refusal ends the save: it is never tried again.
        _requireReplaceable(folder.get(), file);
        try {
            _replaceWithin(folder.get(), file, sealed, stillHeld);
            co_return;
        } catch (const FileSystemError&) {
            if (attempt == kSaveAttempts) throw;
            // A folder that is no longer the one held ends the save with that cause; any other
            // failure is tried again, once the name is checked anew.
            stillHeld();
        }
    }
}

// Each step is made into a named task before it is awaited: g++ 12 mishandles a lambda (or any
// brace-made temporary) that lives inside a co_await expression.

QCoro::Task<std::optional<std::string>> SecureStoreFile::read(std::string key) {
    auto step = [this, key = std::move(key)]() { return _readNow(key); };
    auto queued = _queue->run(std::move(step));
    co_return co_await std::move(queued);
}

QCoro::Task<std::vector<std::optional<std::string>>> SecureStoreFile::readMany(std::vector<std::string> keys) {
    auto step = [this, keys = std::move(keys)]() { return _readManyNow(keys); };
    auto queued = _queue->run(std::move(step));
    co_return co_await std::move(queued);
}

QCoro::Task<> SecureStoreFile::write(std::string key, std::optional<std::string> value) {
    if (!value) {
        auto removal = remove(std::move(key));
        co_await std::move(removal);
        co_return;
    }
    auto step = [this, key = std::move(key), value = std::move(*value)]() { return _writeNow(key, value); };
    auto queued = _queue->run(std::move(step));
    co_await std::move(queued);
}

QCoro::Task<> SecureStoreFile::remove(std::string key) {
    auto step = [this, key = std::move(key)]() { return _removeNow(key); };
    auto queued = _queue->run(std::move(step));
    co_await std::move(queued);
}

QCoro::Task<std::optional<std::string>> SecureStoreFile::_readNow(std::string key) {
    const json::Map records = co_await _load();
    const json::Value* value = records.find(key);
    if (!value) co_return std::nullopt;
    co_return value->asString();
}

QCoro::Task<std::vector<std::optional<std::string>>> SecureStoreFile::_readManyNow(std::vector<std::string> keys) {
    const json::Map records = co_await _load();
    std::vector<std::optional<std::string>> values;
    values.reserve(keys.size());
    for (const auto& key : keys) {
        const json::Value* value = records.find(key);
        values.push_back(value ? std::optional<std::string>(value->asString()) : std::nullopt);
    }
    co_return values;
}

QCoro::Task<> SecureStoreFile::_writeNow(std::string key, std::string value) {
    json::Map records = co_await _load();
    records.set(std::move(key), std::move(value));
    co_await _save(records);
}

QCoro::Task<> SecureStoreFile::_removeNow(std::string key) {
    json::Map records = co_await _load();
    if (records.erase(key)) co_await _save(records);
}

} // namespace zuvo::platform::store
