/*
 * Models the events of Substrate's Assets pallet, covering an asset's creation, supply, transfers,
 * freezing, approvals, metadata and destruction. Each starts with its index byte and then a 4-byte
 * asset id, so events can be grouped by asset before the rest is examined. Event joins the
 * variants in index order, 0 to 25. Amounts are in the asset's smallest unit; the decimals needed
 * to display them come only from MetadataSet.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"

namespace zuvo::generated::types::pallet_assets::pallet::event {

struct Created {
    uint32_t assetId;
    engine::FixedBytes<32> creator;
    engine::FixedBytes<32> owner;
    ZUVO_VARIANT(Created, 0)
};
ZUVO_FIELDS(Created, assetId, creator, owner);

// Also the name of a Balances event, where it has no account and a different index. Keep the
// namespace when both are in use.
struct Issued {
    uint32_t assetId;
    engine::FixedBytes<32> owner;
    engine::U128 amount;
    ZUVO_VARIANT(Issued, 1)
};
ZUVO_FIELDS(Issued, assetId, owner, amount);

struct Transferred {
    uint32_t assetId;
    engine::FixedBytes<32> from;
    engine::FixedBytes<32> to;
    engine::U128 amount;
    ZUVO_VARIANT(Transferred, 2)
};
ZUVO_FIELDS(Transferred, assetId, from, to, amount);

// The field called balance is the amount burned, not what the owner has left.
struct Burned {
    uint32_t assetId;
    engine::FixedBytes<32> owner;
    engine::U128 balance;
    ZUVO_VARIANT(Burned, 3)
};
ZUVO_FIELDS(Burned, assetId, owner, balance);

// The three roles are always sent together, 1 + 4 + 3 * 32 = 101 bytes, and one account may fill
// several of them. The asset's owner is not included; OwnerChanged reports that.
struct TeamChanged {
    uint32_t assetId;
    engine::FixedBytes<32> issuer;
    engine::FixedBytes<32> admin;
    engine::FixedBytes<32> freezer;
    ZUVO_VARIANT(TeamChanged, 4)
};
ZUVO_FIELDS(TeamChanged, assetId, issuer, admin, freezer);

struct OwnerChanged {
    uint32_t assetId;
    engine::FixedBytes<32> owner;
    ZUVO_VARIANT(OwnerChanged, 5)
};
ZUVO_FIELDS(OwnerChanged, assetId, owner);

// Freezes one account's holding of the asset. AssetFrozen, which has no account, applies to the
// asset as a whole, so thawing an account does not undo it.
struct Frozen {
    uint32_t assetId;
    engine::FixedBytes<32> who;
    ZUVO_VARIANT(Frozen, 6)
};
ZUVO_FIELDS(Frozen, assetId, who);

struct Thawed {
    uint32_t assetId;
    engine::FixedBytes<32> who;
    ZUVO_VARIANT(Thawed, 7)
};
ZUVO_FIELDS(Thawed, assetId, who);

struct AssetFrozen {
    uint32_t assetId;
    ZUVO_VARIANT(AssetFrozen, 8)
};
ZUVO_FIELDS(AssetFrozen, assetId);

struct AssetThawed {
    uint32_t assetId;
    ZUVO_VARIANT(AssetThawed, 9)
};
ZUVO_FIELDS(AssetThawed, assetId);

// Accounts are removed in batches, so this can appear several times for one asset. With 250
// accounts and batches of 100, accountsRemaining would go 150, 50, 0.
struct AccountsDestroyed {
    uint32_t assetId;
    uint32_t accountsDestroyed;
    uint32_t accountsRemaining;
    ZUVO_VARIANT(AccountsDestroyed, 10)
};
ZUVO_FIELDS(AccountsDestroyed, assetId, accountsDestroyed, accountsRemaining);

struct ApprovalsDestroyed {
    uint32_t assetId;
    uint32_t approvalsDestroyed;
    uint32_t approvalsRemaining;
    ZUVO_VARIANT(ApprovalsDestroyed, 11)
};
ZUVO_FIELDS(ApprovalsDestroyed, assetId, approvalsDestroyed, approvalsRemaining);

// Begins the teardown. Accounts and approvals are then cleared, and only the later Destroyed means
// the asset is gone.
struct DestructionStarted {
    uint32_t assetId;
    ZUVO_VARIANT(DestructionStarted, 12)
};
ZUVO_FIELDS(DestructionStarted, assetId);

struct Destroyed {
    uint32_t assetId;
    ZUVO_VARIANT(Destroyed, 13)
};
ZUVO_FIELDS(Destroyed, assetId);

struct ForceCreated {
    uint32_t assetId;
    engine::FixedBytes<32> owner;
    ZUVO_VARIANT(ForceCreated, 14)
};
ZUVO_FIELDS(ForceCreated, assetId, owner);

// Name and symbol are byte strings with a compact length prefix, so later offsets vary. An 8-byte
// name and a 3-byte symbol take 9 and 4 bytes, which puts decimals at offset 18. With decimals of
// 6, an amount of 1500000 is shown as 1.5.
struct MetadataSet {
    uint32_t assetId;
    engine::Bytes name;
    engine::Bytes symbol;
    uint8_t decimals;
    bool isFrozen;
    ZUVO_VARIANT(MetadataSet, 15)
};
ZUVO_FIELDS(MetadataSet, assetId, name, symbol, decimals, isFrozen);

struct MetadataCleared {
    uint32_t assetId;
    ZUVO_VARIANT(MetadataCleared, 16)
};
ZUVO_FIELDS(MetadataCleared, assetId);

// The source is the account whose funds may be spent, called owner in ApprovalCancelled. The
// amount is what this call approved; approvals add up, so it may be less than the full allowance.
struct ApprovedTransfer {
    uint32_t assetId;
    engine::FixedBytes<32> source;
    engine::FixedBytes<32> delegate;
    engine::U128 amount;
    ZUVO_VARIANT(ApprovedTransfer, 17)
};
ZUVO_FIELDS(ApprovedTransfer, assetId, source, delegate, amount);

struct ApprovalCancelled {
    uint32_t assetId;
    engine::FixedBytes<32> owner;
    engine::FixedBytes<32> delegate;
    ZUVO_VARIANT(ApprovalCancelled, 18)
};
ZUVO_FIELDS(ApprovalCancelled, assetId, owner, delegate);

// Three accounts take part: the delegate signs, the owner's balance falls and the destination's
// rises. Treating the delegate as the sender would charge the wrong account in a history.
struct TransferredApproved {
    uint32_t assetId;
    engine::FixedBytes<32> owner;
    engine::FixedBytes<32> delegate;
    engine::FixedBytes<32> destination;
    engine::U128 amount;
    ZUVO_VARIANT(TransferredApproved, 19)
};
ZUVO_FIELDS(TransferredApproved, assetId, owner, delegate, destination, amount);

// Names only the asset and none of its new values, so a reader has to fetch the asset's details
// again to learn what changed.
struct AssetStatusChanged {
    uint32_t assetId;
    ZUVO_VARIANT(AssetStatusChanged, 20)
};
ZUVO_FIELDS(AssetStatusChanged, assetId);

struct AssetMinBalanceChanged {
    uint32_t assetId;
    engine::U128 newMinBalance;
    ZUVO_VARIANT(AssetMinBalanceChanged, 21)
};
ZUVO_FIELDS(AssetMinBalanceChanged, assetId, newMinBalance);

// The depositor pays the deposit that opens the holding for who, and the two may be different
// accounts.
struct Touched {
    uint32_t assetId;
    engine::FixedBytes<32> who;
    engine::FixedBytes<32> depositor;
    ZUVO_VARIANT(Touched, 22)
};
ZUVO_FIELDS(Touched, assetId, who, depositor);

struct Blocked {
    uint32_t assetId;
    engine::FixedBytes<32> who;
    ZUVO_VARIANT(Blocked, 23)
};
ZUVO_FIELDS(Blocked, assetId, who);

// Reports one side only, with no counterparty. It must not be paired with a Withdrawn on the
// assumption that together they form a transfer.
struct Deposited {
    uint32_t assetId;
    engine::FixedBytes<32> who;
    engine::U128 amount;
    ZUVO_VARIANT(Deposited, 24)
};
ZUVO_FIELDS(Deposited, assetId, who, amount);

struct Withdrawn {
    uint32_t assetId;
    engine::FixedBytes<32> who;
    engine::U128 amount;
    ZUVO_VARIANT(Withdrawn, 25)
};
ZUVO_FIELDS(Withdrawn, assetId, who, amount);

/// The Assets pallet's events (pallet index 16).
struct Event
    : engine::Enum<Event, Created, Issued, Transferred, Burned, TeamChanged, OwnerChanged, Frozen, Thawed,
                   AssetFrozen, AssetThawed, AccountsDestroyed, ApprovalsDestroyed, DestructionStarted,
                   Destroyed, ForceCreated, MetadataSet, MetadataCleared, ApprovedTransfer, ApprovalCancelled,
                   TransferredApproved, AssetStatusChanged, AssetMinBalanceChanged, Touched, Blocked, Deposited,
                   Withdrawn> {
    ZUVO_ENUM(Event)
};
ZUVO_CODEC(Event);

} // namespace zuvo::generated::types::pallet_assets::pallet::event
