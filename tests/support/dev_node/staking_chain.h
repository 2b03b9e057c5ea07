#pragma once

#include "generated/zuvo/types/pallet_staking/nominations/nominations.h"
#include "generated/zuvo/types/pallet_staking/staking_ledger/staking_ledger.h"
#include "generated/zuvo/types/zuvo_runtime/runtime_call/runtime_call.h"
#include "platform/scale/scale.h"
#include "support/node/test_node.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

/// The staking part of the funded test chain: Session.Validators, Staking.Ledger (keyed by the
/// controller, which is always the stash itself here) and Staking.Nominators (keyed by the
/// stash), and the effect of an accepted bond, bond_extra, nominate or unbond on them. Every
/// write goes into the best and the finalized state at once.
namespace zuvo::testing {

using platform::scale::BigInt;
using StakingLedger = generated::types::pallet_staking::staking_ledger::StakingLedger;
using Nominations = generated::types::pallet_staking::nominations::Nominations;

/// Storage keys as hex text with "0x"; addresses are SS58 text of any prefix.
std::string validatorsStorageKey();
std::string ledgerStorageKey(const std::string& controller);
std::string nominatorsStorageKey(const std::string& stash);

/// `count` made-up validator addresses (SS58, prefix 42), the same on every call.
std::vector<std::string> testValidatorAddresses(size_t count);

/// Writes Session.Validators in this order.
void setValidators(TestNode& node, const std::vector<std::string>& addresses);

/// A ledger of `stash` with `active` bonded and `unlocking` on its way out (total = both).
StakingLedger makeLedger(const std::string& stash, const BigInt& active, const BigInt& unlocking = 0);
void setLedger(TestNode& node, const std::string& controller, const StakingLedger& ledger);
/// The ledger in the best state; none when absent.
std::optional<StakingLedger> ledgerOf(TestNode& node, const std::string& controller);

void setNominations(TestNode& node, const std::string& stash, const std::vector<std::string>& targets);
/// The nominated validators in the best state as SS58 text (prefix 42); none when absent.
std::optional<std::vector<std::string>> nominationsOf(TestNode& node, const std::string& stash);

/// Carries out `call` of the account `signer` when it is one of the four staking calls, as its
/// block would: bond (only without a ledger) and bond_extra lock at most the free balance that
/// is not bonded yet, nominate replaces the targets (Id addresses only), unbond moves at most the
/// active amount into an unlocking chunk. A call that would fail in its block changes nothing.
/// Gives whether the call was one of the four.
bool settleStakingCall(TestNode& node, const std::array<uint8_t, 32>& signer,
                       const generated::types::zuvo_runtime::runtime_call::RuntimeCall& call);

} // namespace zuvo::testing
