#include "core/main/accounts_screen.h"

#include "core/main/account_manager.h"
#include "core/account_qr_dialog/account_qr_dialog.h"
#include "core/main/add_account_screen.h"
#include "core/main/sensitive_auth.h"
#include "platform/async/detach.h"
#include "platform/errors/errors.h"
#include "platform/ui/assets.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/navigator.h"
#include "platform/ui/scaffold.h"
#include "platform/ui/theme.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace zuvo::core {
namespace ui = platform::ui;
using platform::async::startDetached;
using platform::errors::errorText;

namespace {

QString _q(const std::string& text) {
    return QString::fromStdString(text);
}

/// The name of every account card.
constexpr const char* kAccountCard = "accountCard";
/// The name of a card's control, which a redraw finds again on the new card.
constexpr const char* kCopyAddress = "copyAddress";
constexpr const char* kShowQr = "showAddressQr";
constexpr const char* kShowMnemonic = "showMnemonic";
constexpr const char* kDeleteAccount = "deleteAccount";
constexpr const char* kCopySeedPhrase = "copySeedPhrase";
/// The room the floating "Add Account" takes at the foot of the list, kept free below the last
/// card and below whatever is brought into view.
constexpr int kAddButtonRoom = 88;
/// The name of the one-time phrase block of a card.
constexpr const char* kPhraseBox = "phraseBox";

/// A card that tells a single tap from a double tap (a single tap waits for the double-tap time).
/// It is a stop of Tab, before its own buttons, where Space or Enter does what a single tap does;
/// a click gives it the focus too.
class _TapCard final : public ui::Card {
public:
    std::function<void()> onTap;
    std::function<void()> onDoubleTap;

    _TapCard(const QString& name, QWidget* parent) : ui::Card(parent) {
        _single.setSingleShot(true);
        _single.setInterval(QApplication::doubleClickInterval());
        QObject::connect(&_single, &QTimer::timeout, this, [this] {
            if (onTap) onTap();
        });
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(name);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool press = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (!press || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            ui::Card::keyPressEvent(event);
            return;
        }
        event->accept();
        if (!event->isAutoRepeat() && onTap) onTap();
    }
    void paintEvent(QPaintEvent* event) override {
        ui::Card::paintEvent(event);
        if (!hasFocus()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(ui::currentScheme().primary, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 11, 11);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && !_doubled) _single.start();
        _doubled = false;
        ui::Card::mouseReleaseEvent(event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            _single.stop();
            _doubled = true;
            if (onDoubleTap) onDoubleTap();
        }
        ui::Card::mouseDoubleClickEvent(event);
    }

private:
    QTimer _single;
    bool _doubled = false;
};

} // namespace

void AccountsScreen::build() {
    _accounts = &lookup<AccountManager>();
    watch<AccountManager>();

    _body = new ui::ScrollColumn(this);
    _list = _body->content();
    _listLayout = _body->column();
    _listLayout->setSpacing(12);
    _body->keepClearAtFoot(kAddButtonRoom);
    _addButton = new ui::FloatingActionButton(ui::IconKind::add, "Add Account");
    connect(_addButton, &QPushButton::clicked, this, [this] { navigator().push(new AddAccountScreen); });
    auto* scaffold =
        new ui::ZuvoScaffold(new ui::AppBar("Accounts", nullptr, ui::AppBar::Back::always), _body, _addButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold);
    render();
    // The keyboard starts on the accounts, not on the back arrow, where one key would leave the
    // screen and a phrase it shows once: on the card whose phrase waits (the active one's first:
    // Home opens the screen for it), else the active one.
    afterFirstFrame([this] {
        const QWidget* focused = window()->focusWidget();
        if (focused && _list->isAncestorOf(focused)) return;
        const auto active = _accounts->activeAccount();
        QWidget* activeCard = nullptr;
        QWidget* waiting = nullptr;
        for (QWidget* card : _shownCards()) {
            const std::string id = card->property("accountId").toString().toStdString();
            const bool phraseWaits = _accounts->getPendingRevealMnemonic(id).has_value();
            if (active && active->id == id) activeCard = card;
            if (phraseWaits && (!waiting || activeCard == card)) waiting = card;
        }
        QWidget* target = waiting ? waiting : activeCard;
        // The column brings it into view (a new account's card is the last one, below the view).
        if (target && target->isVisible()) target->setFocus(Qt::OtherFocusReason);
    });
}

