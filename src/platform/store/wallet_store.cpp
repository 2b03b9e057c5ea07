/*
 * Builds a SecureStoreFile on the given path with a KeyringProtector of its own; the caller owns
 * the result.
 */
#include "platform/store/wallet_store.h"

#include "platform/store/keyring_protector.h"
#include "platform/store/secure_store_file.h"

namespace zuvo::platform::store {

std::unique_ptr<SecureStore> makeWalletStore(const std::filesystem::path& file) {
    return std::make_unique<SecureStoreFile>(file, std::make_shared<KeyringProtector>());
}

} // namespace zuvo::platform::store
