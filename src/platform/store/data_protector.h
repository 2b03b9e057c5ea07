#pragma once

#include "platform/crypto/crypto.h"
#include "platform/errors/errors.h"

#include <QCoroTask>

namespace zuvo::platform::store {

/// Why a data protector could not seal or open: "ProtectorException: " + what went wrong.
class ProtectorError : public errors::Error {
public:
    enum class Cause {
        NoKeyring,      ///< no keyring service can be reached
        KeyringLocked,  ///< the keyring is locked or refused access
        KeyMissing,     ///< the keyring holds no key for data that exists
        WrongKey,       ///< the data was not sealed under the key at hand, or is damaged
        Other,
    };

    ProtectorError(Cause cause, std::string message)
        : Error("ProtectorException: ", std::move(message)), _cause(cause) {}

    Cause cause() const noexcept { return _cause; }

private:
    Cause _cause;
};

/// Turns the store's plain bytes into the bytes kept on disk and back, bound to this user.
class DataProtector {
public:
    virtual ~DataProtector() = default;

    virtual QCoro::Task<crypto::Bytes> protect(crypto::Bytes plain) = 0;
    /// Fails with a ProtectorError when the bytes cannot be opened; never gives other bytes.
    virtual QCoro::Task<crypto::Bytes> unprotect(crypto::Bytes sealed) = 0;
};

} // namespace zuvo::platform::store
