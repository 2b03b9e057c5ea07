#pragma once

#include "platform/scale/scale.h"
#include "support/node/test_node.h"

#include <optional>
#include <string>
#include <vector>

/// A test node that the whole wallet can work against: it serves the runtime the wallet was built
/// for, keeps System block storage and account balances, checks the signature of every submitted
/// extrinsic and carries out accepted balance transfers on its state.
namespace zuvo::testing {

using platform::scale::BigInt;

/// The funded test account: the standard BIP39 test phrase of sixteen zero bytes.
inline constexpr const char* kTestAccountPhrase =
    "abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about";
/// A second account to send to (the BIP39 test phrase of sixteen 0x7f bytes).
inline constexpr const char* kTestRecipientPhrase =
    "legal winner thank year wave sausage worth useful legal winner thank yellow";

std::string testAccountAddress();
std::string testRecipientAddress();

/// The stand-in runtime code the node keeps under ":code"; a wallet pinned to the node approves
/// its SHA-256 (`testRuntimeCodeSha256`).
const std::vector<uint8_t>& testRuntimeCode();
std::string testRuntimeCodeSha256();

/// 10^18.
const BigInt& oneZuvo();

/// The storage key of System.Account for an SS58 address (any prefix), as hex text with "0x".
std::string accountStorageKey(const std::string& address);

/// Writes the account's System.Account entry with this free balance into the best and the
/// finalized state (nonce 0, nothing reserved or frozen).
void setFreeBalance(TestNode& node, const std::string& address, const BigInt& free);
/// The free balance in the node's best state; none when the account has no entry.
std::optional<BigInt> freeBalance(TestNode& node, const std::string& address);

/// The fee the node takes for a carried-out transfer: its "payment_queryInfo" partial fee.
BigInt transferFee(const TestNode& node);

/// The verdict of the node that serveWalletRuntime makes on one submission, with its effect on
/// the state (see there); for tests that wrap the node's check in their own.
ExtrinsicVerdict settleSubmission(const platform::scale::Bytes& extrinsic, TestNode& node, bool settle = true);

/// Makes `node` serve the wallet's runtime (metadata, the runtime code, the AiPredictions storage
/// version 3, System block storage) and check every
/// submission's signature; an accepted Balances.transfer_allow_death to an Id address moves its
/// value from the signer to the destination, and the signer pays `transferFee`, in the best and
/// the finalized state at once. With `settle` false accepted transfers change nothing (a node
/// whose blocks do not include them yet). Accepted staking calls change the staking state as
/// staking_chain.h says.
void serveWalletRuntime(TestNode& node, bool settle = true);

} // namespace zuvo::testing
