#pragma once

#include "platform/store/data_protector.h"

#include <optional>
#include <string>

namespace zuvo::platform::store {

/// Seals the store under a random 256-bit key that the user's Secret Service keyring keeps
/// (through QtKeychain). The key is made at the first seal when the keyring has none; opening
/// never makes one, so a file whose key is gone stays an error instead of becoming an empty store.
class KeyringProtector final : public DataProtector {
public:
    static constexpr const char* kService = "ZUVO Wallet";
    static constexpr const char* kDefaultKeyName = "secure_store_key";

    explicit KeyringProtector(std::string keyName = kDefaultKeyName, std::string service = kService);

    QCoro::Task<crypto::Bytes> protect(crypto::Bytes plain) override;
    QCoro::Task<crypto::Bytes> unprotect(crypto::Bytes sealed) override;

    /// The keyring entry that holds the key: its name, and the service it is filed under.
    const std::string& keyName() const noexcept { return _keyName; }
    const std::string& service() const noexcept { return _service; }

    /// Removes the key from the keyring (absent is fine). Used by tests that make their own keys.
    QCoro::Task<> forgetKey();

private:
    QCoro::Task<std::optional<crypto::Bytes>> _readKey();
    QCoro::Task<> _writeKey(crypto::Bytes key);

    std::string _keyName;
    std::string _service;
};

} // namespace zuvo::platform::store
