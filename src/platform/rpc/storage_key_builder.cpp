/*
 * Writes a storage key in two passes. Each key() call leaves a zeroed gap for the hash, writes the
 * encoding after it and records both offsets; take() then hashes each encoding in the finished
 * buffer and fills its gap. Keys appear in the order of the key() calls, which must follow the
 * order the storage entry declares.
 */
#include "platform/rpc/storage_key_builder.h"

#include "platform/crypto/crypto.h"
#include "platform/errors/errors.h"

#include <algorithm>

namespace zuvo::platform::rpc {

std::array<uint8_t, 32> StorageKeyBuilder::prefix(std::string_view pallet, std::string_view entry) {
    std::array<uint8_t, 32> out{};
    const auto palletHash = crypto::twox128(crypto::bytesOf(pallet));
    const auto entryHash = crypto::twox128(crypto::bytesOf(entry));
    std::copy(palletHash.begin(), palletHash.end(), out.begin());
    // Each twox128 hash is 16 bytes, so the second one starts at 16 and fills the array.
    std::copy(entryHash.begin(), entryHash.end(), out.begin() + 16);
    return out;
}

StorageKeyBuilder::StorageKeyBuilder(std::string_view pallet, std::string_view entry, size_t keysSize)
    : _out(32 + keysSize) {
    _out.writeBytes(prefix(pallet, entry));
}

StorageKeyBuilder& StorageKeyBuilder::key(StorageHasher hasher, std::span<const uint8_t> encoded) {
    return key(hasher, encoded.size(), [&](scale::ByteOutput& out) { out.writeBytes(encoded); });
}

void StorageKeyBuilder::_checkWritten(size_t expected, size_t written) {
    if (expected != written) {
        throw errors::StateError("Storage key encoding wrote " + std::to_string(written) + " bytes, expected " +
                                 std::to_string(expected));
    }
}

scale::Bytes StorageKeyBuilder::take() {
    // The offsets count from the start of the buffer and stay valid after it is taken. A 32-byte
    // encoding under blake2_128Concat, added first, has hashAt 32 and encodedAt 48, and the key
    // ends at 80.
    scale::Bytes bytes = _out.take();
    for (const auto& patch : _patches) {
        const crypto::ByteView encoded(bytes.data() + patch.encodedAt, patch.encodedSize);
        if (patch.hasher == StorageHasher::blake2_128Concat) {
            const auto hash = crypto::blake2b128(encoded);
            std::copy(hash.begin(), hash.end(), bytes.begin() + static_cast<ptrdiff_t>(patch.hashAt));
        } else {
            const auto hash = crypto::twox64(encoded);
            std::copy(hash.begin(), hash.end(), bytes.begin() + static_cast<ptrdiff_t>(patch.hashAt));
        }
    }
    _patches.clear();
    return bytes;
}

} // namespace zuvo::platform::rpc