void AccountsScreen::render() {
    // Where the focus is on the cards, found again on the new ones. Meanwhile the screen holds it:
    // Qt would hand the focus of a card it hides to the next control, the back arrow in the end,
    // where one more key would leave the screen and the phrase it shows once.
    const std::optional<_CardFocus> focus = _cardFocus();
    if (focus) setFocus(Qt::OtherFocusReason);
    std::vector<std::string> shownBefore;
    for (QWidget* card : _shownCards()) shownBefore.push_back(card->property("accountId").toString().toStdString());

    // The cards are made again from the manager's state; the old ones go on the next turn.
    while (QLayoutItem* item = _listLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const auto active = _accounts->activeAccount();
    std::map<std::string, QWidget*> cards;
    QWidget* last = nullptr;
    for (const WalletAccount& account : _accounts->accounts()) {
        last = _card(account, active && active->id == account.id);
        _listLayout->addWidget(last);
        last->show();
        cards.emplace(account.id, last);
    }
    _listLayout->addSpacing(kAddButtonRoom);
    _listLayout->addStretch(1);
    // Tab goes from the back arrow through the cards, each before its buttons, to "Add Account".
    if (last) {
        QWidget* lastStop = last;
        for (QWidget* w = last->nextInFocusChain(); w != last && last->isAncestorOf(w); w = w->nextInFocusChain()) {
            if (w->focusPolicy() & Qt::TabFocus) lastStop = w;
        }
        QWidget::setTabOrder(lastStop, _addButton);
    }
    if (focus) _restoreCardFocus(*focus, shownBefore, cards);
}

std::vector<QWidget*> AccountsScreen::_shownCards() const {
    std::vector<QWidget*> shown;
    for (QWidget* card : _list->findChildren<QWidget*>(kAccountCard, Qt::FindDirectChildrenOnly)) {
        if (!card->isHidden()) shown.push_back(card);
    }
    return shown;
}

std::optional<AccountsScreen::_CardFocus> AccountsScreen::_cardFocus() const {
    QWidget* focused = window()->focusWidget();
    if (!focused || !_list->isAncestorOf(focused)) return std::nullopt;
    for (QWidget* w = focused; w && w != _list; w = w->parentWidget()) {
        if (w->objectName() != kAccountCard) continue;
        return _CardFocus{w->property("accountId").toString().toStdString(),
                          w == focused ? QString() : focused->objectName()};
    }
    return std::nullopt;
}

void AccountsScreen::_restoreCardFocus(const _CardFocus& focus, const std::vector<std::string>& shownBefore,
                                       const std::map<std::string, QWidget*>& cards) {
    // The same control of `card`, or the card itself when it has none such (the phrase block's
    // button after "Copy seed phrase", "Show mnemonic" on a card no longer active).
    const auto onCard = [&focus](QWidget* card) {
        QWidget* control = focus.control.isEmpty() ? nullptr : card->findChild<QWidget*>(focus.control);
        return control ? control : card;
    };
    QWidget* card = nullptr;
    if (const auto same = cards.find(focus.accountId); same != cards.end()) {
        card = same->second;
    } else {
        // The card is gone: the next card that is still there, else "Add Account".
        auto at = std::find(shownBefore.begin(), shownBefore.end(), focus.accountId);
        for (; at != shownBefore.end() && !card; ++at) {
            if (const auto next = cards.find(*at); next != cards.end()) card = next->second;
        }
    }
    // The column brings it into view with its card, a phrase shown under its buttons included.
    QWidget* target = card ? onCard(card) : _addButton;
    target->setFocus(Qt::OtherFocusReason);
}

void AccountsScreen::onGone() {
    if (_accounts) _accounts->clearAllPendingRevealMnemonics();
}

QWidget* AccountsScreen::_card(const WalletAccount& account, bool active) {
    const auto& scheme = ui::currentScheme();
    const std::string id = account.id;
    const QString name = _q(account.name);
    const QString address = _q(account.address);

    auto* card = new _TapCard(name, _list);
    card->setObjectName(kAccountCard);
    card->setProperty("accountId", _q(id));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->addWidget(new ui::ImageLabel(ui::kIconAsset, 32, 32, card));
    header->addSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = ui::plainLabel(name, card);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.15);
    title->setFont(titleFont);
    texts->addWidget(title);
    texts->addWidget(ui::selectableLabel(address, card));
    header->addLayout(texts, 1);
    column->addLayout(header);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(2);
    actions->addStretch(1);
    auto* copy = new ui::IconButton(ui::IconKind::copy, "Copy address", 22, card);
    copy->setObjectName(kCopyAddress);
    connect(copy, &QToolButton::clicked, this, [this, address, name] {
        QApplication::clipboard()->setText(address);
        showSnackBar("Address copied: " + name);
    });
    actions->addWidget(copy);
    auto* qr = new AccountQrButton(name, address, 18, card);
    qr->setObjectName(kShowQr);
    actions->addWidget(qr);
    if (active) {
        auto* reveal = new ui::IconButton(ui::IconKind::eye, "Show mnemonic (requires PIN/biometric)", 22, card);
        reveal->setObjectName(kShowMnemonic);
        connect(reveal, &QToolButton::clicked, this,
                [this, id, name] { startDetached(_showMnemonic(id, name), "Show mnemonic"); });
        actions->addWidget(reveal);
        auto* check = new QLabel(card);
        check->setObjectName("activeMark");
        check->setPixmap(ui::icon(ui::IconKind::checkCircle, QColor(0x2e, 0x7d, 0x32)).pixmap(22, 22));
        check->setToolTip("Active account");
        actions->addWidget(check);
    }
    auto* remove = new ui::IconButton(ui::IconKind::deleteBin, "Delete account", 22, card);
    remove->setObjectName(kDeleteAccount);
    connect(remove, &QToolButton::clicked, this,
            [this, id, name] { startDetached(_confirmDelete(id, name), "Delete account"); });
    actions->addWidget(remove);
    column->addLayout(actions);

    // The one-time phrase block.
    if (const auto phrase = _accounts->getPendingRevealMnemonic(id)) {
        const QString trimmed = _q(*phrase).trimmed();
        column->addSpacing(6);
        column->addWidget(ui::boldLabel("Mnemonic (save now, shown only once):", card));
        auto* box = new QFrame(card);
        box->setProperty("phraseBox", true);
        box->setObjectName(kPhraseBox);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(12, 8, 4, 8);
        auto* phraseLabel = ui::selectableLabel(trimmed, box);
        phraseLabel->setObjectName("revealedPhrase");
        row->addWidget(phraseLabel, 1);
        auto* copyPhrase = new ui::IconButton(ui::IconKind::copy, "Copy seed phrase", 22, box, scheme.primary);
        copyPhrase->setObjectName(kCopySeedPhrase);
        connect(copyPhrase, &QToolButton::clicked, this,
                [this, id, name, trimmed] { _copySeedPhrase(id, name, trimmed); });
        row->addWidget(copyPhrase, 0, Qt::AlignTop);
        column->addWidget(box);
    }

    card->onTap = [this, id] { startDetached(_select(id), "Select account"); };
    card->onDoubleTap = [this, id] { startDetached(_selectAndGoBack(id), "Select account"); };
    return card;
}

