/*
 * Runs the wallet's home view: the widgets are built once, repainted from the account manager and
 * the node connection, and fed by coroutines. build() ends with a first render() and schedules
 * _initFlow(), which connects and reads the balance. _refreshBalance() is the shared read: it
 * writes _free and _loadingAccountId, and render() turns them into the balance line and the
 * spinner. Send and Staking hand back a boolean that starts a poll of that same read. Coroutines
 * that touch the screen after a wait test a shown guard first, because the screen may go while
 * they are suspended.
 */
#include "screens/wallet_home_screen.h"

#include "chain/zuvo_wallet_provider.h"
#include "core/account_qr_dialog/account_qr_dialog.h"
#include "core/main/account_manager.h"
#include "core/main/accounts_screen.h"
#include "core/main/sensitive_auth.h"
#include "core/main/wallet_services.h"
#include "platform/async/detach.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/keys/ss58.h"
#include "platform/ui/assets.h"
#include "platform/ui/focus.h"
#include "platform/ui/icons.h"
#include "platform/ui/navigator.h"
#include "platform/ui/scaffold.h"
#include "platform/ui/widgets.h"
#include "screens/nelk/nelk_operations_screen.h"
#include "screens/send/send_screen.h"
#include "screens/staking/staking_screen.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace zuvo::screens {
namespace ui = platform::ui;
using chain::WalletConnectionState;
using chain::ZuvoWalletProvider;
using core::AccountManager;
using platform::async::startDetached;
using platform::errors::errorText;

namespace {

void _debug(const QString& line) {
    qDebug().noquote() << line;
}

/// One line of text, cut with an ellipsis when it does not fit; `text()` keeps the whole line.
class _ElidedLabel final : public QLabel {
public:
    // Plain text keeps the inherited size hints in step with paintEvent(), which draws the
    // characters as they are and would show markup literally.
    explicit _ElidedLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }
    // A zero minimum width lets the layout squeeze the label below its text width; with QLabel's
    // own hint a long balance would hold the card wide and never be cut. The height stays
    // QLabel's.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    // Replaces QLabel's painting and cuts the text anew for the width at hand, so widening the
    // window brings hidden characters back. The stored text is not touched.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
        painter.drawText(contentsRect(), int(alignment()), shown);
    }
};

struct _RowLook {
    QColor color;
    QString text;
};

// Maps the connection state to a colour and a sentence. The error case leaves the switch for the
// last return, so a value outside the four names would also read as an error. Without a stored
// error the row says "Connection error: null".
_RowLook _lookOf(const ZuvoWalletProvider& connection) {
    switch (connection.state()) {
    case WalletConnectionState::disconnected:
        return {QColor(0x9e, 0x9e, 0x9e), "Disconnected."};
    case WalletConnectionState::connecting:
        return {QColor(0xfb, 0x8c, 0x00), "Connecting..."};
    case WalletConnectionState::connected:
        return {QColor(0x43, 0xa0, 0x47), "Connected to ZUVO node."};
    case WalletConnectionState::error:
        break;
    }
    return {QColor(0xe5, 0x39, 0x35),
            "Connection error: " + QString::fromStdString(connection.lastError().value_or("null"))};
}

/// The text form of a reply's result as the start-up line prints it.
QString _textForm(const platform::rpc::RpcReply& reply) {
    // An error reply and a null result both print as null. A string result prints bare, without
    // JSON quotes; anything else prints as compact JSON, for example {"a":1}.
    if (reply.hasError() || reply.result.isNull()) return "null";
    if (reply.result.isString()) return QString::fromStdString(reply.result.asString());
    return QString::fromStdString(platform::json::toCompact(reply.result));
}

} // namespace

