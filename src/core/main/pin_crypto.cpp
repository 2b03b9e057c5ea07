/*
 * Turns a typed PIN into a key and uses that key in two ways: as the HMAC key of a verifier text
 * that can be stored and compared later, and as the AES key that opens a legacy phrase. A caller
 * derives the key first, with the same salt as when the verifier or the record was made, since
 * another salt gives another key. Temporary byte buffers are wiped once their content has been
 * copied out.
 */
#include "core/main/pin_crypto.h"

#include "core/main/base64.h"
#include "platform/async/completion.h"
#include "platform/errors/errors.h"
#include "platform/json/utf8.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <memory>

namespace zuvo::core {

namespace crypto = platform::crypto;

PinKey::PinKey(crypto::ByteView bytes) {
    // Checked before the copy, because std::copy would write past the 32-byte array on a longer
    // view.
    if (bytes.size() != kLength) throw platform::errors::ArgumentError("A PIN key has 32 bytes");
    std::copy(bytes.begin(), bytes.end(), _bytes.begin());
}

PinKey::~PinKey() {
    crypto::wipe(_bytes);
}

crypto::Bytes PinCrypto::randomBytes() {
    return crypto::randomBytes(kSaltLength);
}

QCoro::Task<PinKey> PinCrypto::deriveKeyFromPin(std::string pin, crypto::Bytes salt) {
    // The PIN comes by reference so that the wipe reaches the string held by the lambda's caller,
    // not a copy.
    auto derive = [](std::string& p, const crypto::Bytes& s) {
        auto bytes = crypto::pbkdf2HmacSha256(crypto::bytesOf(p), s, kRounds, PinKey::kLength);
        PinKey key(bytes);
        crypto::wipe(bytes);
        crypto::wipe(std::span(reinterpret_cast<uint8_t*>(p.data()), p.size()));
        return key;
    };
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no event queue to post the result to, so the
    // derivation blocks the caller here.
    if (!app) co_return derive(pin, salt);

    // The derivation takes a noticeable time: it runs on a pool thread, and the result is handed
    // back through the application object's event queue, so the caller resumes on its own thread.
    auto done = std::make_shared<platform::async::Completion<PinKey>>();
    auto fail = std::make_shared<std::exception_ptr>();
    QThreadPool::globalInstance()->start([done, fail, app, derive, pin = std::move(pin), salt = std::move(salt)]() mutable {
        // Stays empty when derive throws; the exception then travels in `fail`, since it must not
        // escape a pool task.
        std::optional<PinKey> key;
        try {
            key = derive(pin, salt);
        } catch (...) {
            *fail = std::current_exception();
        }
        QMetaObject::invokeMethod(
            app,
            [done, fail, key]() {
                if (*fail) {
                    done->setError(*fail);
                } else {
                    done->setValue(*key);
                }
            },
            Qt::QueuedConnection);
    });
    co_return co_await *done;
}

std::string PinCrypto::createPinVerifier(const PinKey& key) {
    auto mac = crypto::hmacSha256(key.bytes(), crypto::bytesOf(pinVerifierLabel));
    auto text = base64Encode(mac);
    crypto::wipe(mac);
    return text;
}

bool PinCrypto::verifyPinWithStoredVerifier(const PinKey& key, std::string_view stored) {
    const std::string computed = createPinVerifier(key);
    // The texts are compared without decoding, so a malformed record needs no error path of its
    // own.
    return crypto::constantTimeEqual(crypto::bytesOf(computed), crypto::bytesOf(stored));
}

std::string PinCrypto::decryptLegacyMnemonic(std::string_view blob, std::string_view nonce, const PinKey& key) {
    const auto sealed = base64Decode(blob);
    const auto nonceBytes = base64Decode(nonce);
    auto plain = crypto::aes256GcmDecrypt(key.bytes(), nonceBytes, sealed);
    std::string text(plain.begin(), plain.end());
    crypto::wipe(plain);
    if (!platform::json::isStrictUtf8(text)) {
        crypto::wipe(std::span(reinterpret_cast<uint8_t*>(text.data()), text.size()));
        throw platform::errors::FormatError("The legacy phrase is not valid UTF-8");
    }
    return text;
}

} // namespace zuvo::core
