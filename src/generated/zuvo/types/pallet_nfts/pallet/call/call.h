/*
 * Models the Nfts pallet's calls as one tagged choice, in which the index picks the call and the
 * fields after it are its arguments. Four calls, for pricing, buying and swapping, have full
 * argument lists; the others are placeholders that keep their index and their place in Call. SCALE
 * writes no field names or tags, so the order in a field list has to match the order the chain
 * expects.
 */
#pragma once

#include "generated/zuvo/engine/engine.h"
#include "generated/zuvo/types/pallet_nfts/types/price_with_direction/price_with_direction.h"
#include "generated/zuvo/types/sp_runtime/multiaddress/multi_address/multi_address.h"

#include <optional>

namespace zuvo::generated::types::pallet_nfts::pallet::call {

using pallet_nfts::types::price_with_direction::PriceWithDirection;

// Calls the wallet never builds: index and name only, their arguments are not modelled.
ZUVO_UNIT_VARIANT(Create, 0);
ZUVO_UNIT_VARIANT(ForceCreate, 1);
ZUVO_UNIT_VARIANT(Destroy, 2);
ZUVO_UNIT_VARIANT(Mint, 3);
ZUVO_UNIT_VARIANT(ForceMint, 4);
ZUVO_UNIT_VARIANT(Burn, 5);
ZUVO_UNIT_VARIANT(Transfer, 6);
ZUVO_UNIT_VARIANT(Redeposit, 7);
ZUVO_UNIT_VARIANT(LockItemTransfer, 8);
ZUVO_UNIT_VARIANT(UnlockItemTransfer, 9);
ZUVO_UNIT_VARIANT(LockCollection, 10);
ZUVO_UNIT_VARIANT(TransferOwnership, 11);
ZUVO_UNIT_VARIANT(SetTeam, 12);
ZUVO_UNIT_VARIANT(ForceCollectionOwner, 13);
ZUVO_UNIT_VARIANT(ForceCollectionConfig, 14);
ZUVO_UNIT_VARIANT(ApproveTransfer, 15);
ZUVO_UNIT_VARIANT(CancelApproval, 16);
ZUVO_UNIT_VARIANT(ClearAllTransferApprovals, 17);
ZUVO_UNIT_VARIANT(LockItemProperties, 18);
ZUVO_UNIT_VARIANT(SetAttribute, 19);
ZUVO_UNIT_VARIANT(ForceSetAttribute, 20);
ZUVO_UNIT_VARIANT(ClearAttribute, 21);
ZUVO_UNIT_VARIANT(ApproveItemAttributes, 22);
ZUVO_UNIT_VARIANT(CancelItemAttributesApproval, 23);
ZUVO_UNIT_VARIANT(SetMetadata, 24);
ZUVO_UNIT_VARIANT(ClearMetadata, 25);
ZUVO_UNIT_VARIANT(SetCollectionMetadata, 26);
ZUVO_UNIT_VARIANT(ClearCollectionMetadata, 27);
ZUVO_UNIT_VARIANT(SetAcceptOwnership, 28);
ZUVO_UNIT_VARIANT(SetCollectionMaxSupply, 29);
ZUVO_UNIT_VARIANT(UpdateMintSettings, 30);

// An empty price takes the item off sale, and an empty whitelistedBuyer lets anyone buy. With both
// empty the arguments take 4 + 4 + 1 + 1 = 10 bytes.
struct SetPrice {
    uint32_t collection;
    uint32_t item;
    std::optional<engine::U128> price;
    std::optional<sp_runtime::multiaddress::multi_address::MultiAddress> whitelistedBuyer;
    ZUVO_VARIANT(SetPrice, 31)
};
ZUVO_FIELDS(SetPrice, collection, item, price, whitelistedBuyer);

struct BuyItem {
    uint32_t collection;
    uint32_t item;
    // The most the buyer agrees to pay; the chain rejects the purchase if the item's price is
    // higher.
    engine::U128 bidPrice;
    ZUVO_VARIANT(BuyItem, 32)
};
ZUVO_FIELDS(BuyItem, collection, item, bidPrice);

ZUVO_UNIT_VARIANT(PayTips, 33);

// Offers one item for another. An empty maybeDesiredItem accepts any item of desiredCollection.
// With both optionals empty the arguments take 12 + 1 + 1 + 4 = 18 bytes; with both set, 12 + 5 +
// 18 + 4 = 39.
struct CreateSwap {
    uint32_t offeredCollection;
    uint32_t offeredItem;
    uint32_t desiredCollection;
    std::optional<uint32_t> maybeDesiredItem;
    std::optional<PriceWithDirection> maybePrice;
    // A number of blocks counted from the call, unlike the deadline in the swap events, which is a
    // block number.
    uint32_t duration;
    ZUVO_VARIANT(CreateSwap, 34)
};
ZUVO_FIELDS(CreateSwap, offeredCollection, offeredItem, desiredCollection, maybeDesiredItem, maybePrice, duration);

ZUVO_UNIT_VARIANT(CancelSwap, 35);

// The sides are named from the claimant's view: send is the item given up, receive is the item
// that was on offer.
struct ClaimSwap {
    uint32_t sendCollection;
    uint32_t sendItem;
    uint32_t receiveCollection;
    uint32_t receiveItem;
    // Has to equal the price stored with the swap, an empty one included, or the claim fails. This
    // protects the claimant from terms that changed after signing.
    std::optional<PriceWithDirection> witnessPrice;
    ZUVO_VARIANT(ClaimSwap, 36)
};
ZUVO_FIELDS(ClaimSwap, sendCollection, sendItem, receiveCollection, receiveItem, witnessPrice);

ZUVO_UNIT_VARIANT(MintPreSigned, 37);
ZUVO_UNIT_VARIANT(SetAttributesPreSigned, 38);
ZUVO_UNIT_VARIANT(StartCollectionRetirement, 39);
ZUVO_UNIT_VARIANT(ContinueCollectionRetirement, 40);
ZUVO_UNIT_VARIANT(ContinueDelegateCleanup, 41);

/// The Nfts pallet's calls, in index order.
struct Call
    : engine::Enum<Call, Create, ForceCreate, Destroy, Mint, ForceMint, Burn, Transfer, Redeposit, LockItemTransfer,
                   UnlockItemTransfer, LockCollection, TransferOwnership, SetTeam, ForceCollectionOwner,
                   ForceCollectionConfig, ApproveTransfer, CancelApproval, ClearAllTransferApprovals,
                   LockItemProperties, SetAttribute, ForceSetAttribute, ClearAttribute, ApproveItemAttributes,
                   CancelItemAttributesApproval, SetMetadata, ClearMetadata, SetCollectionMetadata,
                   ClearCollectionMetadata, SetAcceptOwnership, SetCollectionMaxSupply, UpdateMintSettings, SetPrice,
                   BuyItem, PayTips, CreateSwap, CancelSwap, ClaimSwap, MintPreSigned, SetAttributesPreSigned,
                   StartCollectionRetirement, ContinueCollectionRetirement, ContinueDelegateCleanup> {
    // The list above follows the indices without a gap, so CreateSwap, index 34, stands in 35th
    // place. A new call needs the same number in both.
    ZUVO_CALL_ENUM(Call)
};
ZUVO_CODEC(Call);

} // namespace zuvo::generated::types::pallet_nfts::pallet::call
