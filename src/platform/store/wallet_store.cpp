#include "platform/store/wallet_store.h"

#include "platform/store/keyring_protector.h"
#include "platform/store/secure_store_file.h"
#include "platform/store/store_location.h"

namespace zuvo::platform::store {

std::unique_ptr<SecureStore> makeWalletStore() {
    return std::make_unique<SecureStoreFile>(defaultStoreFilePath(), std::make_shared<KeyringProtector>());
}

} // namespace zuvo::platform::store
