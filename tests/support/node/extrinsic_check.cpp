/*
 * Decodes a submitted extrinsic, rebuilds from the test node's chain the message its signer should
 * have signed, and verifies the signature against that message. The decoded fields feed the
 * message builder, which needs the node's best head, block hashes and runtime version to be set as
 * the signer saw them. Acceptance can change the node, because it moves the account's next index
 * on. The rest derives the storage keys and values for the block number and block hashes, which a
 * test has to write again after moving a head.
 */
#include "support/node/extrinsic_check.h"

#include "platform/crypto/crypto.h"
#include "platform/errors/errors.h"
#include "platform/hex/hex.h"
#include "platform/keys/account_key_pair.h"
#include "platform/keys/ss58.h"

#include <algorithm>

namespace zuvo::testing {
namespace scale = platform::scale;
namespace hex = platform::hex;
namespace crypto = platform::crypto;
using platform::errors::FormatError;

namespace {

// The top bit marks a signed extrinsic and the low bits hold the format version: 0x80 | 4 = 0x84.
constexpr uint8_t kSignedV4 = 0x84;
constexpr uint8_t kAddressId = 0x00;
constexpr uint8_t kSignatureSr25519 = 0x01;

template <size_t N>
std::array<uint8_t, N> _fixed(scale::ByteInput& in) {
    const auto bytes = in.readBytes(N);
    std::array<uint8_t, N> out{};
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return out;
}

// The hex shows the little-endian bytes, not the number as read: 258 gives 02 01 00 00.
std::string _u32Hex(uint32_t value) {
    scale::ByteOutput out;
    scale::writeU32(out, value);
    return hex::encode(out.bytes());
}

// Two 16-byte hashes side by side. The second is encoded bare so that the joined text has a single
// "0x" at its start.
std::string _palletItemKey(std::string_view item) {
    const auto pallet = crypto::twox128(crypto::bytesOf("System"));
    const auto name = crypto::twox128(crypto::bytesOf(item));
    return hex::encode(pallet) + hex::encodeBare(name);
}

// A missing or non-integer field counts as 0. The signing bytes are still built then, and they
// match a signer that used 0 for the field too.
uint32_t _versionField(const TestNode& node, const char* name) {
    const auto* value = node.runtimeVersion.find(name);
    return value != nullptr && value->isInt() ? static_cast<uint32_t>(value->asInt()) : 0;
}

// Stops below the head's own number: a head at 2 gets the hashes of blocks 0 and 1. Entries
// already in the state from a higher head are left in place.
void _writeAt(TestNode::StorageMap& state, const TestNode& node, const TestNode::Block& head) {
    state[systemNumberKey()] = _u32Hex(head.number);
    for (uint32_t number = 0; number < head.number; ++number) {
        if (const auto* below = node.blockAt(number)) state[systemBlockHashKey(number)] = below->hash;
    }
}

ExtrinsicVerdict _invalidTransaction(std::string why) {
    return ExtrinsicVerdict::refuse(std::move(why), 1010);
}

} // namespace

std::string DecodedExtrinsic::signerAddress() const {
    return platform::keys::ss58::encode(signer);
}

DecodedExtrinsic decodeSignedExtrinsic(std::span<const uint8_t> extrinsic) {
    try {
        scale::ByteInput in(extrinsic);
        const size_t length = scale::readCompactLength(in);
        // Compared for equality, so bytes left over after the body are refused as well as missing
        // ones.
        if (length != in.remaining()) throw FormatError("extrinsic length prefix does not match its body");
        if (in.readByte() != kSignedV4) throw FormatError("not a signed version-4 extrinsic");
        if (in.readByte() != kAddressId) throw FormatError("signer is not an Id address");
        DecodedExtrinsic out;
        out.signer = _fixed<32>(in);
        if (in.readByte() != kSignatureSr25519) throw FormatError("signature is not sr25519");
        out.signature = _fixed<64>(in);
        const uint8_t first = in.readByte();
        out.era.push_back(first);
        if (first != 0) {
            const uint8_t second = in.readByte();
            out.era.push_back(second);
            // The two bytes form a little-endian number with the period in the low 4 bits and the
            // phase in the upper 12. E5 00 is 229: 229 % 16 = 5 gives period 2 << 5 = 64, and 229
            // >> 4 = 14 gives phase 14. Periods above 4096 store the phase divided by a factor,
            // which is multiplied back here.
            const uint16_t encoded = static_cast<uint16_t>(first | (second << 8));
            out.eraPeriod = uint64_t{2} << (encoded % 16);
            const uint64_t quantizeFactor = std::max<uint64_t>(out.eraPeriod >> 12, 1);
            out.eraPhase = static_cast<uint64_t>(encoded >> 4) * quantizeFactor;
            // Low bits of 0 would mean a period of 2, below the minimum of 4. A phase must lie
            // inside its period, which eraBirth relies on.
            if (out.eraPeriod < 4 || out.eraPhase >= out.eraPeriod) throw FormatError("invalid mortal era");
        }
        out.nonce = scale::readCompact(in);
        out.tip = scale::readCompact(in);
        const auto call = in.readBytes(in.remaining());
        out.call.assign(call.begin(), call.end());
        // A call starts with its pallet index and its call index, one byte each.
        if (out.call.size() < 2) throw FormatError("extrinsic carries no call");
        return out;
    } catch (const FormatError&) {
        // Rethrown as it is, so the messages above do not get the "malformed extrinsic" prefix
        // meant for reader errors.
        throw;
    } catch (const platform::errors::Error& e) {
        throw FormatError("malformed extrinsic: " + e.text());
    }
}

// The latest block at or before `current` whose number is `phase` modulo `period`: for 64, 14 and
// 100 it is 86 / 64 * 64 + 14 = 78. The max keeps the unsigned subtraction from wrapping, so a
// `current` below the phase gives the phase itself. The period must not be 0.
uint64_t eraBirth(uint64_t period, uint64_t phase, uint64_t current) {
    return (std::max(current, phase) - phase) / period * period + phase;
}

std::optional<scale::Bytes> expectedSigningBytes(const DecodedExtrinsic& extrinsic, const TestNode& node) {
    std::string birthHash = node.genesisHash();
    if (extrinsic.eraPeriod != 0) {
        const uint64_t current = uint64_t{node.bestHead().number} + 1;
        const uint64_t birth = eraBirth(extrinsic.eraPeriod, extrinsic.eraPhase, current);
        const auto* block = birth <= UINT32_MAX ? node.blockAt(static_cast<uint32_t>(birth)) : nullptr;
        if (block == nullptr) return std::nullopt;
        birthHash = block->hash;
    }
    scale::ByteOutput out;
    out.writeBytes(extrinsic.call);
    out.writeBytes(extrinsic.era);
    scale::writeCompact(out, extrinsic.nonce);
    scale::writeCompact(out, extrinsic.tip);
    scale::writeU32(out, _versionField(node, "specVersion"));
    scale::writeU32(out, _versionField(node, "transactionVersion"));
    out.writeBytes(hex::decode(node.genesisHash()));
    out.writeBytes(hex::decode(birthHash));
    scale::Bytes raw = out.take();
    // Exactly 256 bytes are still signed as they are; from 257 on the signer signs the 32-byte
    // digest.
    if (raw.size() <= 256) return raw;
    const auto digest = crypto::blake2b256(raw);
    return scale::Bytes(digest.begin(), digest.end());
}

// Leaves the nonce unchecked and the node unchanged, so it can be asked repeatedly about the same
// extrinsic.
bool hasValidSignature(std::span<const uint8_t> extrinsic, const TestNode& node) {
    DecodedExtrinsic decoded;
    try {
        decoded = decodeSignedExtrinsic(extrinsic);
    } catch (const FormatError&) {
        return false;
    }
    const auto message = expectedSigningBytes(decoded, node);
    return message && platform::keys::AccountKeyPair::verify(decoded.signer, *message, decoded.signature);
}

ExtrinsicVerdict checkSubmittedExtrinsic(const scale::Bytes& extrinsic, TestNode& node) {
    DecodedExtrinsic decoded;
    try {
        decoded = decodeSignedExtrinsic(extrinsic);
    } catch (const FormatError& e) {
        ExtrinsicVerdict verdict = ExtrinsicVerdict::refuse(e.message(), 1001);
        // The decoder's reason stays in the verdict's data, while the message becomes the general
        // text for this code.
        verdict.message = "Extrinsic has invalid format";
        return verdict;
    }
    const auto message = expectedSigningBytes(decoded, node);
    if (!message) return _invalidTransaction("Transaction has an ancient birth block");
    if (!platform::keys::AccountKeyPair::verify(decoded.signer, *message, decoded.signature)) {
        return _invalidTransaction("Transaction has a bad signature");
    }
    const std::string address = decoded.signerAddress();
    const uint64_t next = node.nextIndex.contains(address) ? node.nextIndex.at(address) : 0;
    if (decoded.nonce < next) return _invalidTransaction("Transaction is outdated");
    // With next index 5, nonce 4 is refused above, 5 moves the index to 6, and 7 is accepted but
    // leaves the index at 5.
    if (decoded.nonce == next) node.nextIndex[address] = next + 1;
    return ExtrinsicVerdict::accept();
}

void requireValidSignatures(TestNode& node) {
    // The validator is handed a const node, but accepting must update the next index, so the
    // lambda keeps its own pointer to the mutable one. The node has to stay at this address while
    // the validator is set.
    TestNode* target = &node;
    node.setExtrinsicValidator(
        [target](const scale::Bytes& extrinsic, const TestNode&) { return checkSubmittedExtrinsic(extrinsic, *target); });
}

std::string systemNumberKey() {
    return _palletItemKey("Number");
}

// The map part is an 8-byte hash followed by the plain 4-byte number, so the number can be read
// back from the key. With the 32-byte prefix the key is 44 bytes long.
std::string systemBlockHashKey(uint32_t number) {
    scale::ByteOutput key;
    scale::writeU32(key, number);
    const auto hashed = crypto::twox64(key.bytes());
    return _palletItemKey("BlockHash") + hex::encodeBare(hashed) + hex::encodeBare(key.bytes());
}

void writeSystemBlockStorage(TestNode& node) {
    _writeAt(node.bestState(), node, node.bestHead());
    _writeAt(node.finalizedState(), node, node.finalizedHead());
}

} // namespace zuvo::testing
