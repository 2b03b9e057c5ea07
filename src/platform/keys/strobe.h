#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace zuvo::platform::keys {

/// The part of STROBE-128 (version 1.0.2, on Keccak-f[1600]) that Merlin transcripts use:
/// meta-AD, AD, PRF and KEY operations. The state is wiped when the object goes.
class Strobe128 {
public:
    explicit Strobe128(std::span<const uint8_t> protocolLabel);
    Strobe128(const Strobe128&) = default;
    Strobe128& operator=(const Strobe128&) = default;
    ~Strobe128();

    void metaAd(std::span<const uint8_t> data, bool more);
    void ad(std::span<const uint8_t> data, bool more);
    void prf(std::span<uint8_t> out, bool more);
    void key(std::span<const uint8_t> data, bool more);

private:
    void _runF() noexcept;
    void _absorb(std::span<const uint8_t> data) noexcept;
    void _overwrite(std::span<const uint8_t> data) noexcept;
    void _squeeze(std::span<uint8_t> out) noexcept;
    void _beginOp(uint8_t flags, bool more);

    std::array<uint8_t, 200> _state{};
    uint8_t _pos = 0;
    uint8_t _posBegin = 0;
    uint8_t _curFlags = 0;
};

} // namespace zuvo::platform::keys
