#pragma once

#include "platform/store/secure_store.h"

#include <memory>

namespace zuvo::platform::store {

/// The wallet's one store: the file at defaultStoreFilePath(), sealed under the key that the
/// user's keyring keeps for "ZUVO Wallet". Nothing is read or written until the first operation.
std::unique_ptr<SecureStore> makeWalletStore();

} // namespace zuvo::platform::store
