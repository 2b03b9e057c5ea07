/*
 * Reads the active account's stake and nominations from the chain, shows them, and submits either
 * a bond with a nomination or an unbond. The coroutines change member state and call render(),
 * which copies it into widgets that build() created once. Both submissions pass one gate, which
 * returns an owned bundle of account, call, connection and key; they then sign, poll the status
 * until it changes, show the hashes and pop the screen with true. The screen can go during a
 * co_await, so a guard taken beforehand is asked before members are used again. One submitting
 * flag makes the two actions exclude each other.
 */
#include "screens/staking/staking_screen.h"

#include "chain/best_block_signing_road.h"
#include "chain/phrase_key_pair.h"
#include "chain/zuvo_wallet_provider.h"
#include "core/main/account_manager.h"
#include "core/main/sensitive_auth.h"
#include "core/main/wallet_services.h"
#include "generated/zuvo/pallets/staking/txs.h"
#include "platform/async/detach.h"
#include "platform/errors/errors.h"
#include "platform/hex/hex.h"
#include "platform/json/json.h"
#include "platform/keys/bip39.h"
#include "platform/keys/ss58.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/drop_down.h"
#include "platform/ui/focus.h"
#include "platform/ui/icons.h"
#include "platform/ui/navigator.h"
#include "platform/ui/scaffold.h"
#include "platform/ui/theme.h"
#include "platform/ui/widgets.h"
#include "screens/action_text.h"
#include "screens/staking/staking_disclosure.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSet>
#include <QVBoxLayout>

#include <span>

namespace zuvo::screens {
namespace ui = platform::ui;
namespace ss58 = platform::keys::ss58;
using chain::ZuvoWalletProvider;
using core::AccountManager;
using platform::async::startDetached;

using chain::BigInt;
using AccountId32 = generated::pallets::staking::Queries::AccountId32;
using MultiAddress = generated::pallets::staking::Txs::MultiAddress;
using MultiAddressId = generated::types::sp_runtime::multiaddress::multi_address::Id;

/// An icon button that, while busy, is disabled and shows a small spinner in place of its icon.
class BusyIconButton final : public ui::IconButton {
public:
    // Keeps a copy of the icon the base constructor has set, because setBusy() blanks the button's
    // own icon and needs the original to bring it back.
    BusyIconButton(const QString& tooltip, QWidget* parent)
        : ui::IconButton(ui::IconKind::refresh, tooltip, 24, parent), _icon(icon()),
          _spinner(new ui::Spinner(QColor(), 18, this)) {
        _spinner->hide();
    }

    // Runs on each render with the current flag, so it sets the whole state outright and may be
    // repeated with the same value. The spinner is centred by hand: 18 wide in a button 40 wide,
    // it starts at x = (40 - 18) / 2 = 11.
    void setBusy(bool busy) {
        ui::setEnabledKeepingFocus(this, !busy);
        setIcon(busy ? QIcon() : _icon);
        _spinner->move((width() - _spinner->width()) / 2, (height() - _spinner->height()) / 2);
        _spinner->setVisible(busy);
    }
    // Asks the spinner, not a stored flag. Qt's isVisible() also requires visible ancestors, so
    // the answer is false while the screen itself is hidden, whatever setBusy() was given.
    bool busy() const { return _spinner->isVisible(); }

protected:
    // The spinner is a plain child outside any layout, so nothing else moves it when the button
    // changes size during a read.
    void resizeEvent(QResizeEvent* event) override {
        ui::IconButton::resizeEvent(event);
        _spinner->move((width() - _spinner->width()) / 2, (height() - _spinner->height()) / 2);
    }

private:
    QIcon _icon;
    ui::Spinner* _spinner;
};

namespace {

const QString _kNoMnemonic =
    "No mnemonic stored for this account on this device.\n"
    "Please remove and re-add this account (with its seed phrase) to enable staking.";

/// The SS58 text (prefix 42) of a 32-byte account id; another length is a FormatError.
QString _addressOf(const generated::engine::FixedBytes<32>& id) {
    // The span below has a fixed extent, and building it with a count other than 32 is undefined,
    // so the length is tested first. Callers differ in how they take the exception: the status
    // read drops the single id, the validator read gives up the whole new list.
    if (id.bytes.size() != 32) {
        throw platform::errors::FormatError("An account id has " + std::to_string(id.bytes.size()) +
                                            " bytes, expected 32");
    }
    return QString::fromStdString(ss58::encode(std::span<const uint8_t, 32>(id.bytes.data(), 32)));
}

/// Whether two address lists hold the same addresses, in any order.
bool _sameSet(const QStringList& a, const QStringList& b) {
    // Sets drop duplicates, so the lengths are compared first: [A, A, B] and [A, B] would make
    // equal sets but count as different here. [A, B] and [B, A] are the same, so a mere change of
    // order does not end the wait after an action.
    if (a.size() != b.size()) return false;
    const QSet<QString> left(a.begin(), a.end());
    const QSet<QString> right(b.begin(), b.end());
    return left == right;
}

// Passing the card to the layout's constructor installs the layout on it; _renderAccount() later
// reaches the account card's column through layout() for that reason.
QVBoxLayout* _cardColumn(QWidget* card) {
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);
    return column;
}

} // namespace

