#pragma once

#include "platform/ui/screen.h"

// moc cannot parse the coroutine headers; it does not need them.
#ifndef Q_MOC_RUN
#include "core/main/amounts.h"
#include "core/main/wallet_account.h"

#include <QCoroTask>
#endif

#include <QPointer>

#include <optional>
#include <string>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace zuvo::platform::ui {
class Spinner;
}

namespace zuvo::screens {

/// The home page: the node connection's state, the active account's card with its free balance,
/// and the ways to Accounts, Send, Staking and the operations screen. After its first frame it
/// connects the node and reads the balance; it reads it again for every newly active account, and
/// polls it after a transfer or a staking action.
class WalletHomeScreen : public platform::ui::Screen {
    Q_OBJECT
public:
    WalletHomeScreen() = default;

protected:
    void build() override;
    void render() override;

private:
    /// Connect, log the chain's name, read the balance, offer a new account's phrase once.
    QCoro::Task<> _initFlow();
    /// Reads the active account's free balance; `showErrors` false makes it silent.
    QCoro::Task<> _refreshBalance(bool showErrors = true);
    /// After a transfer: up to 10 reads, one poll interval apart, until the balance differs.
    QCoro::Task<> _refreshBalanceUntilChanged(std::optional<core::Amount> previous);
    QCoro::Task<> _openSend();
    QCoro::Task<> _openStaking();
    /// Pushes `screen`; when it answers true, polls the balance and then says `processed`.
    QCoro::Task<> _openForBalancePoll(platform::ui::Screen* screen, QString processed);
    /// Pushes the operations screen for the active account once the connection stands.
    QCoro::Task<> _openNelkOperations();
    /// The operations screen's authentication: the phrase of `accountId` for `reason`, none when
    /// Home is gone, that account is no longer active, or the user declines.
    static QCoro::Task<std::optional<std::string>> _authenticateForOperations(QPointer<WalletHomeScreen> home,
                                                                             std::string accountId,
                                                                             std::string reason);

    void _renderConnection();
    void _renderAccountCard();

    std::optional<core::Amount> _free;
    std::optional<std::string> _balanceAccountId;
    /// The account whose balance read is in flight; none while no read runs.
    std::optional<std::string> _loadingAccountId;
    /// The operations action runs (connecting, or its screen is open): another press is ignored.
    bool _openingOperations = false;

    QToolButton* _refreshButton = nullptr;
    QLabel* _connectionIcon = nullptr;
    QLabel* _connectionText = nullptr;
    QWidget* _card = nullptr;
    QVBoxLayout* _cardColumn = nullptr;
    QWidget* _cardContent = nullptr;
    /// The account the card's upper part shows, so that it is made again only when that changes.
    std::optional<core::WalletAccount> _cardAccount;
    QLabel* _balance = nullptr;
    platform::ui::Spinner* _spinner = nullptr;
};

} // namespace zuvo::screens
