/*
 * Models what the Multisig pallet reports over an operation's life: opened, approved, executed or
 * cancelled, plus a change of deposit. Each struct carries its own index, and Event joins them in
 * that same order, 0 to 4. The call itself is not carried, so events of one operation are matched
 * through multisig, callHash and, after the opening, timepoint.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/pallet_multisig/timepoint/timepoint.h"
#include "generated/zuvo/types/sp_runtime/dispatch_error/dispatch_error.h"

namespace zuvo::generated::types::pallet_multisig::pallet::event {

struct NewMultisig {
    engine::FixedBytes<32> approving;
    engine::FixedBytes<32> multisig;
    engine::FixedBytes<32> callHash;
    ZUVO_VARIANT(NewMultisig, 0)
};
ZUVO_FIELDS(NewMultisig, approving, multisig, callHash);

struct MultisigApproval {
    engine::FixedBytes<32> approving;
    // Names the extrinsic that opened the operation, not the one that made this approval.
    pallet_multisig::timepoint::Timepoint timepoint;
    engine::FixedBytes<32> multisig;
    engine::FixedBytes<32> callHash;
    ZUVO_VARIANT(MultisigApproval, 1)
};
ZUVO_FIELDS(MultisigApproval, approving, timepoint, multisig, callHash);

struct MultisigExecuted {
    engine::FixedBytes<32> approving;
    pallet_multisig::timepoint::Timepoint timepoint;
    engine::FixedBytes<32> multisig;
    engine::FixedBytes<32> callHash;
    // Holds the outcome of the inner call, which may be an error: this event alone does not mean
    // that the call succeeded.
    sp_runtime::dispatch_error::DispatchResult result;
    ZUVO_VARIANT(MultisigExecuted, 2)
};
ZUVO_FIELDS(MultisigExecuted, approving, timepoint, multisig, callHash, result);

struct MultisigCancelled {
    engine::FixedBytes<32> cancelling;
    pallet_multisig::timepoint::Timepoint timepoint;
    engine::FixedBytes<32> multisig;
    engine::FixedBytes<32> callHash;
    ZUVO_VARIANT(MultisigCancelled, 3)
};
ZUVO_FIELDS(MultisigCancelled, cancelling, timepoint, multisig, callHash);

struct DepositPoked {
    engine::FixedBytes<32> who;
    engine::FixedBytes<32> callHash;
    engine::U128 oldDeposit;
    engine::U128 newDeposit;
    ZUVO_VARIANT(DepositPoked, 4)
};
ZUVO_FIELDS(DepositPoked, who, callHash, oldDeposit, newDeposit);

/// The Multisig pallet's events (pallet index 14).
struct Event
    : engine::Enum<Event, NewMultisig, MultisigApproval, MultisigExecuted, MultisigCancelled, DepositPoked> {
    ZUVO_ENUM(Event)
};
ZUVO_CODEC(Event);

} // namespace zuvo::generated::types::pallet_multisig::pallet::event
