#pragma once

#include "generated/zuvo/engine/codec.h"
#include "generated/zuvo/zuvo/state_rpc.h"
#include "platform/rpc/storage_key_builder.h"

#include <QCoroTask>

#include <optional>
#include <string_view>

/// Storage descriptors: constants naming one storage entry (pallet, entry, each key's codec and
/// hasher, the value's codec), and the typed read of an entry through the state view.
namespace zuvo::generated::zuvo {

using StorageHasher = ::zuvo::platform::rpc::StorageHasher;

namespace detail {

template <class Key>
void appendKey(::zuvo::platform::rpc::StorageKeyBuilder& builder, StorageHasher hasher, const Key& key) {
    constexpr engine::Codec<Key> codec{};
    builder.key(hasher, codec.sizeHint(key), [&](scale::ByteOutput& out) { codec.encodeTo(key, out); });
}

template <class Key>
size_t hashedKeySize(StorageHasher hasher, const Key& key) {
    return ::zuvo::platform::rpc::hasherPrefixSize(hasher) + engine::Codec<Key>{}.sizeHint(key);
}

} // namespace detail

/// A plain value: the key is the entry's 32-byte prefix alone.
template <class Value>
struct StorageValue {
    using ValueType = Value;
    std::string_view pallet;
    std::string_view entry;

    scale::Bytes key() const { return ::zuvo::platform::rpc::StorageKeyBuilder(pallet, entry).take(); }
};

/// A map under one key.
template <class Key, class Value>
struct StorageMap {
    using KeyType = Key;
    using ValueType = Value;
    std::string_view pallet;
    std::string_view entry;
    StorageHasher hasher;

    scale::Bytes prefix() const { return ::zuvo::platform::rpc::StorageKeyBuilder(pallet, entry).take(); }
    scale::Bytes key(const Key& key) const {
        ::zuvo::platform::rpc::StorageKeyBuilder builder(pallet, entry, detail::hashedKeySize(hasher, key));
        detail::appendKey(builder, hasher, key);
        return builder.take();
    }
};

/// A map under two keys.
template <class Key1, class Key2, class Value>
struct StorageDoubleMap {
    using Key1Type = Key1;
    using Key2Type = Key2;
    using ValueType = Value;
    std::string_view pallet;
    std::string_view entry;
    StorageHasher hasher1;
    StorageHasher hasher2;

    /// The entry's prefix followed by the hashed first key: every key below it shares `key1`.
    scale::Bytes prefix(const Key1& key1) const {
        ::zuvo::platform::rpc::StorageKeyBuilder builder(pallet, entry, detail::hashedKeySize(hasher1, key1));
        detail::appendKey(builder, hasher1, key1);
        return builder.take();
    }
    scale::Bytes key(const Key1& key1, const Key2& key2) const {
        ::zuvo::platform::rpc::StorageKeyBuilder builder(
            pallet, entry, detail::hashedKeySize(hasher1, key1) + detail::hashedKeySize(hasher2, key2));
        detail::appendKey(builder, hasher1, key1);
        detail::appendKey(builder, hasher2, key2);
        return builder.take();
    }
};

/// Reads one entry: none when the node holds no value; otherwise the value decoded from the
/// first byte (bytes after it are left unread). An error reply or undecodable bytes fail.
template <class Value>
QCoro::Task<std::optional<Value>> readStorage(StateRpc state, scale::Bytes key, std::optional<BlockHash> at) {
    const std::optional<scale::Bytes> bytes = co_await state.getStorage(std::move(key), at);
    if (!bytes) co_return std::nullopt;
    co_return engine::Codec<Value>{}.decode(*bytes);
}

/// As readStorage, with the entry's value when it is absent.
template <class Value>
QCoro::Task<Value> readStorageOr(StateRpc state, scale::Bytes key, std::optional<BlockHash> at, Value absent) {
    std::optional<Value> value = co_await readStorage<Value>(std::move(state), std::move(key), at);
    co_return value ? std::move(*value) : std::move(absent);
}

} // namespace zuvo::generated::zuvo
