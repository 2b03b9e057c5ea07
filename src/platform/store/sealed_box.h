#pragma once

#include "platform/crypto/crypto.h"

#include <optional>

namespace zuvo::platform::store {

inline constexpr size_t kSealKeyLength = 32;

/// AES-256-GCM under a 32-byte key: a fresh random 12-byte nonce, the ciphertext, the 16-byte tag.
crypto::Bytes sealWithKey(crypto::ByteView key, crypto::ByteView plain);

/// The plain bytes of a sealed box, or none when it was not sealed under this key or is damaged.
std::optional<crypto::Bytes> openWithKey(crypto::ByteView key, crypto::ByteView sealed);

} // namespace zuvo::platform::store
