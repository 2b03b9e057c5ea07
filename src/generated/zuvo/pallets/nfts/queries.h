/*
 * Describes where six Nfts entries live in chain storage and offers a typed getter for each. A
 * descriptor holds the pallet name, the entry name and one hasher per key, and the getters derive
 * their keys from it. Collection entries take one number; item entries take the collection and
 * then the item. The state reader given to the constructor serves all the getters, and the
 * optional block goes along with each read.
 */
#pragma once

#include "generated/zuvo/types/pallet_nfts/types/collection_details/collection_details.h"
#include "generated/zuvo/types/pallet_nfts/types/collection_metadata/collection_metadata.h"
#include "generated/zuvo/types/pallet_nfts/types/item_details/item_details.h"
#include "generated/zuvo/types/pallet_nfts/types/item_metadata/item_metadata.h"
#include "generated/zuvo/types/pallet_nfts/types/pending_swap/pending_swap.h"
#include "generated/zuvo/types/sp_core/crypto/account_id32/account_id32.h"
#include "generated/zuvo/types/tuples/tuple2.h"
#include "generated/zuvo/zuvo/storage.h"

#include <QCoroTask>

#include <optional>

namespace zuvo::generated::pallets::nfts {

/// The Nfts storage the wallet reads; every getter gives none when the entry is absent.
class Queries {
public:
    using AccountId32 = types::sp_core::crypto::account_id32::AccountId32;
    using CollectionDetails = types::pallet_nfts::types::collection_details::CollectionDetails;
    using CollectionMetadata = types::pallet_nfts::types::collection_metadata::CollectionMetadata;
    using ItemDetails = types::pallet_nfts::types::item_details::ItemDetails;
    using ItemMetadata = types::pallet_nfts::types::item_metadata::ItemMetadata;
    using PendingSwap = types::pallet_nfts::types::pending_swap::PendingSwap;
    /// The price and the optional whitelisted buyer.
    using ItemPrice = types::tuples::Tuple2<engine::U128, std::optional<AccountId32>>;
    using BlockHash = ::zuvo::generated::zuvo::BlockHash;
    using Hasher = ::zuvo::generated::zuvo::StorageHasher;
    template <class K, class V>
    using Map = ::zuvo::generated::zuvo::StorageMap<K, V>;
    template <class K1, class K2, class V>
    using DoubleMap = ::zuvo::generated::zuvo::StorageDoubleMap<K1, K2, V>;

    // Both names and the hasher must match the chain's own declaration, since all of them shape
    // the key. In Substrate's layout that is two 16-byte name hashes, a 16-byte blake2 hash and
    // the 4-byte number: 52 bytes.
    static constexpr Map<uint32_t, CollectionDetails> kCollection{"Nfts", "Collection", Hasher::blake2_128Concat};
    // Collection first, then item: both are uint32_t, so swapped arguments still compile, but (3,
    // 7) addresses another entry than (7, 3). Each number adds 16 + 4 bytes, so the key has 16 +
    // 16 + 20 + 20 = 72 bytes.
    static constexpr DoubleMap<uint32_t, uint32_t, ItemDetails> kItem{"Nfts", "Item", Hasher::blake2_128Concat,
                                                                      Hasher::blake2_128Concat};
    static constexpr Map<uint32_t, CollectionMetadata> kCollectionMetadataOf{"Nfts", "CollectionMetadataOf",
                                                                             Hasher::blake2_128Concat};
    static constexpr DoubleMap<uint32_t, uint32_t, ItemMetadata> kItemMetadataOf{
        "Nfts", "ItemMetadataOf", Hasher::blake2_128Concat, Hasher::blake2_128Concat};
    // The value is a SCALE tuple, so the price comes before the buyer in the bytes; an entry
    // without a buyer still holds a price.
    static constexpr DoubleMap<uint32_t, uint32_t, ItemPrice> kItemPriceOf{"Nfts", "ItemPriceOf",
                                                                           Hasher::blake2_128Concat,
                                                                           Hasher::blake2_128Concat};
    // Keyed by the item offered in the swap, not by the one desired.
    static constexpr DoubleMap<uint32_t, uint32_t, PendingSwap> kPendingSwapOf{
        "Nfts", "PendingSwapOf", Hasher::blake2_128Concat, Hasher::blake2_128Concat};

    // Takes the reader by value and moves it into the member, the only state the object has.
    explicit Queries(::zuvo::generated::zuvo::StateRpc state) : _state(std::move(state)) {}

    QCoro::Task<std::optional<CollectionDetails>> collection(uint32_t collection,
                                                             std::optional<BlockHash> at = std::nullopt) const;
    QCoro::Task<std::optional<ItemDetails>> item(uint32_t collection, uint32_t item,
                                                 std::optional<BlockHash> at = std::nullopt) const;
    QCoro::Task<std::optional<CollectionMetadata>> collectionMetadataOf(uint32_t collection,
                                                                        std::optional<BlockHash> at = std::nullopt) const;
    QCoro::Task<std::optional<ItemMetadata>> itemMetadataOf(uint32_t collection, uint32_t item,
                                                            std::optional<BlockHash> at = std::nullopt) const;
    // none says only that no price is stored; whether the item exists is a question for item().
    QCoro::Task<std::optional<ItemPrice>> itemPriceOf(uint32_t collection, uint32_t item,
                                                      std::optional<BlockHash> at = std::nullopt) const;
    QCoro::Task<std::optional<PendingSwap>> pendingSwapOf(uint32_t collection, uint32_t item,
                                                          std::optional<BlockHash> at = std::nullopt) const;

private:
    ::zuvo::generated::zuvo::StateRpc _state;
};

} // namespace zuvo::generated::pallets::nfts
