#pragma once

#include "platform/async/completion.h"
#include "platform/json/json.h"
#include "platform/store/secure_store.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zuvo::testing {

/// An in-memory SecureStore for tests of the layers above the store. Records keep the order of
/// their first write, like the store file. Every call gives way to the event loop once, counts
/// itself, and can be made to fail.
class FakeSecureStore final : public platform::store::SecureStore {
public:
    struct Call {
        enum class Kind { Read, Write, Remove };
        Kind kind;
        std::string key;
        std::optional<std::string> value;  ///< what a write stored (none for a deleting write)
    };

    FakeSecureStore() = default;
    FakeSecureStore(std::initializer_list<std::pair<std::string, std::string>> records);

    QCoro::Task<std::optional<std::string>> read(std::string key) override;
    QCoro::Task<> write(std::string key, std::optional<std::string> value) override;
    QCoro::Task<> remove(std::string key) override;
    /// As a wallet's store, held by this process alone, unless a test says otherwise.
    bool heldExclusively() const override { return exclusive; }
    bool exclusive = true;

    /// Sets a record directly, without a call being logged.
    void put(const std::string& key, const std::string& value);
    /// The record's value right now, without a call being logged.
    std::optional<std::string> peek(const std::string& key) const;
    /// Record names in store order.
    std::vector<std::string> keys() const;

    /// Every call made so far, in order.
    const std::vector<Call>& calls() const noexcept { return _calls; }
    size_t readCount() const;
    void clearCalls() { _calls.clear(); }

    /// Makes a call fail (with a GeneralError naming the key) when the predicate holds; the
    /// failing call changes nothing. Pass an empty function to stop failing.
    void failWhen(std::function<bool(const Call&)> predicate) { _failWhen = std::move(predicate); }
    /// Shorthand: writes (including deleting writes and removals) of this key fail.
    void failWritesOf(std::string key);
    /// Shorthand: every call fails.
    void failEverything();
    /// Makes a call for which the predicate holds wait, before it is logged, until `release`.
    void holdWhen(std::function<bool(const Call&)> predicate) { _holdWhen = std::move(predicate); }
    /// Lets the held calls go on; later calls are no longer held.
    void release();
    /// Whether a call is waiting for `release`.
    bool holding() const noexcept { return _held && !_held->isSet() && _heldCalls > 0; }

private:
    QCoro::Task<> _enter(Call call);

    platform::json::Map _records;
    std::vector<Call> _calls;
    std::function<bool(const Call&)> _failWhen;
    std::function<bool(const Call&)> _holdWhen;
    std::shared_ptr<platform::async::Completion<void>> _held;
    int _heldCalls = 0;
};

} // namespace zuvo::testing
