/*
 * Turns a recovery phrase into an sr25519 key pair and signs with it. The phrase is decoded to
 * entropy, stretched to a 32-byte mini-secret and expanded in the private constructor, which also
 * computes the public key. Each step's secret input is wiped once the next step has used it, and a
 * pair that is moved from is wiped too.
 */
#include "platform/keys/account_key_pair.h"

#include "platform/crypto/crypto.h"
#include "platform/keys/bip39.h"
#include "platform/keys/ss58.h"

#include <algorithm>

namespace zuvo::platform::keys {

// The PBKDF2 password is the raw entropy, not the phrase text as in BIP39's own seed, so the two
// derivations give different keys for one phrase.
std::array<uint8_t, 32> miniSecretFromEntropy(std::span<const uint8_t> entropy) {
    crypto::Bytes seed = crypto::pbkdf2HmacSha512(entropy, crypto::bytesOf("mnemonic"), 2048, 64);
    std::array<uint8_t, 32> miniSecret{};
    std::copy_n(seed.begin(), miniSecret.size(), miniSecret.begin());
    crypto::wipe(seed);
    return miniSecret;
}

AccountKeyPair AccountKeyPair::fromPhrase(std::string_view phrase) {
    std::vector<uint8_t> entropy = bip39::phraseToEntropy(phrase);
    std::array<uint8_t, 32> miniSecret = miniSecretFromEntropy(entropy);
    crypto::wipe(entropy);
    AccountKeyPair pair = fromMiniSecret(miniSecret);
    crypto::wipe(miniSecret);
    return pair;
}

AccountKeyPair AccountKeyPair::fromMiniSecret(std::span<const uint8_t, 32> miniSecret) {
    return AccountKeyPair(miniSecret);
}

// The public key is computed from _secret, so _secret must stay declared before _publicKey:
// members are initialised in declaration order.
AccountKeyPair::AccountKeyPair(std::span<const uint8_t, 32> miniSecret)
    : _secret(sr25519::expandMiniSecret(miniSecret)), _publicKey(sr25519::publicKeyOf(_secret.key)) {}

AccountKeyPair::AccountKeyPair(AccountKeyPair&& other) noexcept
    : _secret(other._secret), _publicKey(other._publicKey) {
    // Moving an array copies it, so without this the source would keep a second copy of the
    // secret.
    other._wipe();
}

AccountKeyPair& AccountKeyPair::operator=(AccountKeyPair&& other) noexcept {
    // A self-move would otherwise wipe the pair's own key.
    if (this != &other) {
        _secret = other._secret;
        _publicKey = other._publicKey;
        other._wipe();
    }
    return *this;
}

AccountKeyPair::~AccountKeyPair() {
    _wipe();
}

void AccountKeyPair::_wipe() noexcept {
    crypto::wipe(_secret.key);
    crypto::wipe(_secret.nonce);
    _publicKey.fill(0);
}

std::string AccountKeyPair::address() const {
    return ss58::encode(_publicKey, ss58::kZuvoPrefix);
}

Signature AccountKeyPair::sign(std::span<const uint8_t> message) const {
    // Fresh for each call, so signing one message twice gives two different signatures.
    std::array<uint8_t, 32> witnessRandom{};
    crypto::fillRandom(witnessRandom);
    const Signature signature = sr25519::sign(_secret, _publicKey, message, witnessRandom);
    crypto::wipe(witnessRandom);
    return signature;
}

bool AccountKeyPair::verify(std::span<const uint8_t, 32> publicKey, std::span<const uint8_t> message,
                            std::span<const uint8_t, 64> signature) {
    return sr25519::verify(publicKey, message, signature);
}

} // namespace zuvo::platform::keys
