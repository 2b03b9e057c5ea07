/*
 * Models what the Nfts pallet reports after it changes state, as one choice of 42 events with
 * indices 0 to 41. An event's index selects its struct, and its field list then gives the order in
 * which the values are laid out. Collections and items are identified by 32-bit numbers, and an
 * item number has meaning only together with its collection. Optional fields carry meaning when
 * empty, so a reader has to tell an absent value from zero. Prices, attribute namespaces and
 * pallet attributes come from types shared with storage or calls.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/sp_core/crypto/account_id32/account_id32.h"
#include "generated/zuvo/types/pallet_nfts/types/attribute_namespace/attribute_namespace.h"
#include "generated/zuvo/types/pallet_nfts/types/pallet_attributes/pallet_attributes.h"
#include "generated/zuvo/types/pallet_nfts/types/price_with_direction/price_with_direction.h"

#include <vector>
#include <optional>

namespace zuvo::generated::types::pallet_nfts::pallet::event {

struct Created {
    uint32_t collection;
    // The creator and the owner are separate accounts and may differ, so ownership is to be read
    // from owner.
    engine::FixedBytes<32> creator;
    engine::FixedBytes<32> owner;
    ZUVO_VARIANT(Created, 0)
};
ZUVO_FIELDS(Created, collection, creator, owner);

struct ForceCreated {
    uint32_t collection;
    engine::FixedBytes<32> owner;
    ZUVO_VARIANT(ForceCreated, 1)
};
ZUVO_FIELDS(ForceCreated, collection, owner);

struct Destroyed {
    uint32_t collection;
    ZUVO_VARIANT(Destroyed, 2)
};
ZUVO_FIELDS(Destroyed, collection);

// Reports a mint; owner is the account that received the new item.
struct Issued {
    uint32_t collection;
    uint32_t item;
    engine::FixedBytes<32> owner;
    ZUVO_VARIANT(Issued, 3)
};
ZUVO_FIELDS(Issued, collection, item, owner);

struct Transferred {
    uint32_t collection;
    uint32_t item;
    engine::FixedBytes<32> from;
    engine::FixedBytes<32> to;
    ZUVO_VARIANT(Transferred, 4)
};
ZUVO_FIELDS(Transferred, collection, item, from, to);

struct Burned {
    uint32_t collection;
    uint32_t item;
    // The owner at the time of the burn, since the item no longer exists to be looked up.
    engine::FixedBytes<32> owner;
    ZUVO_VARIANT(Burned, 5)
};
ZUVO_FIELDS(Burned, collection, item, owner);

struct ItemTransferLocked {
    uint32_t collection;
    uint32_t item;
    ZUVO_VARIANT(ItemTransferLocked, 6)
};
ZUVO_FIELDS(ItemTransferLocked, collection, item);

struct ItemTransferUnlocked {
    uint32_t collection;
    uint32_t item;
    ZUVO_VARIANT(ItemTransferUnlocked, 7)
};
ZUVO_FIELDS(ItemTransferUnlocked, collection, item);

struct ItemPropertiesLocked {
    uint32_t collection;
    uint32_t item;
    // The two flags are independent: true means that this part was locked, so one event can report
    // either or both.
    bool lockMetadata;
    bool lockAttributes;
    ZUVO_VARIANT(ItemPropertiesLocked, 8)
};
ZUVO_FIELDS(ItemPropertiesLocked, collection, item, lockMetadata, lockAttributes);

struct CollectionLocked {
    uint32_t collection;
    ZUVO_VARIANT(CollectionLocked, 9)
};
ZUVO_FIELDS(CollectionLocked, collection);

struct OwnerChanged {
    uint32_t collection;
    engine::FixedBytes<32> newOwner;
    ZUVO_VARIANT(OwnerChanged, 10)
};
ZUVO_FIELDS(OwnerChanged, collection, newOwner);

// Carries the whole new team rather than a difference: an empty role is now unfilled, not
// unchanged. With no roles set the fields take 4 + 3 = 7 bytes, and with all three 4 + 3 * 33 =
// 103.
struct TeamChanged {
    uint32_t collection;
    std::optional<sp_core::crypto::account_id32::AccountId32> issuer;
    std::optional<sp_core::crypto::account_id32::AccountId32> admin;
    std::optional<sp_core::crypto::account_id32::AccountId32> freezer;
    ZUVO_VARIANT(TeamChanged, 11)
};
ZUVO_FIELDS(TeamChanged, collection, issuer, admin, freezer);

struct TransferApproved {
    uint32_t collection;
    uint32_t item;
    engine::FixedBytes<32> owner;
    engine::FixedBytes<32> delegate;
    // The block number up to which the approval holds; empty means that it does not expire.
    std::optional<uint32_t> deadline;
    ZUVO_VARIANT(TransferApproved, 12)
};
ZUVO_FIELDS(TransferApproved, collection, item, owner, delegate, deadline);

struct ApprovalCancelled {
    uint32_t collection;
    uint32_t item;
    engine::FixedBytes<32> owner;
    engine::FixedBytes<32> delegate;
    ZUVO_VARIANT(ApprovalCancelled, 13)
};
ZUVO_FIELDS(ApprovalCancelled, collection, item, owner, delegate);

// Names no delegates, because the item's whole approval list was cleared; a reader that tracks
// approvals drops them all for this item.
struct AllApprovalsCancelled {
    uint32_t collection;
    uint32_t item;
    engine::FixedBytes<32> owner;
    ZUVO_VARIANT(AllApprovalsCancelled, 14)
};
ZUVO_FIELDS(AllApprovalsCancelled, collection, item, owner);

// Says only that the configuration changed; the new settings have to be read from storage.
struct CollectionConfigChanged {
    uint32_t collection;
    ZUVO_VARIANT(CollectionConfigChanged, 15)
};
ZUVO_FIELDS(CollectionConfigChanged, collection);

struct CollectionMetadataSet {
    uint32_t collection;
    // Raw bytes with a length prefix. Nothing in this type makes them text, so check the encoding
    // before display.
    engine::Bytes data;
    ZUVO_VARIANT(CollectionMetadataSet, 16)
};
ZUVO_FIELDS(CollectionMetadataSet, collection, data);

struct CollectionMetadataCleared {
    uint32_t collection;
    ZUVO_VARIANT(CollectionMetadataCleared, 17)
};
ZUVO_FIELDS(CollectionMetadataCleared, collection);

struct ItemMetadataSet {
    uint32_t collection;
    uint32_t item;
    engine::Bytes data;
    ZUVO_VARIANT(ItemMetadataSet, 18)
};
ZUVO_FIELDS(ItemMetadataSet, collection, item, data);

struct ItemMetadataCleared {
    uint32_t collection;
    uint32_t item;
    ZUVO_VARIANT(ItemMetadataCleared, 19)
};
ZUVO_FIELDS(ItemMetadataCleared, collection, item);

struct Redeposited {
    uint32_t collection;
    // Lists just the items whose deposit was updated, which may be fewer than were asked for. An
    // empty list takes one length byte; three items take 1 + 3 * 4 = 13.
    std::vector<uint32_t> successfulItems;
    ZUVO_VARIANT(Redeposited, 20)
};
ZUVO_FIELDS(Redeposited, collection, successfulItems);

struct AttributeSet {
    uint32_t collection;
    // Empty means that the attribute belongs to the collection itself; item 0 is a real item and
    // is not the same as empty.
    std::optional<uint32_t> maybeItem;
    engine::Bytes key;
    engine::Bytes value;
    // Part of the attribute's identity: the same key can exist in several namespaces. The trailing
    // underscore avoids the C++ keyword.
    pallet_nfts::types::attribute_namespace::AttributeNamespace namespace_;
    ZUVO_VARIANT(AttributeSet, 21)
};
ZUVO_FIELDS(AttributeSet, collection, maybeItem, key, value, namespace_);

// Identifies the attribute by the same four parts as AttributeSet, without the removed value.
struct AttributeCleared {
    uint32_t collection;
    std::optional<uint32_t> maybeItem;
    engine::Bytes key;
    pallet_nfts::types::attribute_namespace::AttributeNamespace namespace_;
    ZUVO_VARIANT(AttributeCleared, 22)
};
ZUVO_FIELDS(AttributeCleared, collection, maybeItem, key, namespace_);

// Lets the delegate set attributes on the item, in the namespace of its own account. It is
// separate from a transfer approval.
struct ItemAttributesApprovalAdded {
    uint32_t collection;
    uint32_t item;
    engine::FixedBytes<32> delegate;
    ZUVO_VARIANT(ItemAttributesApprovalAdded, 23)
};
ZUVO_FIELDS(ItemAttributesApprovalAdded, collection, item, delegate);

struct ItemAttributesApprovalRemoved {
    uint32_t collection;
    uint32_t item;
    engine::FixedBytes<32> delegate;
    ZUVO_VARIANT(ItemAttributesApprovalRemoved, 24)
};
ZUVO_FIELDS(ItemAttributesApprovalRemoved, collection, item, delegate);

struct OwnershipAcceptanceChanged {
    engine::FixedBytes<32> who;
    // The collection that who is ready to take over; empty means that an earlier acceptance was
    // withdrawn.
    std::optional<uint32_t> maybeCollection;
    ZUVO_VARIANT(OwnershipAcceptanceChanged, 25)
};
ZUVO_FIELDS(OwnershipAcceptanceChanged, who, maybeCollection);

struct CollectionMaxSupplySet {
    uint32_t collection;
    uint32_t maxSupply;
    ZUVO_VARIANT(CollectionMaxSupplySet, 26)
};
ZUVO_FIELDS(CollectionMaxSupplySet, collection, maxSupply);

struct CollectionMintSettingsUpdated {
    uint32_t collection;
    ZUVO_VARIANT(CollectionMintSettingsUpdated, 27)
};
ZUVO_FIELDS(CollectionMintSettingsUpdated, collection);

struct NextCollectionIdIncremented {
    // The identifier the next collection will get, when there is one. It takes 1 byte when empty
    // and 5 when set.
    std::optional<uint32_t> nextId;
    ZUVO_VARIANT(NextCollectionIdIncremented, 28)
};
ZUVO_FIELDS(NextCollectionIdIncremented, nextId);

// Unlike the SetPrice call, price is not optional here, because removing a price has its own
// event, ItemPriceRemoved. An empty whitelistedBuyer means that the sale is open to anyone.
struct ItemPriceSet {
    uint32_t collection;
    uint32_t item;
    engine::U128 price;
    std::optional<sp_core::crypto::account_id32::AccountId32> whitelistedBuyer;
    ZUVO_VARIANT(ItemPriceSet, 29)
};
ZUVO_FIELDS(ItemPriceSet, collection, item, price, whitelistedBuyer);

struct ItemPriceRemoved {
    uint32_t collection;
    uint32_t item;
    ZUVO_VARIANT(ItemPriceRemoved, 30)
};
ZUVO_FIELDS(ItemPriceRemoved, collection, item);

struct ItemBought {
    uint32_t collection;
    uint32_t item;
    // The amount paid to the seller, which can be lower than the buyer's bidPrice.
    engine::U128 price;
    engine::FixedBytes<32> seller;
    engine::FixedBytes<32> buyer;
    ZUVO_VARIANT(ItemBought, 31)
};
ZUVO_FIELDS(ItemBought, collection, item, price, seller, buyer);

// Reports one tip, so a PayTips call that pays several receivers yields several of these.
struct TipSent {
    uint32_t collection;
    uint32_t item;
    engine::FixedBytes<32> sender;
    engine::FixedBytes<32> receiver;
    engine::U128 amount;
    ZUVO_VARIANT(TipSent, 32)
};
ZUVO_FIELDS(TipSent, collection, item, sender, receiver, amount);

// Echoes the terms of the offer. An empty desiredItem accepts any item of desiredCollection, and
// an empty price means a plain exchange.
struct SwapCreated {
    uint32_t offeredCollection;
    uint32_t offeredItem;
    uint32_t desiredCollection;
    std::optional<uint32_t> desiredItem;
    std::optional<pallet_nfts::types::price_with_direction::PriceWithDirection> price;
    // An absolute block number: with a duration of 100, a swap created in block 5000 has deadline
    // 5100.
    uint32_t deadline;
    ZUVO_VARIANT(SwapCreated, 33)
};
ZUVO_FIELDS(SwapCreated, offeredCollection, offeredItem, desiredCollection, desiredItem, price, deadline);

// Repeats all the terms of the dropped offer, in the same layout as SwapCreated; only the index,
// 34 instead of 33, tells the two apart.
struct SwapCancelled {
    uint32_t offeredCollection;
    uint32_t offeredItem;
    uint32_t desiredCollection;
    std::optional<uint32_t> desiredItem;
    std::optional<pallet_nfts::types::price_with_direction::PriceWithDirection> price;
    uint32_t deadline;
    ZUVO_VARIANT(SwapCancelled, 34)
};
ZUVO_FIELDS(SwapCancelled, offeredCollection, offeredItem, desiredCollection, desiredItem, price, deadline);

// Sent and received are seen from the claimant, matching the send and receive fields of ClaimSwap.
// Both items are exact here, even if the offer accepted any item of a collection.
struct SwapClaimed {
    uint32_t sentCollection;
    uint32_t sentItem;
    engine::FixedBytes<32> sentItemOwner;
    uint32_t receivedCollection;
    uint32_t receivedItem;
    engine::FixedBytes<32> receivedItemOwner;
    std::optional<pallet_nfts::types::price_with_direction::PriceWithDirection> price;
    uint32_t deadline;
    ZUVO_VARIANT(SwapClaimed, 35)
};
ZUVO_FIELDS(SwapClaimed, sentCollection, sentItem, sentItemOwner, receivedCollection, receivedItem, receivedItemOwner, price, deadline);

struct PreSignedAttributesSet {
    uint32_t collection;
    uint32_t item;
    pallet_nfts::types::attribute_namespace::AttributeNamespace namespace_;
    ZUVO_VARIANT(PreSignedAttributesSet, 36)
};
ZUVO_FIELDS(PreSignedAttributesSet, collection, item, namespace_);

// Reports an attribute written by the pallet itself, so its key is a typed PalletAttributes value
// instead of free bytes.
struct PalletAttributeSet {
    uint32_t collection;
    std::optional<uint32_t> item;
    pallet_nfts::types::pallet_attributes::PalletAttributes attribute;
    engine::Bytes value;
    ZUVO_VARIANT(PalletAttributeSet, 37)
};
ZUVO_FIELDS(PalletAttributeSet, collection, item, attribute, value);

struct CollectionRetirementStarted {
    uint32_t collection;
    ZUVO_VARIANT(CollectionRetirementStarted, 38)
};
ZUVO_FIELDS(CollectionRetirementStarted, collection);

struct CollectionRetirementProgress {
    uint32_t collection;
    uint32_t removed;
    // A plain byte rather than an enum, so this type accepts values from 0 to 255 and gives none
    // of them a name.
    uint8_t phase;
    ZUVO_VARIANT(CollectionRetirementProgress, 39)
};
ZUVO_FIELDS(CollectionRetirementProgress, collection, removed, phase);

struct AttributeCountReconciled {
    uint32_t collection;
    // Unsigned, so it gives the size of the difference but not its direction.
    uint32_t discrepancy;
    ZUVO_VARIANT(AttributeCountReconciled, 40)
};
ZUVO_FIELDS(AttributeCountReconciled, collection, discrepancy);

struct DelegateCleanupProgress {
    uint32_t collection;
    uint32_t item;
    engine::FixedBytes<32> delegate;
    uint32_t removed;
    // Tells a partial step from the last one, so progress should be judged by this flag and not by
    // removed being zero.
    bool complete;
    ZUVO_VARIANT(DelegateCleanupProgress, 41)
};
ZUVO_FIELDS(DelegateCleanupProgress, collection, item, delegate, removed, complete);

/// The Nfts pallet's events (pallet index 17): collections, items, approvals, metadata,
/// attributes, prices, swaps and retirement.
struct Event
    : engine::Enum<Event, Created, ForceCreated, Destroyed, Issued, Transferred, Burned, ItemTransferLocked,
                   ItemTransferUnlocked, ItemPropertiesLocked, CollectionLocked, OwnerChanged, TeamChanged,
                   TransferApproved, ApprovalCancelled, AllApprovalsCancelled, CollectionConfigChanged,
                   CollectionMetadataSet, CollectionMetadataCleared, ItemMetadataSet, ItemMetadataCleared,
                   Redeposited, AttributeSet, AttributeCleared, ItemAttributesApprovalAdded,
                   ItemAttributesApprovalRemoved, OwnershipAcceptanceChanged, CollectionMaxSupplySet,
                   CollectionMintSettingsUpdated, NextCollectionIdIncremented, ItemPriceSet, ItemPriceRemoved,
                   ItemBought, TipSent, SwapCreated, SwapCancelled, SwapClaimed, PreSignedAttributesSet,
                   PalletAttributeSet, CollectionRetirementStarted, CollectionRetirementProgress,
                   AttributeCountReconciled, DelegateCleanupProgress> {
    // Position in the list and index agree throughout, as with SwapClaimed, index 35, in 36th
    // place. Inserting a name in the middle would shift those after it.
    ZUVO_ENUM(Event)
};
ZUVO_CODEC(Event);

} // namespace zuvo::generated::types::pallet_nfts::pallet::event
