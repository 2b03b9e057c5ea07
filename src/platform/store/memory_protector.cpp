/*
 * Seals and opens bytes under one key kept for the object's lifetime, so a box opens only in a
 * protector holding the same key.
 */
#include "platform/store/memory_protector.h"

#include <QCoroTimer>

#include <chrono>

namespace zuvo::platform::store {

namespace {

QCoro::Task<> _giveWay() {
    // Even a zero timer suspends the coroutine until the event loop fires it.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

} // namespace

MemoryProtector::MemoryProtector() {
    crypto::fillRandom(_key);
}

MemoryProtector::MemoryProtector(const std::array<uint8_t, kSealKeyLength>& key) : _key(key) {}

MemoryProtector::~MemoryProtector() {
    crypto::wipe(_key);
}

void MemoryProtector::_throwIfFailing() const {
    if (_failure) throw ProtectorError(*_failure, "the in-memory protector was told to fail");
}

QCoro::Task<crypto::Bytes> MemoryProtector::protect(crypto::Bytes plain) {
    co_await _giveWay();
    // Checked after the suspension, so a failWith made while this call waits still decides its
    // outcome.
    _throwIfFailing();
    co_return sealWithKey(_key, plain);
}

QCoro::Task<crypto::Bytes> MemoryProtector::unprotect(crypto::Bytes sealed) {
    co_await _giveWay();
    _throwIfFailing();
    auto plain = openWithKey(_key, sealed);
    // None also covers a box too short to hold a nonce and a tag.
    if (!plain) {
        throw ProtectorError(ProtectorError::Cause::WrongKey,
                             "the secure store file was not sealed with this key or is damaged");
    }
    co_return std::move(*plain);
}

} // namespace zuvo::platform::store
