/*
 * Turns collection and item numbers into storage keys and hands back typed reads of the Nfts
 * entries. Each getter asks one of the header's descriptors for the key, then passes it with the
 * object's state reader and the block to readStorage. The getters are plain functions, not
 * coroutines: they return the very task that readStorage makes, so the caller awaits that one
 * directly.
 */
#include "generated/zuvo/pallets/nfts/queries.h"

namespace zuvo::generated::pallets::nfts {
using ::zuvo::generated::zuvo::readStorage;

QCoro::Task<std::optional<Queries::CollectionDetails>> Queries::collection(uint32_t collection,
                                                                           std::optional<BlockHash> at) const {
    return readStorage<CollectionDetails>(_state, kCollection.key(collection), at);
}

// The type given to readStorage is the one kItem declares as its value; change both together.
QCoro::Task<std::optional<Queries::ItemDetails>> Queries::item(uint32_t collection, uint32_t item,
                                                               std::optional<BlockHash> at) const {
    return readStorage<ItemDetails>(_state, kItem.key(collection, item), at);
}

QCoro::Task<std::optional<Queries::CollectionMetadata>> Queries::collectionMetadataOf(uint32_t collection,
                                                                                      std::optional<BlockHash> at) const {
    return readStorage<CollectionMetadata>(_state, kCollectionMetadataOf.key(collection), at);
}

QCoro::Task<std::optional<Queries::ItemMetadata>> Queries::itemMetadataOf(uint32_t collection, uint32_t item,
                                                                          std::optional<BlockHash> at) const {
    return readStorage<ItemMetadata>(_state, kItemMetadataOf.key(collection, item), at);
}

// The price lives in its own entry, so item(7, 3) and itemPriceOf(7, 3) are two reads under two
// keys.
QCoro::Task<std::optional<Queries::ItemPrice>> Queries::itemPriceOf(uint32_t collection, uint32_t item,
                                                                    std::optional<BlockHash> at) const {
    return readStorage<ItemPrice>(_state, kItemPriceOf.key(collection, item), at);
}

QCoro::Task<std::optional<Queries::PendingSwap>> Queries::pendingSwapOf(uint32_t collection, uint32_t item,
                                                                        std::optional<BlockHash> at) const {
    return readStorage<PendingSwap>(_state, kPendingSwapOf.key(collection, item), at);
}

} // namespace zuvo::generated::pallets::nfts
