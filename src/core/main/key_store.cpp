#include "core/main/key_store.h"

#include "core/main/base64.h"
#include "core/main/pin_crypto.h"
#include "core/main/storage_keys.h"
#include "platform/errors/errors.h"

namespace zuvo::core {

namespace crypto = platform::crypto;

KeyStore::KeyStore(platform::store::SecureStore& store, QObject* parent) : QObject(parent), _store(store) {}

QCoro::Task<> KeyStore::init() {
    // One read of both records: before the first screen, each read of the store is a keyring round trip.
    auto reading = _store.readMany({StorageKeys::pinSalt, StorageKeys::pinVerifier});
    const auto records = co_await std::move(reading);
    _hasPin = records.at(0).has_value() && records.at(1).has_value();
    _isUnlocked = false;
    emit changed();
}

QCoro::Task<> KeyStore::setupPin(std::string pin) {
    // 1. The salt. A legacy phrase record can only be decrypted with the salt it was sealed
    //    with, so while one exists its salt stays; otherwise a fresh salt is stored.
    crypto::Bytes salt;
    if (co_await _store.read(StorageKeys::legacyMnemonicBlob)) {
        if (const auto existing = co_await _store.read(StorageKeys::pinSalt)) {
            try {
                salt = base64Decode(*existing);
            } catch (const platform::errors::FormatError&) {
                salt.clear();  // unreadable: it could not decrypt anything either
            }
        }
    }
    if (salt.empty()) {
        salt = PinCrypto::randomBytes();
        co_await _store.write(StorageKeys::pinSalt, base64Encode(salt));
    }

    // 2. The verifier of the key made from the PIN and that salt.
    const PinKey key = co_await PinCrypto::deriveKeyFromPin(std::move(pin), salt);
    co_await _store.write(StorageKeys::pinVerifier, PinCrypto::createPinVerifier(key));

    // 3. Only now does the wallet have a PIN.
    _isUnlocked = true;
    _hasPin = true;
    emit changed();
}

QCoro::Task<bool> KeyStore::unlockWithPin(std::string pin) {
    const auto salt = co_await _store.read(StorageKeys::pinSalt);
    const auto verifier = co_await _store.read(StorageKeys::pinVerifier);
    if (!salt || !verifier) co_return false;
    const PinKey key = co_await PinCrypto::deriveKeyFromPin(std::move(pin), base64Decode(*salt));
    if (!PinCrypto::verifyPinWithStoredVerifier(key, *verifier)) co_return false;
    _isUnlocked = true;
    emit changed();
    co_return true;
}

void KeyStore::forceUnlock() {
    _isUnlocked = true;
    emit changed();
}

void KeyStore::lock() {
    if (!_isUnlocked) return;
    _isUnlocked = false;
    emit changed();
}

} // namespace zuvo::core
