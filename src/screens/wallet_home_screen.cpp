#include "screens/wallet_home_screen.h"

#include "chain/zuvo_wallet_provider.h"
#include "core/main/account_manager.h"
#include "core/account_qr_dialog/account_qr_dialog.h"
#include "core/main/accounts_screen.h"
#include "platform/ui/assets.h"
#include "platform/ui/navigator.h"
#include "platform/ui/scaffold.h"
#include "platform/ui/theme.h"
#include "platform/ui/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zuvo::screens {
namespace ui = platform::ui;
using core::AccountManager;

void WalletHomeScreen::build() {
    watch<AccountManager>();
    // The node connection is made at this first lookup; the node work itself comes with Home.
    watch<chain::ZuvoWalletProvider>();

    auto* body = new ui::ScrollColumn(this);
    _card = new ui::Card(body->content());
    _card->setObjectName("homeAccountCard");
    _cardLayout = new QVBoxLayout(_card);
    _cardLayout->setContentsMargins(16, 12, 16, 12);
    body->column()->addWidget(_card);
    body->column()->addStretch(1);

    auto* bar = new ui::AppBar("ZUVO Wallet");
    auto* accounts = new ui::TextButton(ui::IconKind::people, "Accounts");
    connect(accounts, &QPushButton::clicked, this, [this] { navigator().push(new core::AccountsScreen); });
    bar->addAction(accounts);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ui::ZuvoScaffold(bar, body));
    render();
    afterFirstFrame([this] { _start(); });
}

void WalletHomeScreen::render() {
    // The card's content is made again from the active account; the old one goes later.
    if (_content) {
        _content->hide();
        _content->deleteLater();
    }
    _content = new QWidget(_card);
    _cardLayout->addWidget(_content);
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    const auto active = lookup<AccountManager>().activeAccount();
    if (!active) {
        column->addWidget(new QLabel("No account yet.", _content));
        return;
    }
    const QString name = QString::fromStdString(active->name);
    const QString address = QString::fromStdString(active->address);
    auto* header = new QHBoxLayout;
    header->addWidget(new ui::ImageLabel(ui::kIconAsset, 32, 32, _content));
    header->addSpacing(12);
    auto* title = new QLabel(name, _content);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.2);
    font.setBold(true);
    title->setFont(font);
    header->addWidget(title, 1);
    header->addWidget(new core::AccountQrButton(name, address, 18, _content));
    column->addLayout(header);
    column->addWidget(ui::selectableLabel(address, _content));
}

void WalletHomeScreen::_start() {
    // A new account's phrase waits for its one showing: open the Accounts screen once for it.
    auto& accounts = lookup<AccountManager>();
    const auto active = accounts.activeAccount();
    if (_revealPushed || !active || !accounts.getPendingRevealMnemonic(active->id)) return;
    _revealPushed = true;
    navigator().push(new core::AccountsScreen);
}

} // namespace zuvo::screens
