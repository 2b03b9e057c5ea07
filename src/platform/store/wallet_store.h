#pragma once

#include "platform/store/secure_store.h"

#include <filesystem>
#include <memory>

namespace zuvo::platform::store {

/// The wallet's one store: the file `file` (defaultStoreFilePath() for the wallet), sealed under
/// the key that the user's keyring keeps for "ZUVO Wallet". Nothing is read or written until
/// the first operation; the caller takes the file's StoreLock first.
std::unique_ptr<SecureStore> makeWalletStore(const std::filesystem::path& file);

} // namespace zuvo::platform::store
