#include "app/wallet_program.h"

#include "app/first_frame_probe.h"
#include "app/single_wallet.h"
#include "app/wallet_parts.h"
#include "core/main/start_up.h"
#include "platform/memory/allocator.h"
#include "platform/ui/assets.h"
#include "platform/ui/first_frame.h"
#include "platform/ui/theme.h"

#include <QIcon>
#include <QTimer>

#include <chrono>
#include <optional>

namespace zuvo::app {

void nameTheProgram() {
    QApplication::setOrganizationName("ZUVO");
    QApplication::setApplicationName("ZUVO Wallet");
    QApplication::setApplicationDisplayName("ZUVO Wallet");
}

int runWalletProgram(QApplication& app) {
    nameTheProgram();
    platform::ui::applyTheme(app);
    WalletParts parts = walletParts();

    // One wallet process per store, made sure of before anything reads it.
    const std::optional<platform::store::StoreLock> storeLock = lockStoreForThisRun(parts.storeFile);
    if (!storeLock) return QApplication::exec();

    // 2-4. Key store, accounts, then the root; the node connection is made at its first lookup.
    core::WalletLauncher launcher(std::move(parts.services), std::move(parts.registerConnection));
    QObject::connect(&launcher, &core::WalletLauncher::exitRequested, &app, [](int code) { QApplication::exit(code); });
    if (firstFrameProbeRequested()) {
        // Before any other work that waits for the first frame.
        platform::ui::afterFirstFrame(nullptr, [&launcher] { reportFirstFrame(launcher.app() != nullptr); });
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
    return QApplication::exec();
}

} // namespace zuvo::app
