#pragma once

#include "generated/zuvo/zuvo/queries.h"
#include "generated/zuvo/zuvo/storage.h"
#include "platform/hex/hex.h"
#include "support/node/test_node.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace zuvo::testing {

/// Writes typed entries into one state of the test node (usually its finalized state, so that
/// reads at the best block do not see them), keyed and encoded by the generated descriptors.
class StatePlanter {
public:
    explicit StatePlanter(TestNode::StorageMap& state) : _state(state) {}

    template <class V>
    void put(const generated::zuvo::StorageValue<V>& entry, const V& value) {
        raw(entry.key(), generated::engine::Codec<V>{}.encode(value));
    }
    template <class K, class V>
    void put(const generated::zuvo::StorageMap<K, V>& entry, const K& key, const V& value) {
        raw(entry.key(key), generated::engine::Codec<V>{}.encode(value));
    }
    template <class K1, class K2, class V>
    void put(const generated::zuvo::StorageDoubleMap<K1, K2, V>& entry, const K1& key1, const K2& key2, const V& value) {
        raw(entry.key(key1, key2), generated::engine::Codec<V>{}.encode(value));
    }
    void raw(const platform::scale::Bytes& key, const platform::scale::Bytes& value) {
        _state[platform::hex::encode(key)] = platform::hex::encode(value);
    }

private:
    TestNode::StorageMap& _state;
};

/// One validator's reward page with every entry the pallet's rule reads. The defaults make an
/// eligible page (era 5 of active era 7, first eligible era 3); an absent optional leaves its
/// entry out.
struct RewardPageEntries {
    uint32_t era = 5;
    uint32_t page = 0;
    std::array<uint8_t, 32> validator{};
    std::optional<bool> active = true;
    std::optional<bool> allocationPaused = false;
    std::optional<uint32_t> firstEligibleEra = 3;
    std::optional<uint32_t> activeEra = 7;
    std::optional<uint32_t> points = 40;
    std::optional<uint64_t> budgetTotal = 1'000'000;
    std::optional<uint64_t> eraLiability = 250'000;
    /// Staking.ErasStakersOverview: total, own, page count.
    struct Overview {
        uint64_t total = 0;
        uint64_t own = 0;
        uint32_t pageCount = 0;
    };
    std::optional<Overview> overview = Overview{5'000, 1'000, 2};
    /// Staking.ErasStakersClipped: its total.
    std::optional<uint64_t> clippedTotal;
    bool claimed = false;
    bool expired = false;

    void plantInto(TestNode::StorageMap& state) const;
};

/// An NFT collection (no item) or item, with its owner and, when given, its metadata reference.
struct NftEntries {
    uint32_t collection = 0;
    std::optional<uint32_t> item;
    std::array<uint8_t, 32> owner{};
    std::optional<std::string> reference;

    void plantInto(TestNode::StorageMap& state) const;
};

} // namespace zuvo::testing
