/*
 * Models the native currency's events as the Balances pallet emits them. Most hold a 32-byte
 * account and a 16-byte amount, 49 bytes with the index, so many variants differ only in that
 * index byte. Event gathers them in order from 0 to 21. One action can emit several of these, so
 * adding up every amount does not give a balance.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/frame_support/traits/tokens/misc/balance_status/balance_status.h"

namespace zuvo::generated::types::pallet_balances::pallet::event {

// Marks an account coming into existence with this free balance. Sending 5 to a new account yields
// both Endowed 5 and Transfer 5, so counting both would double the receipt.
struct Endowed {
    engine::FixedBytes<32> account;
    engine::U128 freeBalance;
    ZUVO_VARIANT(Endowed, 0)
};
ZUVO_FIELDS(Endowed, account, freeBalance);

// What is left below the minimum balance when an account is removed; it is lost, not sent to
// anyone.
struct DustLost {
    engine::FixedBytes<32> account;
    engine::U128 amount;
    ZUVO_VARIANT(DustLost, 1)
};
ZUVO_FIELDS(DustLost, account, amount);

struct Transfer {
    engine::FixedBytes<32> from;
    engine::FixedBytes<32> to;
    engine::U128 amount;
    ZUVO_VARIANT(Transfer, 2)
};
ZUVO_FIELDS(Transfer, from, to, amount);

// The value is the new free balance itself, not a change, so it replaces the old figure.
struct BalanceSet {
    engine::FixedBytes<32> who;
    engine::U128 free;
    ZUVO_VARIANT(BalanceSet, 3)
};
ZUVO_FIELDS(BalanceSet, who, free);

struct Reserved {
    engine::FixedBytes<32> who;
    engine::U128 amount;
    ZUVO_VARIANT(Reserved, 4)
};
ZUVO_FIELDS(Reserved, who, amount);

struct Unreserved {
    engine::FixedBytes<32> who;
    engine::U128 amount;
    ZUVO_VARIANT(Unreserved, 5)
};
ZUVO_FIELDS(Unreserved, who, amount);

// Moves reserved funds from one account to another. The status byte at offset 1 + 32 + 32 + 16 =
// 81 says whether they arrive as free or reserved, so the receiver's spendable balance need not
// rise.
struct ReserveRepatriated {
    engine::FixedBytes<32> from;
    engine::FixedBytes<32> to;
    engine::U128 amount;
    frame_support::traits::tokens::misc::balance_status::BalanceStatus destinationStatus;
    ZUVO_VARIANT(ReserveRepatriated, 6)
};
ZUVO_FIELDS(ReserveRepatriated, from, to, amount, destinationStatus);

struct Deposit {
    engine::FixedBytes<32> who;
    engine::U128 amount;
    ZUVO_VARIANT(Deposit, 7)
};
ZUVO_FIELDS(Deposit, who, amount);

// A one-sided debit, such as for transaction fees, with no receiver named.
struct Withdraw {
    engine::FixedBytes<32> who;
    engine::U128 amount;
    ZUVO_VARIANT(Withdraw, 8)
};
ZUVO_FIELDS(Withdraw, who, amount);

struct Slashed {
    engine::FixedBytes<32> who;
    engine::U128 amount;
    ZUVO_VARIANT(Slashed, 9)
};
ZUVO_FIELDS(Slashed, who, amount);

struct Minted {
    engine::FixedBytes<32> who;
    engine::U128 amount;
    ZUVO_VARIANT(Minted, 10)
};
ZUVO_FIELDS(Minted, who, amount);

struct Burned {
    engine::FixedBytes<32> who;
    engine::U128 amount;
    ZUVO_VARIANT(Burned, 11)
};
ZUVO_FIELDS(Burned, who, amount);

struct Suspended {
    engine::FixedBytes<32> who;
    engine::U128 amount;
    ZUVO_VARIANT(Suspended, 12)
};
ZUVO_FIELDS(Suspended, who, amount);

struct Restored {
    engine::FixedBytes<32> who;
    engine::U128 amount;
    ZUVO_VARIANT(Restored, 13)
};
ZUVO_FIELDS(Restored, who, amount);

// The account moved to the pallet's newer bookkeeping. There is no amount because no funds move.
struct Upgraded {
    engine::FixedBytes<32> who;
    ZUVO_VARIANT(Upgraded, 14)
};
ZUVO_FIELDS(Upgraded, who);

// Concerns the total issuance, not an account, so it is 1 + 16 = 17 bytes and does not belong in
// an account's history. Rescinded is its opposite.
struct Issued {
    engine::U128 amount;
    ZUVO_VARIANT(Issued, 15)
};
ZUVO_FIELDS(Issued, amount);

struct Rescinded {
    engine::U128 amount;
    ZUVO_VARIANT(Rescinded, 16)
};
ZUVO_FIELDS(Rescinded, amount);

struct Locked {
    engine::FixedBytes<32> who;
    engine::U128 amount;
    ZUVO_VARIANT(Locked, 17)
};
ZUVO_FIELDS(Locked, who, amount);

struct Unlocked {
    engine::FixedBytes<32> who;
    engine::U128 amount;
    ZUVO_VARIANT(Unlocked, 18)
};
ZUVO_FIELDS(Unlocked, who, amount);

// A freeze limits what can be spent and leaves the funds in the account, so it is not a debit.
struct Frozen {
    engine::FixedBytes<32> who;
    engine::U128 amount;
    ZUVO_VARIANT(Frozen, 19)
};
ZUVO_FIELDS(Frozen, who, amount);

struct Thawed {
    engine::FixedBytes<32> who;
    engine::U128 amount;
    ZUVO_VARIANT(Thawed, 20)
};
ZUVO_FIELDS(Thawed, who, amount);

struct TotalIssuanceForced {
    engine::U128 old;
    // The trailing underscore is needed because new is a C++ keyword. Both values are whole
    // totals, so the change is new_ minus old and may be negative.
    engine::U128 new_;
    ZUVO_VARIANT(TotalIssuanceForced, 21)
};
ZUVO_FIELDS(TotalIssuanceForced, old, new_);

/// The Balances pallet's events (pallet index 2): every change of an account's balance.
struct Event
    : engine::Enum<Event, Endowed, DustLost, Transfer, BalanceSet, Reserved, Unreserved, ReserveRepatriated,
                   Deposit, Withdraw, Slashed, Minted, Burned, Suspended, Restored, Upgraded, Issued, Rescinded,
                   Locked, Unlocked, Frozen, Thawed, TotalIssuanceForced> {
    ZUVO_ENUM(Event)
};
ZUVO_CODEC(Event);

} // namespace zuvo::generated::types::pallet_balances::pallet::event
