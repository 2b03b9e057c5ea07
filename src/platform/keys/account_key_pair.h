#pragma once

#include "platform/keys/sr25519.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zuvo::platform::keys {

using PublicKey = std::array<uint8_t, 32>;
using Signature = std::array<uint8_t, 64>;

/// An sr25519 key pair made from a BIP39 phrase by the standard Substrate derivation (no
/// derivation path, no password). The secret half is wiped when the pair is destroyed.
class AccountKeyPair {
public:
    /// From a valid BIP39 phrase (trimmed by the caller); an invalid phrase is an ArgumentError
    /// whose text never contains the phrase.
    static AccountKeyPair fromPhrase(std::string_view phrase);
    /// From a 32-byte mini-secret.
    static AccountKeyPair fromMiniSecret(std::span<const uint8_t, 32> miniSecret);

    AccountKeyPair(const AccountKeyPair&) = delete;
    AccountKeyPair& operator=(const AccountKeyPair&) = delete;
    AccountKeyPair(AccountKeyPair&& other) noexcept;
    AccountKeyPair& operator=(AccountKeyPair&& other) noexcept;
    ~AccountKeyPair();

    const PublicKey& publicKey() const noexcept { return _publicKey; }
    /// The SS58 address with prefix 42.
    std::string address() const;

    /// An sr25519 signature (signing context "substrate") of the message; randomised.
    Signature sign(std::span<const uint8_t> message) const;

    /// Verifies an sr25519 signature (context "substrate"): marker bit required, canonical s.
    static bool verify(std::span<const uint8_t, 32> publicKey, std::span<const uint8_t> message,
                       std::span<const uint8_t, 64> signature);

private:
    /// Expands the mini-secret straight into the pair, leaving no other copy of the secret half.
    explicit AccountKeyPair(std::span<const uint8_t, 32> miniSecret);
    void _wipe() noexcept;

    sr25519::ExpandedSecret _secret;
    PublicKey _publicKey{};
};

/// The first 32 bytes of PBKDF2-HMAC-SHA512(entropy, "mnemonic", 2048 rounds).
std::array<uint8_t, 32> miniSecretFromEntropy(std::span<const uint8_t> entropy);

} // namespace zuvo::platform::keys
