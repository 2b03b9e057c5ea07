/*
 * Keeps records in a JSON map in memory and passes each asynchronous read, write and removal
 * through one gate, `_enter`, before the map is touched. The gate gives way to the event loop,
 * then holds, logs and fails the call in that order, so a failing call is logged yet leaves the
 * records as they were. `put`, `peek` and `keys` go round the gate.
 */
#include "support/store/fake_secure_store.h"

#include "platform/errors/errors.h"

#include <QCoroTimer>

#include <algorithm>
#include <chrono>
#include <utility>

namespace zuvo::testing {

FakeSecureStore::FakeSecureStore(std::initializer_list<std::pair<std::string, std::string>> records) {
    for (const auto& [key, value] : records) put(key, value);
}

QCoro::Task<> FakeSecureStore::_enter(Call call) {
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (_holdWhen && _holdWhen(call)) {
        // Calls held at the same time share one completion, so a single `release` wakes them
        // together.
        if (!_held) _held = std::make_shared<platform::async::Completion<void>>();
        // The local copy keeps the completion alive while this call waits, as `release` empties
        // the member.
        const auto held = _held;
        ++_heldCalls;
        co_await *held;
    }
    _calls.push_back(call);
    if (_failWhen && _failWhen(call)) {
        throw platform::errors::GeneralError("fake store failure on \"" + call.key + "\"");
    }
}

QCoro::Task<std::optional<std::string>> FakeSecureStore::read(std::string key) {
    Call call{Call::Kind::Read, key, std::nullopt};
    co_await _enter(std::move(call));
    co_return peek(key);
}

QCoro::Task<> FakeSecureStore::write(std::string key, std::optional<std::string> value) {
    Call call{Call::Kind::Write, key, value};
    co_await _enter(std::move(call));
    if (value) {
        _records.set(key, *value);
    } else {
        _records.erase(key);
    }
}

QCoro::Task<> FakeSecureStore::remove(std::string key) {
    Call call{Call::Kind::Remove, key, std::nullopt};
    co_await _enter(std::move(call));
    _records.erase(key);
}

void FakeSecureStore::put(const std::string& key, const std::string& value) {
    _records.set(key, value);
}

std::optional<std::string> FakeSecureStore::peek(const std::string& key) const {
    const auto* value = _records.find(key);
    if (!value) return std::nullopt;
    return value->asString();
}

std::vector<std::string> FakeSecureStore::keys() const {
    std::vector<std::string> names;
    for (const auto& [name, value] : _records) names.push_back(name);
    return names;
}

size_t FakeSecureStore::readCount() const {
    return static_cast<size_t>(
        std::count_if(_calls.begin(), _calls.end(), [](const Call& c) { return c.kind == Call::Kind::Read; }));
}

void FakeSecureStore::failWritesOf(std::string key) {
    // Replaces an earlier failure predicate, as there is only one.
    failWhen([key = std::move(key)](const Call& call) { return call.kind != Call::Kind::Read && call.key == key; });
}

void FakeSecureStore::release() {
    // Cleared before the waiters resume, so that a call one of them makes next is not held again.
    _holdWhen = {};
    _heldCalls = 0;
    if (auto held = std::exchange(_held, nullptr)) held->setValue();
}

void FakeSecureStore::failEverything() {
    failWhen([](const Call&) { return true; });
}

} // namespace zuvo::testing
