/*
 * Recovers a phrase stored in the older PIN-encrypted form and returns it only if it belongs to
 * the given account. The stored salt and the PIN give the key, the key opens the blob, and the
 * result must pass the BIP39 check and derive the expected address. Each failure ends in nullopt
 * with a debug line, except a missing PIN, which is silent.
 */
#include "core/main/legacy_mnemonic.h"

#include "core/main/base64.h"
#include "core/main/pin_crypto.h"
#include "core/main/storage_keys.h"
#include "core/main/text.h"
#include "platform/errors/errors.h"
#include "platform/keys/account_key_pair.h"
#include "platform/keys/bip39.h"

#include <QDebug>

namespace zuvo::core {

namespace {

// noquote keeps Qt from putting quotation marks around the text and escaping it.
void _debug(const std::string& line) {
    qDebug().noquote() << QString::fromStdString(line);
}

} // namespace

// Address and PIN are taken by value because the coroutine suspends and the caller's strings might
// not last. The store is a reference and must outlive the task.
QCoro::Task<std::optional<std::string>> _tryLoadLegacyMnemonicForAccount(platform::store::SecureStore& store,
                                                                          std::string address,
                                                                          std::optional<std::string> pin) {
    // 1. Device authentication gives no PIN, and nothing can be decrypted without one.
    if (!pin || pin->empty()) co_return std::nullopt;
    try {
        // 2. The three legacy inputs.
        const auto salt = co_await store.read(StorageKeys::pinSalt);
        const auto blob = co_await store.read(StorageKeys::legacyMnemonicBlob);
        const auto nonce = co_await store.read(StorageKeys::legacyMnemonicNonce);
        // The salt is shared with the PIN verifier; KeyStore::setupPin keeps a readable one while
        // the blob exists, since another salt would give another key.
        if (!salt || !blob || !nonce) {
            _debug("SEND: no legacy mnemonic blob/nonce found.");
            co_return std::nullopt;
        }

        // 3. Decrypt with the PIN key.
        const PinKey key = co_await PinCrypto::deriveKeyFromPin(std::move(*pin), base64Decode(*salt));
        const std::string phrase = trimmed(PinCrypto::decryptLegacyMnemonic(*blob, *nonce, key));

        // 4. It must be a phrase at all.
        if (!platform::keys::bip39::isValidPhrase(phrase)) {
            _debug("SEND: legacy mnemonic failed BIP39 validation.");
            co_return std::nullopt;
        }

        // 5. and 6. It must be this account's phrase.
        const std::string derived = platform::keys::AccountKeyPair::fromPhrase(phrase).address();
        _debug("SEND: legacy mnemonic address: " + derived);
        // A valid phrase may still belong to another account on the device, so the derived address
        // decides.
        if (derived != address) {
            _debug("SEND: legacy mnemonic address does not match active account.");
            co_return std::nullopt;
        }
        _debug("SEND: legacy mnemonic MATCHES active account, migrating.");
        // Nothing is written or deleted here; storing the phrase in a newer form is left to the
        // caller.
        co_return phrase;
    } catch (const std::exception& e) {
        // 7. Store, base64, tag, UTF-8 and key-pair failures alike.
        _debug("SEND: legacy mnemonic decrypt/match failed: " + platform::errors::errorText(e));
    } catch (...) {
        _debug("SEND: legacy mnemonic decrypt/match failed: unknown error");
    }
    // Both handlers fall through to here, so a caller sees the same nullopt for an error as for a
    // missing record.
    co_return std::nullopt;
}

} // namespace zuvo::core
