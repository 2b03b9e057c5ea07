/*
 * Gives an open descriptor a single owner that closes it on leaving scope; ownership can be moved
 * but not copied, so two objects do not close the same number.
 */
#pragma once

#include <unistd.h>

#include <utility>

namespace zuvo::platform::store {

/// One open file descriptor, closed with the object (-1: none).
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) noexcept : _fd(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : _fd(std::exchange(other._fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        // Without this test a self-move would close the descriptor it is meant to keep.
        if (this != &other) {
            reset();
            _fd = std::exchange(other._fd, -1);
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }

    int get() const noexcept { return _fd; }
    bool valid() const noexcept { return _fd >= 0; }

    /// Closes now and reports whether the close succeeded.
    bool close() noexcept {
        // Emptied before the close, so the destructor does not try a failed close again; holding
        // nothing counts as success.
        const int fd = std::exchange(_fd, -1);
        return fd < 0 || ::close(fd) == 0;
    }
    void reset() noexcept {
        if (_fd >= 0) ::close(_fd);
        _fd = -1;
    }

private:
    int _fd = -1;
};

} // namespace zuvo::platform::store
