#pragma once

#include <array>
#include <cstdint>
#include <span>

/// Schnorr signatures on ristretto255 (sr25519) in the signing context "substrate".
namespace zuvo::platform::keys::sr25519 {

/// A secret key expanded from a 32-byte mini-secret: the scalar and the 32-byte signing nonce seed.
struct ExpandedSecret {
    std::array<uint8_t, 32> key{};
    std::array<uint8_t, 32> nonce{};
};

/// Expansion in Ed25519 mode: SHA-512 of the mini-secret, the low half clamped as for Ed25519 and
/// divided by the cofactor 8, the high half kept as the nonce seed. The caller wipes the result.
ExpandedSecret expandMiniSecret(std::span<const uint8_t, 32> miniSecret);

/// key × the ristretto255 base point, compressed.
std::array<uint8_t, 32> publicKeyOf(std::span<const uint8_t, 32> key);

/// R ‖ s with the marker bit set; `witnessRandom` are the 32 fresh random bytes mixed into the
/// witness together with the nonce seed.
std::array<uint8_t, 64> sign(const ExpandedSecret& secret, std::span<const uint8_t, 32> publicKey,
                             std::span<const uint8_t> message, std::span<const uint8_t, 32> witnessRandom);

/// Whether the signature is valid: marker bit set, s canonical, public key a valid point, and
/// s·B − c·A equal to R.
bool verify(std::span<const uint8_t, 32> publicKey, std::span<const uint8_t> message,
            std::span<const uint8_t, 64> signature);

} // namespace zuvo::platform::keys::sr25519
