#pragma once

#include "platform/scale/scale.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zuvo::platform::rpc {

/// The key hashers the wallet's storage entries use.
enum class StorageHasher {
    /// 16 bytes of Blake2b-128 of the key's encoding, then the encoding.
    blake2_128Concat,
    /// 8 bytes of xxHash64 (seed 0) of the key's encoding, then the encoding.
    twox64Concat,
};

/// The bytes a hasher puts in front of the key's encoding.
constexpr size_t hasherPrefixSize(StorageHasher hasher) {
    return hasher == StorageHasher::blake2_128Concat ? 16 : 8;
}

/// Builds one storage key: twox128(pallet) ‖ twox128(entry), then for each key its hasher's
/// output over the key's SCALE encoding followed by that encoding. The key's length is known
/// up front, so the key is written into one buffer of exactly its size.
class StorageKeyBuilder {
public:
    /// twox128(pallet) ‖ twox128(entry): the key of a plain value and the prefix of a map.
    static std::array<uint8_t, 32> prefix(std::string_view pallet, std::string_view entry);

    /// `keysSize` is the sum over the keys of hasherPrefixSize + the encoding's exact size.
    StorageKeyBuilder(std::string_view pallet, std::string_view entry, size_t keysSize = 0);

    /// Appends one key whose encoding `write(ByteOutput&)` writes exactly `encodedSize` bytes; a
    /// different count is a StateError (the key would be wrong).
    template <class Write>
    StorageKeyBuilder& key(StorageHasher hasher, size_t encodedSize, Write&& write) {
        const size_t hashAt = _out.size();
        static constexpr std::array<uint8_t, 16> zeros{};
        _out.writeBytes(std::span<const uint8_t>(zeros.data(), hasherPrefixSize(hasher)));
        const size_t encodedAt = _out.size();
        write(_out);
        _checkWritten(encodedSize, _out.size() - encodedAt);
        _patches.push_back({hasher, hashAt, encodedAt, encodedSize});
        return *this;
    }

    /// Appends one key from its ready encoding.
    StorageKeyBuilder& key(StorageHasher hasher, std::span<const uint8_t> encoded);

    /// The finished key.
    scale::Bytes take();

private:
    struct _Patch {
        StorageHasher hasher;
        size_t hashAt;
        size_t encodedAt;
        size_t encodedSize;
    };
    static void _checkWritten(size_t expected, size_t written);

    scale::ByteOutput _out;
    std::vector<_Patch> _patches;
};

} // namespace zuvo::platform::rpc
