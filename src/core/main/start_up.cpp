#include "core/main/start_up.h"

#include "core/main/account_manager.h"
#include "core/main/key_store.h"
#include "platform/async/detach.h"
#include "platform/errors/errors.h"
#include "platform/ui/dialogs.h"

#include <cstdio>

namespace zuvo::core {

QDialog* showStartUpFailure(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    std::fflush(stderr);
    QDialog* box = platform::ui::messageDialog(nullptr, "ZUVO Wallet", text, 360);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}

QCoro::Task<std::unique_ptr<ZuvoWalletApp>> startWallet(WalletServices services, ConnectionRegistration registerConnection) {
    // 2. The key store: reads "pin_salt" and "pin_verifier"; starts locked.
    auto keyStore = std::make_unique<KeyStore>(*services.store);
    co_await keyStore->init();
    // 3. The account manager: reads "accounts_list" and "active_account_id".
    auto accounts = std::make_unique<AccountManager>(*services.store, *services.settings.clock);
    co_await accounts->loadAccounts();
    // 4. The root with its app-wide objects.
    co_return std::make_unique<ZuvoWalletApp>(std::move(keyStore), std::move(accounts), registerConnection,
                                              std::move(services));
}

WalletLauncher::WalletLauncher(WalletServices services, ConnectionRegistration registerConnection, QObject* parent)
    : QObject(parent), _services(std::make_unique<WalletServices>(std::move(services))),
      _registerConnection(std::move(registerConnection)) {}

WalletLauncher::~WalletLauncher() {
    delete _failureBox.data();
}

void WalletLauncher::start() {
    platform::async::startDetached(_run(), "Start-up");
}

QCoro::Task<> WalletLauncher::_run() {
    const QPointer<WalletLauncher> self(this);
    std::string failure;
    try {
        auto app = co_await startWallet(*_services, _registerConnection);
        if (!self) co_return;
        _app = std::move(app);
        _app->resize(ZuvoWalletApp::kDefaultSize);
        _app->show();
        emit started();
        co_return;
    } catch (const std::exception& e) {
        failure = platform::errors::errorText(e);
    }
    if (!self) co_return;
    // No screen works on partial state: the error is reported, on standard error as in the
    // message, and the program ends. Plain text: the error may quote what a store or node held.
    QDialog* box = showStartUpFailure(QString(kStartUpFailed) + "\n\n" + QString::fromStdString(failure));
    _failureBox = box;
    connect(box, &QDialog::finished, this, [this] { emit exitRequested(1); });
}

} // namespace zuvo::core
