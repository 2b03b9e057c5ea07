/*
 * Assembles the wallet's parts: the store is built for the chosen path, the services borrow it,
 * and the home screen and node connection are left as factories for later.
 */
#include "app/wallet_parts.h"

#include "chain/zuvo_wallet_provider.h"
#include "platform/auth/device_authenticator.h"
#include "platform/settings/settings.h"
#include "platform/store/store_location.h"
#include "platform/store/wallet_store.h"
#include "platform/ui/app_scope.h"
#include "screens/wallet_home_screen.h"

namespace zuvo::app {

WalletParts walletParts() {
    WalletParts parts;
    parts.storeFile = platform::store::defaultStoreFilePath();
    parts.store = platform::store::makeWalletStore(parts.storeFile);

    const platform::settings::Settings settings = platform::settings::builtIn();
    // A borrowed pointer: parts.store stays the owner and must outlive the services. Moving the
    // owner keeps the address valid.
    parts.services.store = parts.store.get();
    parts.services.authenticators = platform::auth::makePlatformAuthenticator;
    parts.services.makeHome = [] { return new screens::WalletHomeScreen; };
    parts.services.settings = settings;
    // Settings are captured by value because this runs after the local variable is gone.
    parts.registerConnection = [settings](platform::ui::AppScope& scope) {
        scope.provideLazy<chain::ZuvoWalletProvider>([settings] { return std::make_unique<chain::ZuvoWalletProvider>(settings); });
    };
    return parts;
}

} // namespace zuvo::app
