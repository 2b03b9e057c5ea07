#pragma once

#include "core/main/zuvo_wallet_app.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

// moc cannot parse the coroutine headers; it does not need them.
#ifndef Q_MOC_RUN
#include "core/main/wallet_services.h"

#include <QCoroTask>
#endif

#include <memory>

namespace zuvo::core {

/// The first line of what a failed start-up shows, above the error's text.
inline constexpr const char* kStartUpFailed = "The wallet could not start.";

/// Tells a failure that ends the program before any screen works: the text on standard error,
/// then the wallet's own message dialog (plain text, deleted once closed), opened and given back
/// so that the caller ends the program when it is closed.
QDialog* showStartUpFailure(const QString& text);

/// Start-up after the toolkit: the key store is made and initialised, then the account manager
/// is made and loaded, then the root is built around them. Nothing is caught: a failing store or
/// a malformed account list ends start-up here, before any screen exists and before any write.
QCoro::Task<std::unique_ptr<ZuvoWalletApp>> startWallet(WalletServices services, ConnectionRegistration registerConnection);

/// Runs start-up for the program. On success the root window is shown; on failure a message
/// (in the wallet's own dialog) shows the error text, the same text goes to standard error, and
/// once the message is closed exitRequested(1) asks the program to end.
class WalletLauncher : public QObject {
    Q_OBJECT
public:
    WalletLauncher(WalletServices services, ConnectionRegistration registerConnection, QObject* parent = nullptr);
    ~WalletLauncher() override;

    void start();

    /// The root once start-up succeeded.
    ZuvoWalletApp* app() const { return _app.get(); }
    /// The message of a failed start-up while it is open.
    QDialog* failureBox() const { return _failureBox.data(); }

signals:
    void started();
    void exitRequested(int code);

private:
    QCoro::Task<> _run();

    std::unique_ptr<WalletServices> _services;
    ConnectionRegistration _registerConnection;
    std::unique_ptr<ZuvoWalletApp> _app;
    QPointer<QDialog> _failureBox;
};

} // namespace zuvo::core
