#pragma once

#include "platform/store/secure_store.h"

#include <QCoroTask>
#include <QObject>

#include <string>

namespace zuvo::core {

/// The app-wide PIN state: whether a PIN is set up and whether the wallet is unlocked in this
/// run. Only the PIN's salt and verifier are stored. `changed()` is emitted at every change
/// listed per operation.
class KeyStore : public QObject {
    Q_OBJECT

public:
    explicit KeyStore(platform::store::SecureStore& store, QObject* parent = nullptr);

    bool hasPin() const noexcept { return _hasPin; }
    bool isUnlocked() const noexcept { return _isUnlocked; }

    /// Reads "pin_salt" and "pin_verifier": a PIN exists when both do. Starts locked; notifies.
    QCoro::Task<> init();

    /// Sets the PIN (trimmed by the caller): a new salt (or, while a legacy phrase record exists,
    /// the salt it was sealed with), then the verifier. Unlocks and notifies after both writes.
    QCoro::Task<> setupPin(std::string pin);

    /// Checks the PIN against the stored verifier. True unlocks and notifies; a wrong PIN or
    /// missing records give false and change nothing.
    QCoro::Task<bool> unlockWithPin(std::string pin);

    /// Unlocks after device authentication; always notifies.
    void forceUnlock();

    /// Locks an unlocked wallet and notifies; a locked wallet stays as it is, silently.
    void lock();

signals:
    void changed();

private:
    platform::store::SecureStore& _store;
    bool _isUnlocked = false;
    bool _hasPin = false;
};

} // namespace zuvo::core