// The widgets must all exist before render() runs at the end, since render() uses them without
// null checks. The click handlers start coroutines detached, so a press returns at once and the
// label passed along names the task.
void WalletHomeScreen::build() {
    watch<AccountManager>();
    // The node connection is made at this first lookup.
    watch<ZuvoWalletProvider>();

    auto* bar = new ui::AppBar("ZUVO Wallet");
    auto* accounts = new ui::IconButton(ui::IconKind::people, "Accounts");
    auto* send = new ui::IconButton(ui::IconKind::send, "Send Funds");
    auto* staking = new ui::IconButton(ui::IconKind::chart, "Staking");
    auto* operations = new ui::IconButton(ui::IconKind::collection, "NELK NFTs and SecurityBudget rewards");
    _refreshButton = new ui::IconButton(ui::IconKind::refresh, "Refresh balance");
    bar->addAction(accounts);
    bar->addAction(send);
    bar->addAction(staking);
    bar->addAction(operations);
    bar->addAction(_refreshButton);
    connect(accounts, &QAbstractButton::clicked, this, [this] { navigator().push(new core::AccountsScreen); });
    connect(send, &QAbstractButton::clicked, this, [this] { startDetached(_openSend(), "Send Funds"); });
    connect(staking, &QAbstractButton::clicked, this, [this] { startDetached(_openStaking(), "Staking"); });
    connect(operations, &QAbstractButton::clicked, this,
            [this] { startDetached(_openNelkOperations(), "NELK NFTs and SecurityBudget rewards"); });
    connect(_refreshButton, &QAbstractButton::clicked, this,
            [this] { startDetached(_refreshBalance(true), "Refresh balance"); });

    auto* body = new ui::ScrollColumn(this);
    QWidget* content = body->content();

    // The connection row: a link icon and a bold text in the state's colour, on a surface of
    // its own so that it reads over the background picture.
    auto* rowSurface = new ui::Card(content);
    auto* row = new QHBoxLayout(rowSurface);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(8);
    _connectionIcon = new QLabel(rowSurface);
    _connectionText = ui::boldLabel(QString(), rowSurface);
    _connectionText->setObjectName("connectionState");
    _connectionText->setWordWrap(true);
    row->addWidget(_connectionIcon, 0, Qt::AlignTop);
    row->addWidget(_connectionText, 1);
    body->column()->addWidget(rowSurface);
    body->column()->addSpacing(12);

    // The account card: the icon beside the name, the address and the balance.
    _card = new ui::Card(content);
    _card->setObjectName("homeAccountCard");
    auto* cardRow = new QHBoxLayout(_card);
    cardRow->setContentsMargins(16, 14, 16, 14);
    cardRow->setSpacing(14);
    cardRow->addWidget(new ui::ImageLabel(ui::kIconAsset, 40, 40, _card), 0, Qt::AlignTop);
    _cardColumn = new QVBoxLayout;
    _cardColumn->setSpacing(6);
    cardRow->addLayout(_cardColumn, 1);
    // The balance row lives outside the part of the card that is remade for another account, so
    // _balance and _spinner stay valid for the screen's life.
    auto* balanceRow = new QHBoxLayout;
    balanceRow->setSpacing(8);
    _balance = new _ElidedLabel(_card);
    _balance->setObjectName("balance");
    _spinner = new ui::Spinner(QColor(), 16, _card);
    balanceRow->addWidget(_balance, 1);
    balanceRow->addWidget(_spinner);
    _cardColumn->addLayout(balanceRow);
    body->column()->addWidget(_card);
    body->column()->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ui::ZuvoScaffold(bar, body));
    render();
    afterFirstFrame([this] { startDetached(_initFlow(), "Home start"); });
}

void WalletHomeScreen::render() {
    // 1. A newly active account: its balance is read afresh, the old one is not shown meanwhile.
    const auto& active = lookup<AccountManager>().activeAccount();
    const std::optional<std::string> activeId = active ? std::optional<std::string>(active->id) : std::nullopt;
    if (activeId != _balanceAccountId) {
        // Stored before the deferred step, not inside it: that step calls render() again, which
        // must find equal ids or it would schedule another reset and read without end. The id is
        // set even when there is no account, so going from an account to none also drops the old
        // balance.
        _balanceAccountId = activeId;
        afterFirstFrame([this] {
            _free.reset();
            render();
            startDetached(_refreshBalance(true), "Balance refresh");
        });
    }
    _renderConnection();
    _renderAccountCard();
    // Disables the button only. The start flow, an account change and the poll call
    // _refreshBalance() directly and are not held back by it.
    ui::setEnabledKeepingFocus(_refreshButton, !_loadingAccountId.has_value());
}

void WalletHomeScreen::_renderConnection() {
    const _RowLook look = _lookOf(lookup<ZuvoWalletProvider>());
    _connectionIcon->setPixmap(ui::icon(ui::IconKind::link, look.color).pixmap(20, 20));
    _connectionText->setText(look.text);
    // The colour goes into the style sheet in its hex form: the connected state's 0x43, 0xa0, 0x47
    // becomes "color: #43a047;".
    _connectionText->setStyleSheet(QString("color: %1;").arg(look.color.name()));
}

