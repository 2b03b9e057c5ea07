#pragma once

#include "platform/store/data_protector.h"
#include "platform/store/sealed_box.h"

#include <array>
#include <optional>

namespace zuvo::platform::store {

/// Seals with a key held in memory, in the same form as the keyring protector. Each call gives
/// way to the event loop once, as a keyring round trip does. Meant for tests.
class MemoryProtector final : public DataProtector {
public:
    /// A fresh random key.
    MemoryProtector();
    explicit MemoryProtector(const std::array<uint8_t, kSealKeyLength>& key);
    ~MemoryProtector() override;

    /// From now on every call fails with this cause (none: work again).
    void failWith(std::optional<ProtectorError::Cause> cause) { _failure = cause; }

    QCoro::Task<crypto::Bytes> protect(crypto::Bytes plain) override;
    QCoro::Task<crypto::Bytes> unprotect(crypto::Bytes sealed) override;

private:
    void _throwIfFailing() const;

    std::array<uint8_t, kSealKeyLength> _key{};
    std::optional<ProtectorError::Cause> _failure;
};

} // namespace zuvo::platform::store