void StakingScreen::build() {
    watch<AccountManager>();

    auto* body = new ui::ScrollColumn(this);
    QWidget* content = body->content();
    QVBoxLayout* page = body->column();
    page->setSpacing(12);

    // The notice.
    page->addWidget(new ZuvoStakingRewardNotice(content));

    // The account.
    _accountCard = new ui::Card(content);
    _accountCard->setObjectName("stakingAccount");
    _cardColumn(_accountCard);
    page->addWidget(_accountCard);

    // The status.
    auto* status = new ui::Card(content);
    QVBoxLayout* statusColumn = _cardColumn(status);
    auto* statusHead = new QHBoxLayout;
    statusHead->addWidget(ui::boldLabel("Current staking status", status), 1);
    _statusRefresh = new BusyIconButton("Refresh staking status", status);
    statusHead->addWidget(_statusRefresh);
    statusColumn->addLayout(statusHead);
    _bondedLine = new QLabel(status);
    _bondedLine->setObjectName("bonded");
    _bondedLine->setTextFormat(Qt::PlainText);
    statusColumn->addWidget(_bondedLine);
    // Stays empty here. _renderStatus() keeps one content widget in it and replaces that widget as
    // a whole when the nominations change.
    _nominationsColumn = new QVBoxLayout;
    _nominationsColumn->setSpacing(4);
    statusColumn->addLayout(_nominationsColumn);
    page->addWidget(status);

    // Bond & Nominate.
    auto* bond = new ui::Card(content);
    QVBoxLayout* bondColumn = _cardColumn(bond);
    bondColumn->addWidget(ui::boldLabel("Bond & Nominate", bond));
    _bondAmountController = new ui::TextField(kBondAmountLabel, bond);
    // Only a hint for on-screen keyboards; it rejects nothing, so the gate still has to parse and
    // check the text.
    _bondAmountController->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    bondColumn->addWidget(_bondAmountController);
    auto* choiceRow = new QHBoxLayout;
    choiceRow->setSpacing(4);
    _validatorChoice = new ui::DropDown(kValidatorChoiceLabel, bond);
    _validatorsReload = new BusyIconButton("Reload validators", bond);
    choiceRow->addWidget(_validatorChoice, 1);
    choiceRow->addWidget(_validatorsReload, 0, Qt::AlignBottom);
    bondColumn->addLayout(choiceRow);
    _validatorController = new ui::TextField(kValidatorLabel, bond);
    _validatorController->keepWholeTextInView();
    bondColumn->addWidget(_validatorController);
    _bondButton = new ui::FilledButton("Bond & Nominate", bond);
    bondColumn->addWidget(_bondButton);
    page->addWidget(bond);

    // Unbond.
    auto* unbond = new ui::Card(content);
    QVBoxLayout* unbondColumn = _cardColumn(unbond);
    unbondColumn->addWidget(ui::boldLabel("Unbond", unbond));
    _unbondAmountController = new ui::TextField(kUnbondAmountLabel, unbond);
    _unbondAmountController->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    unbondColumn->addWidget(_unbondAmountController);
    _unbondButton = new ui::FilledButton("Unbond", unbond);
    unbondColumn->addWidget(_unbondButton);
    auto* note = new QLabel("Note: This screen performs staking.bond / staking.bondExtra, staking.nominate, and "
                            "staking.unbond for your account on the ZUVO chain using your mnemonic and biometric/PIN.",
                            unbond);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setProperty("fieldCaption", true);
    unbondColumn->addSpacing(4);
    unbondColumn->addWidget(note);
    page->addWidget(unbond);
    page->addStretch(1);

    connect(_statusRefresh, &QAbstractButton::clicked, this,
            [this] { startDetached(_loadStakingStatus(), "Staking status"); });
    connect(_validatorsReload, &QAbstractButton::clicked, this,
            [this] { startDetached(_loadValidators(), "Staking validators"); });
    // The choice goes to both the selection and the address field. The field is what the gate
    // reads first, so editing it afterwards overrides the list without changing the selection.
    // Cursor position 0 brings the start of the address into view.
    connect(_validatorChoice, &ui::DropDown::chosen, this, [this](const QString& entry) {
        _selectedValidator = entry;
        _validatorController->setText(entry);
        _validatorController->edit()->setCursorPosition(0);
        render();
    });
    connect(_bondButton, &QAbstractButton::clicked, this,
            [this] { startDetached(_bondAndNominate(), "Bond & Nominate"); });
    connect(_unbondButton, &QAbstractButton::clicked, this, [this] { startDetached(_unbond(), "Unbond"); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ui::ZuvoScaffold(new ui::AppBar("Staking"), body));
    // render() uses the widget members without null checks, so it may run only after all of them
    // have been created above.
    render();
    focusOnOpen(_bondAmountController);
    // Both reads after the first frame, side by side.
    afterFirstFrame([this] {
        // The two can overlap because each has its own busy flag and writes its own members.
        startDetached(_loadStakingStatus(), "Staking status");
        startDetached(_loadValidators(), "Staking validators");
    });
}

// Called after each state change and twice by each _Busy, so it must be cheap and repeatable. The
// parts that rebuild widgets first compare the state with what they last showed.
void StakingScreen::render() {
    _renderAccount();
    _renderStatus();
    // Entries are set only when the list or the selection differs, so renders caused by other
    // state, such as a busy flag, leave the drop-down alone.
    if (_validatorChoice->entries() != _validators || _validatorChoice->shown() != _selectedValidator) {
        _validatorChoice->setEntries(_validators, _selectedValidator);
    }
    _validatorsReload->setBusy(_loadingValidators);
    // Qt takes a lone & in a button text as a shortcut marker, which is why this label goes
    // through buttonText(); the Unbond texts contain none and are set directly.
    _bondButton->setText(ui::buttonText(_submitting ? "Submitting..." : "Bond & Nominate"));
    ui::setEnabledKeepingFocus(_bondButton, !_submitting);
    _unbondButton->setText(_submitting ? "Submitting..." : "Unbond");
    ui::setEnabledKeepingFocus(_unbondButton, !_submitting);
}

void StakingScreen::_renderAccount() {
    const auto& active = lookup<AccountManager>().activeAccount();
    // _accountShown tells the first render from an unchanged one. Without it, a start with no
    // account would compare empty with empty, return here, and never draw the message that asks
    // for an account.
    if (_accountShown && active == _shownAccount) return;
    _accountShown = true;
    _shownAccount = active;
    // The old content is hidden at once, but deleteLater() destroys it only when control is back
    // in the event loop, so a handler of one of its children may still be running now.
    if (_accountContent) {
        _accountContent->hide();
        _accountContent->deleteLater();
    }
    _accountContent = new QWidget(_accountCard);
    auto* column = new QVBoxLayout(_accountContent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (!active) {
        auto* missing = new QLabel("No active account selected. Please select or create one first.", _accountContent);
        missing->setTextFormat(Qt::PlainText);
        missing->setWordWrap(true);
        missing->setStyleSheet(QString("color: %1;").arg(ui::currentScheme().error.name()));
        column->addWidget(missing);
    } else {
        column->addWidget(ui::boldLabel("Active account", _accountContent));
        auto* name = new QLabel(QString::fromStdString(active->name), _accountContent);
        name->setTextFormat(Qt::PlainText);
        column->addWidget(name);
        column->addWidget(ui::selectableLabel(QString::fromStdString(active->address), _accountContent));
    }
    _accountCard->layout()->addWidget(_accountContent);
    // A child created after its parent became visible starts hidden; show() completes the swap
    // within this call.
    _accountContent->show();
}

void StakingScreen::_renderStatus() {
    _statusRefresh->setBusy(_loadingStatus);
    _bondedLine->setText("Bonded: " + QString::fromStdString(core::formatZuvo(_bonded)) + " ZUVO");
    // The bonded line is cheap and set on each render, while the labels are rebuilt only when the
    // list differs. That also keeps a text selection in an address alive through unrelated
    // renders. Unlike _sameSet(), this comparison minds the order, so a reordered list is drawn
    // again. _nominationsShown forces the first pass, when both lists are empty.
    if (_nominationsShown && _shownNominations == _nominations) return;
    _nominationsShown = true;
    _shownNominations = _nominations;
    if (_nominationsContent) {
        _nominationsContent->hide();
        _nominationsContent->deleteLater();
    }
    // The status card is not kept as a member; the bonded line's parent is that card.
    _nominationsContent = new QWidget(_bondedLine->parentWidget());
    auto* column = new QVBoxLayout(_nominationsContent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (_nominations.isEmpty()) {
        auto* none = new QLabel("No active nominations yet.", _nominationsContent);
        none->setStyleSheet("color: #fb8c00;");
        column->addWidget(none);
    } else {
        column->addWidget(ui::boldLabel("Nominating these validator(s):", _nominationsContent));
        for (const QString& address : _nominations) column->addWidget(ui::selectableLabel(address, _nominationsContent));
    }
    _nominationsColumn->addWidget(_nominationsContent);
    _nominationsContent->show();
}

// Reads the ledger first, because it can name another account under which the nominations are
// stored, then the nominations, and publishes both together. A failure of either chain read is
// logged and goes no further, so _waitForStakingRefresh() can await this repeatedly without a
// handler for it. Without a connection the shown values stay as they are.
QCoro::Task<> StakingScreen::_loadStakingStatus() {
    const auto shown = shownGuard();
    if (!shown()) co_return;
    // A copy, since the manager's active account can change while this coroutine is suspended;
    // both reads must concern the same account.
    const std::optional<core::WalletAccount> account = lookup<AccountManager>().activeAccount();

    // 2. Without an account there is nothing to read.
    if (!account) {
        _bonded.reset();
        _nominations.clear();
        render();
        co_return;
    }

    // 3. A connection that has just proved ready; otherwise silence.
    auto ensuring = _readyForRead();
    const std::optional<chain::ReadyConnection> node = co_await std::move(ensuring);
    if (!node) co_return;
    const auto api = node->api;

    // 4. Busy until the end, whatever happens.
    const _Busy busy(this, _loadingStatus);

    try {
        const QString address = QString::fromStdString(account->address);
        debugLine("STAKING: status for active account (controller?) " + address);
        // 6. The account as its own controller.
        const AccountId32 controllerId(ss58::decode(account->address).publicKey);
        // Substrate stores ledgers by controller and nominators by stash. These defaults treat the
        // account as its own stash and stand when there is no ledger or its stash cannot be used.
        AccountId32 nominatorsKey = controllerId;
        QString nominatorsAddress = address;

        // 7. The ledger; its stash, when it names one, holds the nominations.
        std::optional<core::Amount> active;
        // An inner try, so that a failed ledger read does not prevent the nominations from being
        // read under the default key.
        try {
            auto reading = api->query.staking.ledger(controllerId);
            const auto ledger = co_await std::move(reading);
            if (!shown()) co_return;
            debugLine("STAKING: ledger = " +
                   (ledger ? QString::fromStdString(platform::json::toCompact(ledger->toJson())) : QString("null")));
            if (ledger) {
                // Only the active part is taken: after unbonding 40 out of 100 this is 60,
                // although the 40 stay locked until they can be withdrawn.
                active = ledger->active.value;
                if (ledger->stash.bytes.size() == 32) {
                    try {
                        // Encoded before either default is replaced. If it throws, key and address
                        // are both still those of the account and the log names the key really
                        // used.
                        const QString stash = _addressOf(ledger->stash);
                        nominatorsKey = ledger->stash;
                        nominatorsAddress = stash;
                        debugLine("STAKING: ledger.stash = " + stash + " (using this as nominators key)");
                    } catch (const std::exception& e) {
                        debugLine("STAKING: error decoding ledger.stash: " + exceptionText(e));
                    }
                } else {
                    debugLine("STAKING: ledger.stash length=" + QString::number(ledger->stash.bytes.size()) +
                           ", expected 32");
                }
            }
        } catch (const std::exception& e) {
            debugLine("STAKING: error reading ledger: " + exceptionText(e));
        }
        // A read that throws skips the guard inside the try, yet the screen may have gone during
        // that wait, so it is asked again. The same holds after the nominations.
        if (!shown()) co_return;

        // 8. The nominations, also without a ledger.
        QStringList collected;
        try {
            auto reading = api->query.staking.nominators(nominatorsKey);
            const auto nominations = co_await std::move(reading);
            if (!shown()) co_return;
            debugLine("STAKING: nominatorsOpt = " +
                   (nominations ? QString::fromStdString(platform::json::toCompact(nominations->toJson()))
                                : QString("null")) +
                   " (runtimeType=" + (nominations ? "Nominations" : "Null") + ") for nominators key " +
                   nominatorsAddress);
            if (nominations) {
                for (const auto& target : nominations->targets) {
                    // Caught per target, so one id that cannot be encoded is left out and the rest
                    // of the list is kept.
                    try {
                        collected << _addressOf(target);
                    } catch (const std::exception& e) {
                        debugLine("STAKING: skipping target " + QString::fromStdString(platform::hex::encode(target.bytes)) +
                               ": " + exceptionText(e));
                    }
                }
            }
        } catch (const std::exception& e) {
            debugLine("STAKING: error reading nominators for active account: " + exceptionText(e));
        }
        if (!shown()) co_return;

        // 9. Both in one update.
        _bonded = active;
        // There is no suspension between the two assignments and the render, so a fresh bond is
        // never shown or compared with the nominations of an earlier read.
        _nominations = collected;
        render();
    } catch (const std::exception& e) {
        // The account's own address does not decode: what is shown stays.
        debugLine("STAKING: status error: " + exceptionText(e));
    }
}

QCoro::Task<> StakingScreen::_loadValidators() {
    const auto shown = shownGuard();
    if (!shown()) co_return;
    auto ensuring = _readyForRead();
    const std::optional<chain::ReadyConnection> node = co_await std::move(ensuring);
    if (!node) co_return;
    const auto api = node->api;

    const _Busy busy(this, _loadingValidators);

    try {
        auto reading = api->query.session.validators();
        const auto ids = co_await std::move(reading);
        if (!shown()) co_return;
        QStringList validators;
        // The list is collected in a local first: an id that cannot be encoded throws to the
        // handler below, and the entries shown so far remain complete.
        for (const auto& id : ids) validators << _addressOf(id);
        // The first validator is chosen (and written into the override field) only while
        // nothing is chosen yet.
        _validators = validators;
        // front() needs a non-empty list, hence the first test. A reload keeps the earlier choice,
        // because the selection is set by then.
        if (!validators.isEmpty() && !_selectedValidator) {
            _selectedValidator = validators.front();
            _validatorController->setText(validators.front());
            _validatorController->edit()->setCursorPosition(0);
        }
        render();
    } catch (const std::exception& e) {
        debugLine("STAKING: loadValidators error: " + exceptionText(e));
    }
}

// Marks one coroutine as running for as long as the object lives. It holds a reference to a flag
// inside the screen, so it takes its own guard for the destructor to ask.
StakingScreen::_Busy::_Busy(StakingScreen* screen, bool& flag) : _shown(screen->shownGuard()), _screen(screen), _flag(flag) {
    _flag = true;
    _screen->render();
}

// Runs on each way out of the coroutine: normal end, early co_return or exception. Once the screen
// has gone, the flag and the pointer may no longer be usable, so neither is touched. The flag is
// cleared before the render, which would otherwise draw the busy state again.
StakingScreen::_Busy::~_Busy() {
    if (!_shown()) return;
    _flag = false;
    _screen->render();
}

// Folds two outcomes into an empty result: no ready connection, and a screen that went during the
// wait. Both reads end silently on either, so they need no guard check directly after it. The gate
// calls ensureReady() itself because it must tell the two apart to show a message.
QCoro::Task<std::optional<chain::ReadyConnection>> StakingScreen::_readyForRead() {
    const auto shown = shownGuard();
    auto ensuring = lookup<ZuvoWalletProvider>().ensureReady();
    std::optional<chain::ReadyConnection> node = co_await std::move(ensuring);
    if (!shown()) co_return std::nullopt;
    co_return node;
}

// Local checks come first, then the connection, then the user, and the phrase last, so nobody is
// asked to authenticate for an invalid amount and the phrase is loaded only for a request that has
// passed everything before it. An empty result means that a message was shown, the user refused or
// the screen went; the action then just ends. Exceptions, such as one from decoding the validator,
// pass through to the action's own handler.
QCoro::Task<std::optional<StakingScreen::_Cleared>> StakingScreen::_gate(_Action action) {
    const bool bonding = action == _Action::bondAndNominate;
    const auto shown = shownGuard();
    auto& accounts = lookup<AccountManager>();

    // 2. An active account, kept for the rest of the action.
    const std::optional<core::WalletAccount> account = accounts.activeAccount();
    if (!account) {
        showSnackBar("No active account selected");
        co_return std::nullopt;
    }

    // 3. An amount above zero that a staking call can carry.
    const ui::TextField* amountField = bonding ? _bondAmountController : _unbondAmountController;
    const std::optional<core::Amount> amount = core::parseZuvoToUnits(amountField->text().trimmed().toStdString());
    // The empty optional is tested first, as the other two tests dereference it. Unparsed text, 0
    // and an amount too large for the chain's balance type all get the same message.
    if (!amount || *amount <= 0 || !core::fitsChainBalance(*amount)) {
        showSnackBar(bonding ? "Invalid amount to bond" : "Invalid amount to unbond");
        co_return std::nullopt;
    }

    // 4. The validator, decoded now: a mistyped address must not leave a bond without a
    // nomination. Its call is the action's second one.
    const generated::pallets::staking::Txs txs;
    // For bonding this is the nomination, sent after the bond; for unbonding it is the only call.
    // It is encoded before the first wait, so edits made in the form during authentication do not
    // change what gets signed.
    std::vector<uint8_t> secondCall;
    if (bonding) {
        QString validator = _validatorController->text().trimmed();
        // The field wins over the list: with B typed and A selected, B is nominated; with a blank
        // field, A is.
        if (validator.isEmpty()) validator = _selectedValidator.value_or(QString());
        if (validator.isEmpty()) {
            showSnackBar("Select or enter a validator address to nominate");
            co_return std::nullopt;
        }
        // A text that is no SS58 address of 32 bytes throws the decoder's FormatError.
        const auto target = ss58::decode(validator.toStdString()).publicKey;
        secondCall = txs.nominate({MultiAddress(MultiAddressId{target})}).encode();
    } else {
        secondCall = txs.unbond(*amount).encode();
    }

    // 5. A connection that has just proved ready; its client and API root serve the whole action.
    auto& connection = lookup<ZuvoWalletProvider>();
    auto ensuring = connection.ensureReady();
    std::optional<chain::ReadyConnection> node = co_await std::move(ensuring);
    if (!shown()) co_return std::nullopt;
    if (!node) {
        showSnackBar("Not connected to ZUVO node");
        co_return std::nullopt;
    }
    // Moved out because the bundle returned at the end will own them. node still has a value
    // afterwards, but its provider and API must not be read again.
    auto provider = std::move(node->provider);
    auto api = std::move(node->api);
    // Copied now, while the screen is known to be there; the action uses these settings after
    // further waits.
    platform::settings::Settings settings = lookup<core::WalletServices>().settings;

    // 6. The user, by device or PIN; a refusal is silent.
    auto authenticating = core::authenticateWalletForSensitiveAction(
        this, bonding ? "Authenticate to bond and nominate" : "Authenticate to unbond ZUVO");
    const core::AuthResult auth = co_await std::move(authenticating);
    if (!shown() || !auth.ok) co_return std::nullopt;

    // 7. The account's own phrase; there is no legacy migration here. It is wiped on every way
    // out of the gate, the screen gone included.
    auto loading = accounts.loadMnemonicForAccount(account->id);
    std::optional<std::string> phrase = co_await std::move(loading);
    // Captures phrase by reference, so it has to be declared after it: locals are destroyed in
    // reverse order, and the wipe runs while the string still exists.
    const auto wipePhrase = qScopeGuard([&] {
        if (phrase) chain::wipeText(*phrase);
    });
    if (!shown()) co_return std::nullopt;
    if (!phrase) {
        showSnackBar(_kNoMnemonic);
        co_return std::nullopt;
    }

    // 8. A valid BIP39 phrase.
    if (!platform::keys::bip39::isValidPhrase(chain::trimmedAscii(*phrase))) {
        showSnackBar(kInvalidMnemonic);
        co_return std::nullopt;
    }

    // 9. The key pair, which must be this account's (the phrase is wiped once it exists).
    platform::keys::AccountKeyPair keyPair = chain::keyPairOfPhrase(*phrase);
    if (!shown()) co_return std::nullopt;
    std::string signer = keyPair.address();
    // Without this comparison a phrase of another account would sign for that account, while the
    // ledger and the status concern the active one. Addresses are compared as text, so both must
    // use the same SS58 prefix; one key under two prefixes would not match.
    if (signer != account->address) {
        showSnackBar(kMnemonicMismatch);
        co_return std::nullopt;
    }

    // 10. What the wait after the action compares with.
    co_return _Cleared{*account,          *amount,   std::move(secondCall), std::move(provider),
                       std::move(api),    std::move(settings), std::move(keyPair), std::move(signer),
                       _bonded,           _nominations};
}

QCoro::Task<> StakingScreen::_bondAndNominate() {
    // 1. One action at a time on this screen; both buttons wait while it runs.
    if (_submitting) co_return;
    // No suspension lies between the test of the flag and this line, so a second press cannot slip
    // in. The object stands outside the try and therefore keeps both buttons disabled through the
    // closing dialogs too.
    const _Busy busy(this, _submitting);
    const auto shown = shownGuard();

    // Both are declared outside the try because the code after it decides by them: no failure
    // means done, a failure without a bond hash means that nothing was accepted, and a failure
    // with one means that the bond stands. C++ forbids co_await inside a handler, so the dialog
    // for the last case has to be awaited after the catch.
    std::optional<std::string> bondHash;
    std::optional<QString> failure;
    try {
        auto gate = _gate(_Action::bondAndNominate);
        std::optional<_Cleared> cleared = co_await std::move(gate);
        if (!cleared) co_return;
        // From here the action owns what it uses; the screen may go meanwhile.
        const chain::BestBlockSigningRoad road(cleared->provider, cleared->api, cleared->settings);
        const auto api = cleared->api;
        const AccountId32 accountId(ss58::decode(cleared->account.address).publicKey);

        // 1. The ledger decides between bond and bond extra. An account with a ledger is bonded,
        // whatever its active amount (all of it may be unbonding), and the chain refuses a second
        // bond in its block, fee paid: a ledger that cannot be read stops the action unsigned.
        std::optional<generated::pallets::staking::Queries::StakingLedger> ledger;
        try {
            auto reading = api->query.staking.ledger(accountId);
            ledger = co_await std::move(reading);
        } catch (const std::exception& e) {
            debugLine("STAKING: error reading ledger before bond: " + exceptionText(e));
            // Unlike the status read, this one does not take an unreadable ledger for a missing
            // one. The outer handler ends the action with bondHash unset, so the form keeps its
            // input.
            throw;
        }

        // 2. One nonce read for both extrinsics.
        auto indexing = api->rpc.system.accountNextIndex(cleared->signer);
        // The bond takes this number and the nomination the next: 7 gives 7 and 8. A second read
        // in between would depend on the node having counted the bond already, and two extrinsics
        // with the same nonce compete for one place.
        const uint64_t nonce = co_await std::move(indexing);

        // 3-4. Bond extra onto an existing ledger, otherwise a new bond paid to the stake.
        const bool extra = ledger.has_value();
        // With 100 bonded and 50 typed, bondExtra() brings the stake to 150; the typed amount is
        // what is added, not the new total.
        std::vector<uint8_t> first = extra ? api->tx.staking.bondExtra(cleared->amount).encode()
                                           : api->tx.staking.bond(cleared->amount).encode();
        auto bonding = road.signAndSubmit(*cleared->keyPair, cleared->signer, std::move(first), BigInt(nonce));
        // The turning point of the action: once this is set, an exception leads to the dialog that
        // shows the hash instead of the plain failure message.
        bondHash = co_await std::move(bonding);
        debugLine("STAKING: bond submitted: " + QString::fromStdString(*bondHash));

        // 5-6. The nomination built at the gate, with the next nonce, right behind it.
        const BigInt next = BigInt(nonce) + 1;
        auto nominating = road.signAndSubmit(*cleared->keyPair, cleared->signer, cleared->secondCall, next);
        const std::string nominateHash = co_await std::move(nominating);
        // The last signature is made, so the key is dropped here rather than kept through the
        // polling and the dialog, which lasts until the user closes it.
        cleared->keyPair.reset();
        debugLine("STAKING: nominate submitted: " + QString::fromStdString(nominateHash));
        // Both extrinsics are out by now; a screen that has gone only misses the form reset, the
        // polling and the dialog.
        if (!shown()) co_return;

        // 7-8. The form starts over; the status follows the chain for a while.
        _clearBondForm();
        // Compares with the values the gate saved before submission. A baseline taken here could
        // already include the change, if the status was refreshed in the meantime, and the wait
        // would then run to its limit.
        auto waiting = _waitForStakingRefresh(cleared->settings, cleared->bondedBefore, cleared->nominationsBefore);
        co_await std::move(waiting);
        if (!shown()) co_return;

        // 9-10. Both hashes, then back to Home with true.
        auto dialog = _showStakingSubmittedDialog(
            "Bonding / nomination submitted successfully.\n\nBond/BondExtra hash:\n" +
                QString::fromStdString(*bondHash) + "\n\nNominate hash:\n" + QString::fromStdString(nominateHash) +
                "\n\nThe wallet refreshed staking state automatically.",
            "Staking submitted");
        co_await std::move(dialog);
        if (!shown()) co_return;
        // The last step that needs the screen. What still runs afterwards is the test of failure,
        // which is unset here, and the guarded destructor of _Busy.
        navigator().pop(QVariant(true));
    } catch (const std::exception& e) {
        debugLine("STAKING: bond+nominate error: " + exceptionText(e));
        debugLine("STAKING: stack: " + exceptionType(e));
        failure = exceptionText(e);
    }
    if (!failure || !shown()) co_return;
    if (!bondHash) {
        // Nothing was accepted: the form keeps what was typed.
        showSnackBar("Bond & Nominate failed: " + *failure);
        co_return;
    }
    // The bond stands without a nomination: say so where the hash can be read, so that a second
    // press is not taken for a retry of nothing.
    _clearBondForm();
    // Detached, so the status is reloaded while the dialog is open instead of delaying it.
    startDetached(_loadStakingStatus(), "Staking status");
    auto dialog = _showStakingSubmittedDialog(
        "The bond was submitted, but no nomination was sent.\n\nBond/BondExtra hash:\n" +
            QString::fromStdString(*bondHash) + "\n\nNomination failed: " + *failure +
            "\n\nYour funds are bonded without a nominated validator. Pressing Bond & Nominate again would bond "
            "the amount again.",
        "Bond submitted, nomination not sent");
    co_await std::move(dialog);
}

// Follows the same course as _bondAndNominate() and shares its flag, but sends a single extrinsic.
// There is thus no nonce to coordinate and no half-finished outcome to explain: a failure needs
// only a message, which is not awaited and can be shown from the handler.
QCoro::Task<> StakingScreen::_unbond() {
    if (_submitting) co_return;
    const _Busy busy(this, _submitting);
    const auto shown = shownGuard();

    try {
        auto gate = _gate(_Action::unbond);
        std::optional<_Cleared> cleared = co_await std::move(gate);
        if (!cleared) co_return;
        const chain::BestBlockSigningRoad road(cleared->provider, cleared->api, cleared->settings);

        // 1-2. The unbond built at the gate; the road reads the nonce. The bond is not compared.
        auto signing = road.signAndSubmit(*cleared->keyPair, cleared->signer, cleared->secondCall);
        const std::string hash = co_await std::move(signing);
        cleared->keyPair.reset();
        debugLine("STAKING: unbond submitted: " + QString::fromStdString(hash));
        if (!shown()) co_return;

        // 3-4.
        _clearUnbondForm();
        auto waiting = _waitForStakingRefresh(cleared->settings, cleared->bondedBefore, cleared->nominationsBefore);
        co_await std::move(waiting);
        if (!shown()) co_return;

        // 5-6.
        auto dialog = _showStakingSubmittedDialog("Unbond submitted successfully.\n\nTransaction hash:\n" +
                                                      QString::fromStdString(hash) +
                                                      "\n\nThe wallet refreshed staking state automatically.",
                                                  "Unbond submitted");
        co_await std::move(dialog);
        if (!shown()) co_return;
        navigator().pop(QVariant(true));
    } catch (const std::exception& e) {
        debugLine("STAKING: unbond error: " + exceptionText(e));
        debugLine("STAKING: stack: " + exceptionType(e));
        if (shown()) showSnackBar("Unbond failed: " + exceptionText(e));
    }
}

// Reloads the status until it differs from the given values, at most ten times; with an interval
// of 6 seconds that is about a minute plus the reads. Running out is no error: it returns as usual
// and the caller goes on to its dialog. The parameters are taken by value so that the coroutine
// owns them across its suspensions.
QCoro::Task<> StakingScreen::_waitForStakingRefresh(platform::settings::Settings settings,
                                                    std::optional<core::Amount> bondedBefore,
                                                    QStringList nominationsBefore) {
    const auto shown = shownGuard();
    platform::async::Clock& clock = *settings.clock;
    for (int pass = 0; pass < 10; ++pass) {
        // The delay comes before the first read as well, since a submitted extrinsic shows in the
        // state only once a block includes it.
        auto waiting = clock.delay(settings.pollInterval);
        co_await std::move(waiting);
        if (!shown()) co_return;
        auto loading = _loadStakingStatus();
        co_await std::move(loading);
        if (!shown()) co_return;
        // One change is enough: a bond going from 100 to 150 ends the wait even if the same
        // validators were nominated again. A pass without a connection leaves both members as they
        // were and counts as unchanged.
        if (_bonded != bondedBefore || !_sameSet(_nominations, nominationsBefore)) co_return;
    }
}

// Finishes only when the dialog is closed, so callers can pop the screen right after it. The texts
// are taken by value because callers pass temporaries. isShown() is asked directly, as nothing has
// been awaited here yet.
QCoro::Task<> StakingScreen::_showStakingSubmittedDialog(QString message, QString title) {
    if (!isShown()) co_return;
    QDialog* dialog = ui::messageDialog(this, title, message, 360);
    dialog->setObjectName("stakingSubmittedDialog");
    co_await ui::awaitDialog(dialog);
}

void StakingScreen::_clearBondForm() {
    // Focus is cleared only when a widget inside this screen holds it; another window keeps its
    // own. Just the amount is emptied, so the chosen validator and the address stay for the next
    // bond.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) focused->clearFocus();
    _bondAmountController->edit()->clear();
}

void StakingScreen::_clearUnbondForm() {
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) focused->clearFocus();
    _unbondAmountController->edit()->clear();
}

} // namespace zuvo::screens
