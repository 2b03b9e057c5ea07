#pragma once

#include "platform/ui/screen.h"

// moc cannot parse the coroutine headers; it does not need them.
#ifndef Q_MOC_RUN
#include <QCoroTask>
#endif

#include <map>
#include <optional>
#include <string>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace zuvo::platform::ui {
class ScrollColumn;
} // namespace zuvo::platform::ui

namespace zuvo::core {

class AccountManager;
struct WalletAccount;

/// The accounts on this device: select, copy and show addresses, reveal a phrase once after
/// authentication, delete; "Add Account" opens the add-account screen.
class AccountsScreen : public platform::ui::Screen {
    Q_OBJECT
public:
    AccountsScreen() = default;

protected:
    void build() override;
    void render() override;
    /// Leaving the screen forgets every phrase waiting to be shown.
    void onGone() override;

private:
    /// Which control of which card has the keyboard focus: the account, and the control's name
    /// (empty for the card itself).
    struct _CardFocus {
        std::string accountId;
        QString control;
    };

    QWidget* _card(const WalletAccount& account, bool active);
    /// The cards on the page, in list order (not those of an earlier draw, hidden until deleted).
    std::vector<QWidget*> _shownCards() const;
    std::optional<_CardFocus> _cardFocus() const;
    /// Puts the focus on the redrawn cards where it was (see render).
    void _restoreCardFocus(const _CardFocus& focus, const std::vector<std::string>& shownBefore,
                           const std::map<std::string, QWidget*>& cards);
    /// Makes the account active; a failure shows its text in the snack bar and gives false.
    QCoro::Task<bool> _select(std::string id);
    QCoro::Task<> _selectAndGoBack(std::string id);
    QCoro::Task<> _showMnemonic(std::string id, QString name);
    QCoro::Task<> _confirmDelete(std::string id, QString name);
    void _copySeedPhrase(const std::string& id, const QString& name, const QString& phrase);

    AccountManager* _accounts = nullptr;
    platform::ui::ScrollColumn* _body = nullptr;
    QPushButton* _addButton = nullptr;
    QWidget* _list = nullptr;
    QVBoxLayout* _listLayout = nullptr;
};

} // namespace zuvo::core
