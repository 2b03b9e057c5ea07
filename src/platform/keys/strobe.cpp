/*
 * Runs STROBE operations over one 200-byte Keccak state. Each new operation absorbs a two-byte
 * frame, then XORs in, overwrites or reads out bytes at _pos, and the state is permuted whenever
 * 166 bytes of a block are used. All operations share the state and its position, so equal output
 * needs the same operations in the same order.
 */
#include "platform/keys/strobe.h"

#include "platform/crypto/crypto.h"
#include "platform/errors/errors.h"
#include "platform/keys/keccak.h"

namespace zuvo::platform::keys {

namespace {

constexpr uint8_t _rate = 166;  // 200 - 128/4 - 2

constexpr uint8_t _flagI = 1;
constexpr uint8_t _flagA = 1 << 1;
constexpr uint8_t _flagC = 1 << 2;
constexpr uint8_t _flagT = 1 << 3;
constexpr uint8_t _flagM = 1 << 4;
constexpr uint8_t _flagK = 1 << 5;

} // namespace

Strobe128::Strobe128(std::span<const uint8_t> protocolLabel) {
    constexpr uint8_t head[6] = {1, _rate + 2, 1, 0, 1, 96};
    constexpr char version[] = "STROBEv1.0.2";
    for (size_t i = 0; i < sizeof(head); ++i) _state[i] = head[i];
    // The bound i + 1 leaves out the literal's terminating zero, so 12 characters land at 6 to 17.
    for (size_t i = 0; i + 1 < sizeof(version); ++i) _state[6 + i] = static_cast<uint8_t>(version[i]);
    keccakF1600(_state);
    metaAd(protocolLabel, false);
}

Strobe128::~Strobe128() {
    crypto::wipe(_state);
}

void Strobe128::metaAd(std::span<const uint8_t> data, bool more) {
    _beginOp(_flagM | _flagA, more);
    _absorb(data);
}

void Strobe128::ad(std::span<const uint8_t> data, bool more) {
    _beginOp(_flagA, more);
    _absorb(data);
}

void Strobe128::prf(std::span<uint8_t> out, bool more) {
    _beginOp(_flagI | _flagA | _flagC, more);
    _squeeze(out);
}

void Strobe128::key(std::span<const uint8_t> data, bool more) {
    _beginOp(_flagA | _flagC, more);
    _overwrite(data);
}

// With a full block _pos is 166, so the writes at _pos and _pos + 1 reach 166 and 167; this is why
// _rate stops two bytes short of 168.
void Strobe128::_runF() noexcept {
    _state[_pos] ^= _posBegin;
    _state[_pos + 1] ^= 0x04;
    _state[_rate + 1] ^= 0x80;
    keccakF1600(_state);
    _pos = 0;
    _posBegin = 0;
}

void Strobe128::_absorb(std::span<const uint8_t> data) noexcept {
    for (uint8_t byte : data) {
        _state[_pos] ^= byte;
        if (++_pos == _rate) _runF();
    }
}

void Strobe128::_overwrite(std::span<const uint8_t> data) noexcept {
    for (uint8_t byte : data) {
        _state[_pos] = byte;
        if (++_pos == _rate) _runF();
    }
}

void Strobe128::_squeeze(std::span<uint8_t> out) noexcept {
    for (uint8_t& byte : out) {
        byte = _state[_pos];
        // Clearing what was handed out keeps the earlier state from being recovered from a later
        // one.
        _state[_pos] = 0;
        if (++_pos == _rate) _runF();
    }
}

void Strobe128::_beginOp(uint8_t flags, bool more) {
    // A continued operation adds no frame, so ad(a, false) then ad(b, true) equals one ad of both
    // joined.
    if (more) {
        if (flags != _curFlags) throw errors::StateError("STROBE operation continued with other flags");
        return;
    }
    if ((flags & _flagT) != 0) throw errors::StateError("STROBE transport operations are not supported");
    const uint8_t oldBegin = _posBegin;
    // Must be set before the frame is absorbed, because that may itself permute. At _pos 165 the
    // first frame byte fills the block, _runF mixes in 166 and resets _posBegin to 0, and the
    // flags go to position 0 of the next block.
    _posBegin = static_cast<uint8_t>(_pos + 1);
    _curFlags = flags;
    const uint8_t frame[2] = {oldBegin, flags};
    _absorb(frame);
    // Cipher and key operations start on a fresh block.
    if ((flags & (_flagC | _flagK)) != 0 && _pos != 0) _runF();
}

} // namespace zuvo::platform::keys
