#pragma once

#include "platform/crypto/crypto.h"

#include <QCoroTask>

#include <array>
#include <string>
#include <string_view>

namespace zuvo::core {

/// The fixed message of every PIN verifier. Changing it invalidates every stored verifier.
inline constexpr std::string_view pinVerifierLabel = "ZUVO-PIN-VERIFY";
static_assert(pinVerifierLabel.size() == 15);

/// A 32-byte key derived from a PIN and a salt; wiped when destroyed.
class PinKey {
public:
    static constexpr size_t kLength = 32;

    PinKey() = default;
    explicit PinKey(platform::crypto::ByteView bytes);
    PinKey(const PinKey&) = default;
    PinKey& operator=(const PinKey&) = default;
    ~PinKey();

    platform::crypto::ByteView bytes() const noexcept { return _bytes; }

private:
    std::array<uint8_t, kLength> _bytes{};
};

/// The PIN's cryptography: key derivation, verifiers, and the legacy phrase decryption.
class PinCrypto {
public:
    static constexpr uint32_t kRounds = 120'000;
    static constexpr size_t kSaltLength = 16;

    /// 16 bytes from the system's secure random source.
    static platform::crypto::Bytes randomBytes();

    /// PBKDF2-HMAC-SHA256 of the PIN's UTF-8 bytes and the salt, 120,000 rounds, 32 bytes. The
    /// derivation runs on a worker thread; the caller resumes on its own thread.
    static QCoro::Task<PinKey> deriveKeyFromPin(std::string pin, platform::crypto::Bytes salt);

    /// Base64 of HMAC-SHA256 under the key over `pinVerifierLabel`: 44 characters.
    static std::string createPinVerifier(const PinKey& key);

    /// Whether the key's verifier equals the stored text, compared in constant time.
    static bool verifyPinWithStoredVerifier(const PinKey& key, std::string_view stored);

    /// The phrase sealed in the legacy records: base64 of ciphertext ‖ 16-byte tag, base64 of the
    /// 12-byte nonce, AES-256-GCM under the PIN key, strict UTF-8. Bad base64 or UTF-8 is a
    /// FormatError, a wrong key or damaged data a GeneralError.
    static std::string decryptLegacyMnemonic(std::string_view blob, std::string_view nonce, const PinKey& key);
};

} // namespace zuvo::core
