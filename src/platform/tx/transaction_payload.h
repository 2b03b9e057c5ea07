#pragma once

#include "platform/keys/account_key_pair.h"
#include "platform/scale/scale.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

/// Substrate signed transactions of format version 4: mortal era, signing payload, signed
/// extrinsic and its hash.
namespace zuvo::platform::tx {

using Bytes = std::vector<uint8_t>;
using BigInt = scale::BigInt;

/// The standard two-byte mortal era: the period rounded up to a power of two within 4 to 65536,
/// the phase of `blockNumber` within it (quantised above 4096), written little-endian.
/// Period 64 at block 1000 gives 85 02.
std::array<uint8_t, 2> mortalEra(uint64_t period, uint64_t blockNumber);

/// What goes into one transaction to sign.
struct TransactionFields {
    /// The SCALE bytes of the call: pallet index, call index, arguments.
    Bytes call;
    uint32_t specVersion = 0;
    uint32_t transactionVersion = 0;
    /// 32 bytes as hex text ("0x" optional).
    std::string genesisHash;
    /// The hash of the era's reference block, 32 bytes as hex text.
    std::string blockHash;
    /// The number of the era's reference block.
    uint64_t blockNumber = 0;
    uint64_t eraPeriod = 64;
    BigInt nonce = 0;
    BigInt tip = 0;
};

/// The signing payload and the signed extrinsic of one transaction. The signed extensions come
/// as two ordered lists of names: `extraExtensions` contribute to both the extrinsic and the
/// signing bytes ("CheckMortality", "CheckNonce", "ChargeTransactionPayment"), `additionalExtensions`
/// to the signing bytes only ("CheckSpecVersion", "CheckTxVersion", "CheckGenesis",
/// "CheckMortality"). A name the encoder does not know, a hash that is not 32 bytes of hex and
/// a negative nonce or tip are refused when the payload is made.
class TransactionPayload {
public:
    /// Longer payloads are signed as their Blake2b-256 digest.
    static constexpr size_t kMaxUnhashedLength = 256;

    TransactionPayload(TransactionFields fields, std::vector<std::string> extraExtensions,
                       std::vector<std::string> additionalExtensions);

    const TransactionFields& fields() const noexcept { return _fields; }
    std::array<uint8_t, 2> era() const noexcept { return _era; }

    /// call ++ extra parts ++ additional parts, each in its list's order.
    Bytes payload() const;
    /// The payload, or its Blake2b-256 digest when it is longer than 256 bytes.
    Bytes signingBytes() const;

    /// The length-prefixed signed extrinsic: 0x84, address form Id, the public key, signature
    /// form sr25519, the signature, the extra parts, the call.
    Bytes signedExtrinsic(const keys::PublicKey& signer, const keys::Signature& signature) const;
    /// Signs the signing bytes with `signer` and assembles the signed extrinsic.
    Bytes sign(const keys::AccountKeyPair& signer) const;

private:
    /// A signed extension the encoder knows.
    enum class _Extension : uint8_t;
    /// The extensions of those names, in order; an unknown name is an ArgumentError.
    static std::vector<_Extension> _extensions(const std::vector<std::string>& names);

    void _writeExtra(scale::ByteOutput& out) const;
    void _writeAdditional(scale::ByteOutput& out) const;

    TransactionFields _fields;
    std::vector<_Extension> _extra;
    std::vector<_Extension> _additional;
    std::array<uint8_t, 2> _era{};
    std::array<uint8_t, 32> _genesis{};
    std::array<uint8_t, 32> _block{};
};

/// Blake2b-256 of the whole extrinsic (length prefix included) as "0x" + 64 lower-case hex digits.
std::string extrinsicHash(std::span<const uint8_t> extrinsic);

} // namespace zuvo::platform::tx
