/*
 * Turns the fields of one call into the bytes to sign and the extrinsic that carries the
 * signature. The constructor checks its input and derives the era and both raw hashes once; the
 * other methods are const and work from these. payload feeds signingBytes, and sign passes the
 * signature over that result to signedExtrinsic, which writes the same extra parts through
 * _writeExtra. The order of the two name lists is the order of the bytes, so it must match what
 * the chain expects.
 */
#include "platform/tx/transaction_payload.h"

#include "platform/crypto/crypto.h"
#include "platform/errors/errors.h"
#include "platform/hex/hex.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <string_view>
#include <utility>

namespace zuvo::platform::tx {

using errors::ArgumentError;

namespace {

constexpr uint8_t kSignedVersion4 = 0x84;
constexpr uint8_t kAddressId = 0x00;
constexpr uint8_t kSignatureSr25519 = 0x01;

std::array<uint8_t, 32> _hash32(const std::string& text, const char* what) {
    const Bytes bytes = hex::decode(text);
    // Checked before the copy, since a longer value would overrun the fixed array and a shorter
    // one would leave zero bytes at its end.
    if (bytes.size() != 32) {
        throw ArgumentError(std::string("The ") + what + " must be 32 bytes, not " + std::to_string(bytes.size()));
    }
    std::array<uint8_t, 32> hash{};
    std::copy(bytes.begin(), bytes.end(), hash.begin());
    return hash;
}

void _checkUnsigned(const BigInt& value, const char* what) {
    if (value < 0) throw ArgumentError(std::string("The ") + what + " cannot be negative: " + value.str());
}

} // namespace

/// What the encoder knows of each signed extension: whether it adds extra data (extrinsic and
/// signing bytes) and additional data (signing bytes only).
enum class TransactionPayload::_Extension : uint8_t { mortality, nonce, payment, specVersion, txVersion, genesis };

std::vector<TransactionPayload::_Extension> TransactionPayload::_extensions(const std::vector<std::string>& names) {
    static constexpr std::pair<std::string_view, _Extension> known[] = {
        {"CheckMortality", _Extension::mortality},
        {"CheckNonce", _Extension::nonce},
        {"ChargeTransactionPayment", _Extension::payment},
        {"CheckSpecVersion", _Extension::specVersion},
        {"CheckTxVersion", _Extension::txVersion},
        {"CheckGenesis", _Extension::genesis},
    };
    std::vector<_Extension> out;
    out.reserve(names.size());
    for (const auto& name : names) {
        const auto* found =
            std::find_if(std::begin(known), std::end(known), [&](const auto& entry) { return entry.first == name; });
        // Refused rather than skipped: its bytes would be missing from the output, and a signature
        // over the rest would not match what the chain checks.
        if (found == std::end(known)) throw ArgumentError("Unsupported signed extension: " + name);
        out.push_back(found->second);
    }
    return out;
}

std::array<uint8_t, 2> mortalEra(uint64_t period, uint64_t blockNumber) {
    // The inner clamp keeps bit_ceil within what it can represent, and the outer one lifts 1 and 2
    // to 4: period 0 gives 4, 100 gives 128.
    const uint64_t rounded = std::clamp<uint64_t>(std::bit_ceil(std::clamp<uint64_t>(period, 1, 1 << 16)), 4, 1 << 16);
    const uint64_t phase = blockNumber % rounded;
    // The phase gets 12 bits, so above 4096 it is stored in steps: at 65536 the step is 16, and
    // phase 34469 is stored as 34469 / 16 = 2154.
    const uint64_t quantizeFactor = std::max<uint64_t>(rounded >> 12, 1);
    const uint64_t quantizedPhase = phase / quantizeFactor * quantizeFactor;
    const uint64_t low = std::clamp<uint64_t>(static_cast<uint64_t>(std::countr_zero(rounded)) - 1, 1, 15);
    // The low four bits hold the period's exponent less one, the rest the phase step. Period 64 at
    // block 1000 has phase 40 and low 6 - 1 = 5, so 5 | 40 << 4 = 645 = 0x0285.
    const auto encoded = static_cast<uint16_t>(low | ((quantizedPhase / quantizeFactor) << 4));
    return {static_cast<uint8_t>(encoded & 0xff), static_cast<uint8_t>(encoded >> 8)};
}

TransactionPayload::TransactionPayload(TransactionFields fields, std::vector<std::string> extraExtensions,
                                       std::vector<std::string> additionalExtensions)
    : _fields(std::move(fields)), _extra(_extensions(extraExtensions)), _additional(_extensions(additionalExtensions)) {
    _checkUnsigned(_fields.nonce, "nonce");
    _checkUnsigned(_fields.tip, "tip");
    _genesis = _hash32(_fields.genesisHash, "genesis hash");
    _block = _hash32(_fields.blockHash, "block hash");
    _era = mortalEra(_fields.eraPeriod, _fields.blockNumber);
}

void TransactionPayload::_writeExtra(scale::ByteOutput& out) const {
    for (const _Extension extension : _extra) {
        switch (extension) {
        case _Extension::mortality: out.writeBytes(_era); break;
        case _Extension::nonce: scale::writeCompact(out, _fields.nonce); break;
        case _Extension::payment: scale::writeCompact(out, _fields.tip); break;
        default: break;  // the version and genesis checks have no extra data
        }
    }
}

void TransactionPayload::_writeAdditional(scale::ByteOutput& out) const {
    for (const _Extension extension : _additional) {
        switch (extension) {
        // The era in the extra part gives only a position within a period; the block hash signed
        // here ties it to one block.
        case _Extension::mortality: out.writeBytes(_block); break;
        case _Extension::specVersion: scale::writeU32(out, _fields.specVersion); break;
        case _Extension::txVersion: scale::writeU32(out, _fields.transactionVersion); break;
        case _Extension::genesis: out.writeBytes(_genesis); break;
        default: break;  // nonce and payment have no additional data
        }
    }
}

Bytes TransactionPayload::payload() const {
    scale::ByteOutput out(_fields.call.size() + 96);
    out.writeBytes(_fields.call);
    _writeExtra(out);
    _writeAdditional(out);
    return out.take();
}

Bytes TransactionPayload::signingBytes() const {
    Bytes raw = payload();
    // Exactly 256 bytes are still signed as they are; 257 become a 32-byte digest.
    if (raw.size() <= kMaxUnhashedLength) return raw;
    const auto digest = crypto::blake2b256(raw);
    return Bytes(digest.begin(), digest.end());
}

Bytes TransactionPayload::signedExtrinsic(const keys::PublicKey& signer, const keys::Signature& signature) const {
    scale::ByteOutput body(_fields.call.size() + 120);
    body.writeByte(kSignedVersion4);
    body.writeByte(kAddressId);
    body.writeBytes(signer);
    body.writeByte(kSignatureSr25519);
    body.writeBytes(signature);
    // Here the extra parts come before the call, the reverse of payload.
    _writeExtra(body);
    body.writeBytes(_fields.call);

    scale::ByteOutput out(body.size() + 4);
    // The prefix counts the body without itself, so the body has to be complete first.
    scale::writeCompactLength(out, body.size());
    out.writeBytes(body.bytes());
    return out.take();
}

Bytes TransactionPayload::sign(const keys::AccountKeyPair& signer) const {
    const Bytes message = signingBytes();
    return signedExtrinsic(signer.publicKey(), signer.sign(message));
}

std::string extrinsicHash(std::span<const uint8_t> extrinsic) {
    return hex::encode(crypto::blake2b256(extrinsic));
}

} // namespace zuvo::platform::tx
