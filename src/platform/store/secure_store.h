#pragma once

#include <QCoroTask>

#include <optional>
#include <string>
#include <vector>

namespace zuvo::platform::store {

/// The wallet's secure key-value store of text values. Every operation is asynchronous and
/// fails with an error of our family when the store cannot be read or written.
class SecureStore {
public:
    virtual ~SecureStore() = default;

    /// The value stored under `key`, or none.
    virtual QCoro::Task<std::optional<std::string>> read(std::string key) = 0;
    /// The values stored under `keys`, in their order (none where a key is absent). Here one
    /// read after the other; a store that opens all its records at once reads them in one go.
    virtual QCoro::Task<std::vector<std::optional<std::string>>> readMany(std::vector<std::string> keys);
    /// Stores `value` under `key`, replacing an earlier value; none deletes the key.
    virtual QCoro::Task<> write(std::string key, std::optional<std::string> value) = 0;
    /// Removes `key`; nothing happens when it is absent.
    virtual QCoro::Task<> remove(std::string key) = 0;
    /// Whether this process holds the store for itself alone, so that no other process can be
    /// reading or writing it meanwhile. Only then may what the store holds be taken for what
    /// a crash left behind.
    virtual bool heldExclusively() const { return false; }
};

} // namespace zuvo::platform::store