void WalletHomeScreen::_renderAccountCard() {
    const auto& active = lookup<AccountManager>().activeAccount();
    // The name and address block is remade only on the first call or when the active account
    // differs from the one shown. Render passes that change just the balance leave it alone, so a
    // text selection in the address survives them.
    if (!_cardContent || active != _cardAccount) {
        _cardAccount = active;
        if (_cardContent) {
            // Hidden at once so that the old and new blocks never show together; the deletion
            // waits for the event loop, because this may run inside a signal of one of the block's
            // own children.
            _cardContent->hide();
            _cardContent->deleteLater();
        }
        _cardContent = new QWidget(_card);
        auto* column = new QVBoxLayout(_cardContent);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        if (!active) {
            column->addWidget(ui::boldLabel("No active account", _cardContent));
            column->addWidget(ui::plainLabel(QString::fromUtf8("\u2014"), _cardContent));
        } else {
            const QString name = QString::fromStdString(active->name);
            const QString address = QString::fromStdString(active->address);
            column->addWidget(ui::boldLabel(name, _cardContent));
            auto* addressRow = new QHBoxLayout;
            addressRow->setSpacing(2);
            auto* addressText = ui::selectableLabel(address, _cardContent);
            QFont small = addressText->font();
            small.setPointSizeF(small.pointSizeF() * 0.85);
            addressText->setFont(small);
            addressRow->addWidget(addressText, 1);
            auto* copy = new ui::IconButton(ui::IconKind::copy, "Copy address", 18, _cardContent);
            // The address is captured by value: the local is gone by the time of a click, and the
            // button must copy the address it stands beside.
            connect(copy, &QAbstractButton::clicked, this, [this, address] {
                QApplication::clipboard()->setText(address);
                showSnackBar("Address copied to clipboard");
            });
            addressRow->addWidget(copy, 0, Qt::AlignTop);
            addressRow->addWidget(new core::AccountQrButton(name, address, 18, _cardContent), 0, Qt::AlignTop);
            column->addLayout(addressRow);
        }
        // Index 0 puts the new block above the balance row, which is already in the column.
        _cardColumn->insertWidget(0, _cardContent);
    }
    _balance->setText("Balance: " + QString::fromStdString(core::formatZuvo(_free)) + " ZUVO");
    _balance->update();
    _spinner->setVisible(_loadingAccountId.has_value());
}

// The start sequence, run once after the first frame: connect, log diagnostics, read the balance,
// then show a waiting phrase. A failed connection does not end it; the steps that need a client or
// an API are skipped and the phrase check still runs.
QCoro::Task<> WalletHomeScreen::_initFlow() {
    const auto shown = shownGuard();
    auto& connection = lookup<ZuvoWalletProvider>();

    // 1. Connect (once for the run; later callers share the attempt).
    auto connecting = connection.connect();
    co_await std::move(connecting);
    if (!shown()) co_return;

    // 2-3. Diagnostics only: the endpoint, and the chain's name as the node gives it.
    _debug("ZUVO WS endpoint at runtime: " + QString::fromStdString(lookup<core::WalletServices>().settings.nodeEndpoint));
    if (const auto client = connection.provider()) {
        try {
            auto asking = client->request("system_chain");
            const platform::rpc::RpcReply reply = co_await std::move(asking);
            _debug("Connected to chain: " + _textForm(reply));
        } catch (const std::exception& e) {
            // A failed request is only logged, and the flow goes on to the balance.
            _debug("RPC health check failed: " + QString::fromStdString(errorText(e)));
        }
        if (!shown()) co_return;
    }

    // 4. The balance, with its messages.
    if (connection.api()) {
        auto refreshing = _refreshBalance(true);
        co_await std::move(refreshing);
        if (!shown()) co_return;
    }

    // 5. A new account's phrase waits for its one showing on the Accounts screen.
    auto& accounts = lookup<AccountManager>();
    const auto& active = accounts.activeAccount();
    if (active && accounts.getPendingRevealMnemonic(active->id)) {
        // Pushed after a frame, not from inside this coroutine. Only the account active at this
        // point is looked at.
        afterFirstFrame([this] { navigator().push(new core::AccountsScreen); });
    }
}

