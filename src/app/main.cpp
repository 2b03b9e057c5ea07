// The wallet program: the toolkit, then start-up with the built-in settings.
#include "app/first_frame_probe.h"
#include "app/single_wallet.h"
#include "chain/zuvo_wallet_provider.h"
#include "core/main/start_up.h"
#include "core/main/wallet_services.h"
#include "platform/auth/device_authenticator.h"
#include "platform/memory/allocator.h"
#include "platform/settings/settings.h"
#include "platform/store/store_location.h"
#include "platform/store/wallet_store.h"
#include "platform/ui/app_scope.h"
#include "platform/ui/assets.h"
#include "platform/ui/first_frame.h"
#include "platform/ui/theme.h"
#include "screens/wallet_home_screen.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>

int main(int argc, char** argv) {
    using namespace zuvo;

    // 1. The toolkit.
    QApplication app(argc, argv);
    QApplication::setOrganizationName("ZUVO");
    QApplication::setApplicationName("ZUVO Wallet");
    QApplication::setApplicationDisplayName("ZUVO Wallet");
    platform::ui::applyTheme(app);

    // One wallet process per store, made sure of before anything reads it.
    const std::filesystem::path storeFile = platform::store::defaultStoreFilePath();
    const std::optional<platform::store::StoreLock> storeLock = app::lockStoreForThisRun(storeFile);
    if (!storeLock) return QApplication::exec();

    const platform::settings::Settings settings = platform::settings::builtIn();
    const std::unique_ptr<platform::store::SecureStore> store = platform::store::makeWalletStore(storeFile);

    core::WalletServices services;
    services.store = store.get();
    services.authenticators = platform::auth::makePlatformAuthenticator;
    services.makeHome = [] { return new screens::WalletHomeScreen; };
    services.settings = settings;

    // 2-4. Key store, accounts, then the root; the node connection is made at its first lookup.
    core::WalletLauncher launcher(std::move(services), [settings](platform::ui::AppScope& scope) {
        scope.provideLazy<chain::ZuvoWalletProvider>([settings] { return std::make_unique<chain::ZuvoWalletProvider>(settings); });
    });
    QObject::connect(&launcher, &core::WalletLauncher::exitRequested, &app, [](int code) { QApplication::exit(code); });
    if (app::firstFrameProbeRequested()) {
        // Before any other work that waits for the first frame.
        platform::ui::afterFirstFrame(nullptr, [&launcher] { app::reportFirstFrame(launcher.app() != nullptr); });
    }
    // The program's icon once the first window has shown its first frame: reading the picture
    // and handing it to the window system in every size would otherwise come before that frame.
    // Then the allocator keeps large buffers for the node's replies; start-up's own (the splash
    // picture) have gone back to the system by then.
    platform::ui::afterFirstFrame(
        nullptr,
        [] {
            QApplication::setWindowIcon(QIcon(platform::ui::assetPath(platform::ui::kIconAsset)));
            platform::memory::keepLargeBuffersInHeap();
        },
        std::chrono::seconds(1));
    QTimer::singleShot(0, &launcher, [&launcher] { launcher.start(); });
    const int code = QApplication::exec();
    return code;
}
