/*
 * Derives keys, signs and verifies on ristretto255 with libsodium's group arithmetic. Signing and
 * verifying build the same Merlin transcript from context, message and public key, then add R and
 * draw the challenge k from it. The signer publishes R = r·B and s = k·key + r; the verifier
 * recomputes R from s, k and the public key. Scalars are 32 bytes, little-endian.
 */
#include "platform/keys/sr25519.h"

#include "platform/crypto/crypto.h"
#include "platform/keys/merlin.h"

#include <sodium.h>

#include <algorithm>

namespace zuvo::platform::keys::sr25519 {

namespace {

using Scalar = std::array<uint8_t, 32>;
using Point = std::array<uint8_t, 32>;

/// The group order l = 2^252 + 27742317777372353535851937790883648493, little-endian.
constexpr Scalar _groupOrder = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                0xa2, 0xde, 0xf9, 0xde, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10};

// Compares from the most significant byte down; the first byte that differs decides.
bool _isCanonicalScalar(const Scalar& s) {
    for (size_t i = s.size(); i-- > 0;) {
        if (s[i] != _groupOrder[i]) return s[i] < _groupOrder[i];
    }
    return false;  // equal to l
}

/// The transcript of a message in the signing context "substrate", up to the public key.
merlin::Transcript _signingTranscript(std::span<const uint8_t, 32> publicKey, std::span<const uint8_t> message) {
    // The context part is the same for each signature, so it is absorbed once and then copied; the
    // shared transcript itself is never advanced.
    static const merlin::Transcript context = [] {
        merlin::Transcript t("SigningContext");
        t.appendMessage("", "substrate");
        return t;
    }();
    merlin::Transcript t = context;
    t.appendMessage("sign-bytes", message);
    t.appendMessage("proto-name", "Schnorr-sig");
    t.appendMessage("sign:pk", publicKey);
    return t;
}

// Advances the caller's transcript, so anything that needs the state without R must be taken from
// it first. Reducing 64 bytes instead of 32 makes the bias of the remainder modulo l negligible.
Scalar _challenge(merlin::Transcript& t, std::span<const uint8_t, 32> r) {
    t.appendMessage("sign:R", r);
    std::array<uint8_t, 64> wide{};
    t.challengeBytes("sign:c", wide);
    Scalar k{};
    crypto_core_ristretto255_scalar_reduce(k.data(), wide.data());
    return k;
}

/// The base-point multiple of a scalar; the identity encodes as 32 zero bytes.
Point _baseMultiple(const Scalar& scalar) {
    Point out{};
    // libsodium reports a failure when the product is the identity, as for scalar 0; the zero
    // encoding lets the caller's arithmetic go on.
    if (crypto_scalarmult_ristretto255_base(out.data(), scalar.data()) != 0) out.fill(0);
    return out;
}

} // namespace

ExpandedSecret expandMiniSecret(std::span<const uint8_t, 32> miniSecret) {
    std::array<uint8_t, 64> hash = crypto::sha512(miniSecret);
    ExpandedSecret out;
    std::copy_n(hash.begin(), 32, out.key.begin());
    std::copy_n(hash.begin() + 32, 32, out.nonce.begin());
    crypto::wipe(hash);

    // Clamping clears the low three bits, so the division by 8 below is exact, and fixes the top
    // two bits at 01. The quotient is then at least 2^251 and below 2^252, hence already less than
    // l.
    out.key[0] &= 248;
    out.key[31] &= 63;
    out.key[31] |= 64;
    // Divide by the cofactor: shift the little-endian number right by three bits.
    uint8_t low = 0;
    // Goes from the highest byte down, passing the three bits shifted out to the next lower byte.
    // With 0x41 above 0x08, 0x41 gives 0x08 and passes on 0x20, and 0x08 gives 0x01 + 0x20 = 0x21.
    for (size_t i = out.key.size(); i-- > 0;) {
        const uint8_t remainder = out.key[i] & 0x07;
        out.key[i] = static_cast<uint8_t>((out.key[i] >> 3) + low);
        low = static_cast<uint8_t>(remainder << 5);
    }
    return out;
}

std::array<uint8_t, 32> publicKeyOf(std::span<const uint8_t, 32> key) {
    crypto::ensureSodium();
    Scalar scalar{};
    std::copy(key.begin(), key.end(), scalar.begin());
    const Point point = _baseMultiple(scalar);
    crypto::wipe(scalar);
    return point;
}

std::array<uint8_t, 64> sign(const ExpandedSecret& secret, std::span<const uint8_t, 32> publicKey,
                             std::span<const uint8_t> message, std::span<const uint8_t, 32> witnessRandom) {
    crypto::ensureSodium();
    merlin::Transcript t = _signingTranscript(publicKey, message);

    std::array<uint8_t, 64> wide{};
    // Forked before R is added, since R depends on this result. The nonce r depends on the
    // message, the public key, the nonce seed and the fresh bytes; using one r for two different
    // challenges would reveal the key.
    t.buildRng().rekeyWithWitnessBytes("signing", secret.nonce).finalize(witnessRandom).fillBytes(wide);
    Scalar r{};
    crypto_core_ristretto255_scalar_reduce(r.data(), wide.data());
    crypto::wipe(wide);

    const Point bigR = _baseMultiple(r);
    const Scalar k = _challenge(t, bigR);
    Scalar s{};
    // s = k·key + r modulo l, so s·B − k·A = r·B, which is what verify checks.
    crypto_core_ristretto255_scalar_mul(s.data(), k.data(), secret.key.data());
    crypto_core_ristretto255_scalar_add(s.data(), s.data(), r.data());
    // With r and the public signature, anyone could solve for the key.
    crypto::wipe(r);

    std::array<uint8_t, 64> signature{};
    std::copy(bigR.begin(), bigR.end(), signature.begin());
    std::copy(s.begin(), s.end(), signature.begin() + 32);
    // s is below l and so below 2^253, which leaves the top bit of its last byte free for the
    // marker.
    signature[63] |= 0x80;
    return signature;
}

bool verify(std::span<const uint8_t, 32> publicKey, std::span<const uint8_t> message,
            std::span<const uint8_t, 64> signature) {
    crypto::ensureSodium();
    if ((signature[63] & 0x80) == 0) return false;
    Scalar s{};
    std::copy(signature.begin() + 32, signature.end(), s.begin());
    // The marker is not part of the number and has to go before the range check.
    s[31] &= 0x7f;
    // s + l would satisfy the same equation, so only the reduced form is accepted and a signature
    // can't be re-encoded.
    if (!_isCanonicalScalar(s)) return false;
    if (crypto_core_ristretto255_is_valid_point(publicKey.data()) != 1) return false;

    Point bigR{};
    std::copy_n(signature.begin(), 32, bigR.begin());
    merlin::Transcript t = _signingTranscript(publicKey, message);
    const Scalar k = _challenge(t, bigR);

    // R' = s·B − k·A must be the R of the signature.
    const Point sB = _baseMultiple(s);
    Point kA{};
    // The public key has already passed the point check, so a failure here means that the product
    // is the identity.
    if (crypto_scalarmult_ristretto255(kA.data(), k.data(), publicKey.data()) != 0) kA.fill(0);
    Point expected{};
    if (crypto_core_ristretto255_sub(expected.data(), sB.data(), kA.data()) != 0) return false;
    // Compares encodings; ristretto255 has exactly one per element, so equal bytes mean equal
    // points.
    return crypto::constantTimeEqual(expected, bigR);
}

} // namespace zuvo::platform::keys::sr25519
