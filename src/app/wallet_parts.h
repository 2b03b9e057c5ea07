#pragma once

#include "core/main/wallet_services.h"
#include "core/main/zuvo_wallet_app.h"
#include "platform/store/secure_store.h"

#include <filesystem>
#include <memory>

namespace zuvo::app {

/// What the wallet program runs with, all chosen by walletParts().
struct WalletParts {
    /// The store file in the user's data folder, placed by the program's names.
    std::filesystem::path storeFile;
    /// The wallet's own store of that file, sealed under the key the user's keyring keeps.
    std::unique_ptr<platform::store::SecureStore> store;
    /// The built-in settings (the system clock with them), the platform's authenticator, the
    /// home screen and `store`.
    core::WalletServices services;
    /// The node connection on the same settings, made at its first lookup.
    core::ConnectionRegistration registerConnection;
};

/// The wallet program's parts. Nothing of the store is read or made here: the caller takes the
/// store's lock before its first operation. The store's place follows the names the
/// application has (nameTheProgram).
WalletParts walletParts();

} // namespace zuvo::app
