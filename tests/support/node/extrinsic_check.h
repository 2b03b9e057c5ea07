#pragma once

#include "platform/scale/scale.h"
#include "support/node/test_node.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

/// What the test node knows of signed extrinsics: it reads them, rebuilds the payload a correct
/// signer signed from its own chain, and refuses what a real node's pool refuses (a bad
/// signature, an unknown birth block, a stale nonce). Nothing here uses the wallet's encoders.
namespace zuvo::testing {

/// A signed version-4 extrinsic, read with the signed extensions the wallet lays out (era,
/// nonce, tip).
struct DecodedExtrinsic {
    std::array<uint8_t, 32> signer{};
    std::array<uint8_t, 64> signature{};
    /// The era bytes as sent: the single byte 00 for an immortal era, two bytes otherwise.
    platform::scale::Bytes era;
    /// 0 for an immortal era.
    uint64_t eraPeriod = 0;
    uint64_t eraPhase = 0;
    platform::scale::BigInt nonce;
    platform::scale::BigInt tip;
    platform::scale::Bytes call;

    /// The signer as SS58 text with prefix 42.
    std::string signerAddress() const;
};

/// Reads a length-prefixed signed extrinsic (0x84, an Id address, an sr25519 signature); any
/// other shape, a wrong length prefix or a truncated body is a FormatError.
DecodedExtrinsic decodeSignedExtrinsic(std::span<const uint8_t> extrinsic);

/// The block a mortal era was born at, seen from the block numbered `current`.
uint64_t eraBirth(uint64_t period, uint64_t phase, uint64_t current);

/// The bytes a correct signer signed for this extrinsic on this node: the call, era, nonce and
/// tip as sent, then the node's spec and transaction versions, its genesis hash and the hash of
/// the era's birth block (the genesis hash for an immortal era); the Blake2b-256 digest of them
/// when longer than 256 bytes. The extrinsic would go into the block after the best one. None
/// when the birth block is not on the node's chain.
std::optional<platform::scale::Bytes> expectedSigningBytes(const DecodedExtrinsic& extrinsic, const TestNode& node);

/// Whether the extrinsic decodes and carries a valid signature over expectedSigningBytes.
bool hasValidSignature(std::span<const uint8_t> extrinsic, const TestNode& node);

/// The node's verdict on a submission: format (1001), unknown birth block, bad signature and
/// stale nonce (1010 "Invalid Transaction" with the reason as data). An accepted extrinsic that
/// carries its account's next index moves that index on, as a node's pool does.
ExtrinsicVerdict checkSubmittedExtrinsic(const platform::scale::Bytes& extrinsic, TestNode& node);

/// Makes `node` check every submission with checkSubmittedExtrinsic.
void requireValidSignatures(TestNode& node);

/// Storage keys of System.Number and System.BlockHash(number), as hex text with "0x".
std::string systemNumberKey();
std::string systemBlockHashKey(uint32_t number);

/// Writes System.Number and System.BlockHash into the best and the finalized state as the
/// runtime keeps them at those blocks: the block's own number and the hashes of every block
/// below it.
void writeSystemBlockStorage(TestNode& node);

} // namespace zuvo::testing