void AccountsScreen::_copySeedPhrase(const std::string& id, const QString& name, const QString& phrase) {
    QApplication::clipboard()->setText(phrase);
    _accounts->clearPendingRevealForAccount(id);
    showSnackBar("Mnemonic copied for \"" + name + "\". Keep it safe!");
}

QCoro::Task<bool> AccountsScreen::_select(std::string id) {
    const auto shown = shownGuard();
    AccountManager& accounts = *_accounts;
    try {
        co_await accounts.setActive(id);
        co_return true;
    } catch (const std::exception& e) {
        if (shown()) showSnackBar("Failed to select account: " + _q(errorText(e)));
    }
    co_return false;
}

QCoro::Task<> AccountsScreen::_selectAndGoBack(std::string id) {
    const auto shown = shownGuard();
    auto selecting = _select(id);
    const bool selected = co_await std::move(selecting);
    if (!selected || !shown()) co_return;
    if (navigator().canPop()) navigator().pop();
}

QCoro::Task<> AccountsScreen::_showMnemonic(std::string id, QString name) {
    const auto shown = shownGuard();
    AccountManager& accounts = *_accounts;
    std::optional<std::string> phrase;
    try {
        // 1. Authenticate; a refusal stops silently.
        auto authenticating = authenticateWalletForSensitiveAction(this, "Authenticate to view seed phrase");
        const AuthResult auth = co_await std::move(authenticating);
        if (!auth.ok || !shown()) co_return;
        // 2. The phrase from the cache or the store.
        auto loading = accounts.loadMnemonicForAccount(id);
        phrase = co_await std::move(loading);
    } catch (const std::exception& e) {
        // A store that cannot be read (or a PIN check that fails) is told here, not only logged.
        if (shown()) showSnackBar("Failed to show mnemonic: " + _q(errorText(e)));
        co_return;
    }
    if (!shown()) co_return;
    // 3. Offer it once, or say there is none.
    if (!phrase) {
        showSnackBar("No mnemonic stored for this account on this device.");
        co_return;
    }
    accounts.markMnemonicForReveal(id, *phrase);
    showSnackBar("Mnemonic revealed for \"" + name + "\". Save it securely.");
}

QCoro::Task<> AccountsScreen::_confirmDelete(std::string id, QString name) {
    const auto shown = shownGuard();
    AccountManager& accounts = *_accounts;
    // 1. Confirmation; only "Delete" goes on.
    auto* dialog = new QDialog(this);
    dialog->setWindowTitle("Delete account");
    dialog->setObjectName("deleteAccountDialog");
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    auto* title = ui::plainLabel("Delete account", dialog);
    title->setProperty("dialogTitle", true);
    column->addWidget(title);
    auto* text = ui::plainLabel("Delete \"" + name +
                                "\" from this device?\n\nThis does NOT delete the account on-chain. If you don't have "
                                "its mnemonic backed up, you may lose access.",
                            dialog);
    text->setWordWrap(true);
    text->setMaximumWidth(340);
    column->addWidget(text);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new ui::TextButton("Cancel", dialog);
    auto* confirm = new ui::FilledButton("Delete", dialog);
    actions->addWidget(cancel);
    actions->addWidget(confirm);
    column->addLayout(actions);
    connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    if (co_await ui::awaitDialog(dialog) != QDialog::Accepted || !shown()) co_return;

    // 2. Delete, then say so.
    try {
        co_await accounts.deleteAccount(id);
    } catch (const std::exception& e) {
        if (shown()) showSnackBar("Failed to delete account: " + _q(errorText(e)));
        co_return;
    }
    if (shown()) showSnackBar("Deleted account \"" + name + "\"");
}

} // namespace zuvo::core