// Reads the active account's free balance into _free. With showErrors false the failures are
// silent, which the poll relies on. A failed read leaves _free as it was, so the poll does not
// mistake an error for a change.
QCoro::Task<> WalletHomeScreen::_refreshBalance(bool showErrors) {
    const auto shown = shownGuard();
    if (!shown()) co_return;
    auto& connection = lookup<ZuvoWalletProvider>();

    // 1-2. A connection that has just proved ready.
    auto ensuring = connection.ensureReady();
    // An empty result means no usable connection. It is handled before the loading flag is set, so
    // this exit leaves no spinner running.
    const std::optional<chain::ReadyConnection> node = co_await std::move(ensuring);
    if (!shown()) co_return;
    if (!node) {
        if (showErrors) showSnackBar("Not connected to ZUVO node");
        co_return;
    }

    // 3-4. The account this read belongs to.
    const auto active = lookup<AccountManager>().activeAccount();
    if (!active) {
        if (showErrors) showSnackBar("No active account to refresh balance for");
        co_return;
    }
    const std::string id = active->id;
    // The flag holds an account id, not a boolean, so that a read for account A ending after one
    // for B has begun does not clear B's flag. The render() below shows the spinner before the
    // wait.
    _loadingAccountId = id;
    render();

    // 5-7. Read at the best block; a value for an account no longer active is dropped.
    try {
        const generated::pallets::system::Queries::AccountId32 accountId(
            platform::keys::ss58::decode(active->address).publicKey);
        auto reading = node->api->query.system.account(accountId);
        const auto info = co_await std::move(reading);
        if (!shown()) co_return;
        // Looked up again because the user may have switched accounts during the read. The copy
        // taken earlier still names the account that was asked for.
        const auto& now = lookup<AccountManager>().activeAccount();
        if (now && now->id == id) {
            // Only the free part of the account's balance is kept; the id is stored with it so
            // that render() sees the value as current and does not reset it.
            _free = info.data.free.value;
            _balanceAccountId = id;
        }
    } catch (const std::exception& e) {
        if (!shown()) co_return;
        if (showErrors) {
            const std::string text = errorText(e);
            // Both the error type and its text must match for the special message. The pointer
            // form of the cast gives null for other exceptions, which then get the general
            // message. Neither case returns here, so the loading flag is still cleared below. An
            // address that fails to decode also ends up here, as the decoding is inside the try.
            const bool noElement = dynamic_cast<const platform::errors::StateError*>(&e) != nullptr &&
                                   text.find("No element") != std::string::npos;
            showSnackBar(noElement ? QString("Balance unavailable for this account (No element from node).")
                                   : "Error fetching balance: " + QString::fromStdString(text));
        }
    }

    // 8. Only the read that owns the loading flag clears it.
    if (_loadingAccountId == id) _loadingAccountId.reset();
    render();
}

// Waits first, then reads, up to ten times: with an interval of 3 seconds the tenth read starts no
// sooner than 30 seconds after the call. It ends early once _free differs from the value given. An
// account switch resets _free and can therefore end the poll too.
QCoro::Task<> WalletHomeScreen::_refreshBalanceUntilChanged(std::optional<core::Amount> previous) {
    const auto shown = shownGuard();
    const auto& settings = lookup<core::WalletServices>().settings;
    platform::async::Clock& clock = *settings.clock;
    const auto interval = settings.pollInterval;
    for (int step = 0; step < 10; ++step) {
        auto waiting = clock.delay(interval);
        co_await std::move(waiting);
        if (!shown()) co_return;
        auto reading = _refreshBalance(false);
        co_await std::move(reading);
        if (!shown()) co_return;
        // A balance that appeared, vanished or moved counts as a change.
        if (_free != previous) co_return;
    }
}

QCoro::Task<> WalletHomeScreen::_openSend() {
    auto opening = _openForBalancePoll(new SendScreen, "Transfer processed. Balance refreshed.");
    co_await std::move(opening);
}

QCoro::Task<> WalletHomeScreen::_openStaking() {
    auto opening = _openForBalancePoll(new StakingScreen, "Staking action processed. Balance refreshed.");
    co_await std::move(opening);
}

QCoro::Task<> WalletHomeScreen::_openForBalancePoll(platform::ui::Screen* screen, QString processed) {
    const auto shown = shownGuard();
    // Taken before the screen opens. If _free went from 10 to 7 while it was open, a later copy
    // would hold 7 and the poll would run all ten reads looking for a change already past.
    const std::optional<core::Amount> previous = _free;
    auto pushing = navigator().pushForResult(screen);
    const QVariant result = co_await std::move(pushing);
    if (!shown()) co_return;
    // Only a submitted action answers true; the back button answers nothing.
    if (result.typeId() != QMetaType::Bool || !result.toBool()) co_return;
    // Returns in the same way after a change and after ten reads without one, so the message that
    // follows does not depend on the balance having moved.
    auto polling = _refreshBalanceUntilChanged(previous);
    co_await std::move(polling);
    if (shown()) showSnackBar(processed);
}

} // namespace zuvo::screens

namespace zuvo::screens {

QCoro::Task<> WalletHomeScreen::_openNelkOperations() {
    // A press while the first one still connects (or its screen is open) would push a second screen.
    if (_openingOperations) co_return;
    const auto shown = shownGuard();
    // 1. An account to operate for.
    const std::optional<core::WalletAccount> account = lookup<AccountManager>().activeAccount();
    if (!account) {
        showSnackBar("Select an account first.");
        co_return;
    }
    // Set with no wait since the check at the top, so a second press on the UI thread cannot slip
    // between the two.
    _openingOperations = true;
    // Clears the flag on each way out, including the early return without a connection and an
    // exception. When the screen has gone, the member must not be touched, hence the guard.
    const auto end = qScopeGuard([&] {
        if (shown()) _openingOperations = false;
    });

    // 2. A connection that has just proved ready: its client and API root are the screen's.
    auto ensuring = lookup<ZuvoWalletProvider>().ensureReady();
    const std::optional<chain::ReadyConnection> ready = co_await std::move(ensuring);
    if (!shown()) co_return;
    if (!ready || !ready->provider || !ready->api) {
        showSnackBar("Not connected to the ZUVO node.");
        co_return;
    }
    const auto provider = ready->provider;
    const auto api = ready->api;

    // 3. The screen, for the account active now (A); its callback answers only for A.
    const QPointer<WalletHomeScreen> home(this);
    // The callback may be called long after this point, so it holds a weak pointer to Home and its
    // own copy of the account id. The lambda is not a coroutine itself: it passes both by value
    // into one, whose frame keeps them alive across its waits.
    NelkOperationsScreen::Authenticate authenticate = [home, accountId = account->id](std::string reason) {
        return _authenticateForOperations(home, accountId, std::move(reason));
    };
    auto pushing =
        navigator().pushForResult(new NelkOperationsScreen(provider, api, account->address, std::move(authenticate)));
    // Waits until the operations screen closes and ignores its result. Until then
    // _openingOperations stays set.
    co_await std::move(pushing);
}

// Gives the phrase of one fixed account after the user has authenticated, or nothing. The
// condition is tested on entry and after both waits, because Home may close or the active account
// may change during either.
QCoro::Task<std::optional<std::string>> WalletHomeScreen::_authenticateForOperations(QPointer<WalletHomeScreen> home,
                                                                                    std::string accountId,
                                                                                    std::string reason) {
    const auto stillFor = [&] {
        // The weak pointer is tested first; the calls after it need a live Home.
        if (!home || !home->isShown()) return false;
        const auto& active = home->lookup<AccountManager>().activeAccount();
        return active && active->id == accountId;
    };
    // 1. Home gone (the auto-lock replaced every route) or another account active: nothing.
    if (!stillFor()) co_return std::nullopt;
    // 2. The user, by device or PIN.
    auto authenticating = core::authenticateWalletForSensitiveAction(home.data(), QString::fromStdString(reason));
    const core::AuthResult auth = co_await std::move(authenticating);
    // A refused authentication and a switched account give the same empty answer, so the caller
    // cannot tell them apart. The phrase is not loaded in either case.
    if (!auth.ok || !stillFor()) co_return std::nullopt;
    // 3. A's own phrase; no legacy record is migrated on this road.
    auto loading = home->lookup<AccountManager>().loadMnemonicForAccount(accountId);
    std::optional<std::string> phrase = co_await std::move(loading);
    // A phrase already loaded is withheld if the account changed during the load. Otherwise the
    // result is passed on as it came, which may be empty.
    if (!stillFor()) co_return std::nullopt;
    co_return phrase;
}

} // namespace zuvo::screens
