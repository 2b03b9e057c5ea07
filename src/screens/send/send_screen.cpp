/*
 * Draws the form for sending ZUVO and runs its two actions, sending a transfer and estimating its
 * fee. Both actions pass through one gate, which checks account, amount, connection, user and
 * recovery phrase in that order and hands back what a transaction service needs, or nothing once a
 * step has refused. The actions are coroutines that wait on the network, on dialogs and on
 * storage, so each asks after a wait whether the screen is still shown before touching it again.
 * They share the form's state through member fields, and render() turns those fields into what the
 * widgets show. The recovery phrase is passed along in local values and wiped as they go out of
 * use.
 */
#include "screens/send/send_screen.h"

#include "chain/phrase_key_pair.h"
#include "chain/tx_service.h"
#include "chain/zuvo_wallet_provider.h"
#include "core/main/account_manager.h"
#include "core/main/legacy_mnemonic.h"
#include "core/main/sensitive_auth.h"
#include "core/main/text.h"
#include "core/main/wallet_services.h"
#include "platform/async/detach.h"
#include "platform/errors/errors.h"
#include "platform/keys/account_key_pair.h"
#include "platform/keys/bip39.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/focus.h"
#include "platform/ui/navigator.h"
#include "platform/ui/scaffold.h"
#include "platform/ui/widgets.h"
#include "screens/action_text.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace zuvo::screens {
namespace ui = platform::ui;

namespace {

// Shown when neither the account's own entry nor the legacy record gave a phrase; the fee wording
// below differs only in what it says is blocked.
const QString _kNoMnemonicForSend =
    "No mnemonic stored for this account on this device.\n"
    "Please remove and re-add this account (with its seed phrase) to enable sending.";
const QString _kNoMnemonicForFee =
    "No mnemonic stored for this account on this device.\n"
    "Please remove and re-add this account (with its seed phrase) to enable fee estimation and sending.";

} // namespace

// Creates the widgets, connects them, and only then calls render(), which dereferences the fee
// line and both buttons and so needs them to exist.
void SendScreen::build() {
    // On a card like the other screens' forms: the fields' captions stay readable over the
    // background picture.
    auto* body = new ui::ScrollColumn(this, ui::ScrollColumn::Surface::card);
    QWidget* content = body->content();
    QVBoxLayout* column = body->column();
    column->setSpacing(16);

    _recipientController = new ui::TextField(kRecipientLabel, content);
    _recipientController->keepWholeTextInView();
    auto* scan = new ui::IconButton(ui::IconKind::qrCode, "Scan recipient QR code", 24, content);
    auto* recipientRow = new QHBoxLayout;
    recipientRow->setSpacing(4);
    recipientRow->addWidget(_recipientController, 1);
    recipientRow->addWidget(scan, 0, Qt::AlignBottom);
    column->addLayout(recipientRow);

    _amountController = new ui::TextField(kAmountLabel, content);
    _amountController->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(_amountController);

    _feeLine = ui::boldLabel(QString(), content);
    _feeLine->setObjectName("estimatedFee");
    column->addWidget(_feeLine);

    _estimateButton = new ui::FilledButton("Estimate Fee", content);
    _sendButton = new ui::FilledButton("Send", content);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    actions->addWidget(_estimateButton, 1);
    actions->addWidget(_sendButton, 1);
    column->addLayout(actions);
    column->addStretch(1);

    connect(scan, &QAbstractButton::clicked, this, [this] { _scanRecipientAddress(); });
    // The click handler returns while the coroutine is still waiting, so the window stays
    // responsive. Failures are caught inside _estimateFee() and _send() themselves, which turn
    // them into snack bar messages.
    connect(_estimateButton, &QAbstractButton::clicked, this,
            [this] { platform::async::startDetached(_estimateFee(), "Estimate fee"); });
    connect(_sendButton, &QAbstractButton::clicked, this,
            [this] { platform::async::startDetached(_send(), "Send"); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ui::ZuvoScaffold(new ui::AppBar("Send Funds"), body));
    render();
    focusOnOpen(_recipientController);
}

// Derives the fee line and button states from _estimatedFee, _estimating and _sending, so code
// that changes one of these has to call this afterwards. The two buttons are independent: a
// running estimate leaves Send enabled, and the reverse.
void SendScreen::render() {
    _feeLine->setVisible(_estimatedFee.has_value());
    if (_estimatedFee) {
        _feeLine->setText("Estimated Fee: " + QString::fromStdString(core::formatZuvo(_estimatedFee)) + " ZUVO");
    }
    _estimateButton->setText(_estimating ? "Estimating..." : "Estimate Fee");
    ui::setEnabledKeepingFocus(_estimateButton, !_estimating);
    _sendButton->setText(_sending ? "Sending..." : "Send");
    ui::setEnabledKeepingFocus(_sendButton, !_sending);
}

void SendScreen::_scanRecipientAddress() {
    showSnackBar("Camera QR scanning is available in the Android wallet. Paste the public recipient address on this "
                 "platform.");
}

// Runs the checks from cheap local ones to those that wait or prompt, so a bad amount is refused
// before the user is asked to authenticate. An empty result means the action just ends, since any
// message was already shown here. Exceptions are not caught here; they reach the caller's outer
// catch.
QCoro::Task<std::optional<SendScreen::_Cleared>> SendScreen::_gate(_Action action) {
    const bool sending = action == _Action::send;
    const auto shown = shownGuard();
    auto& accounts = lookup<core::AccountManager>();

    // 1. An active account, kept for the rest of the action.
    const std::optional<core::WalletAccount> account = accounts.activeAccount();
    if (!account) {
        showSnackBar("No active account selected");
        co_return std::nullopt;
    }

    // 2. An amount above zero that a transfer can carry.
    const std::optional<core::Amount> amount =
        core::parseZuvoToUnits(_amountController->text().trimmed().toStdString());
    // The empty case is tested first because the other two tests dereference the amount. An entry
    // of " 0 " is trimmed and then refused as zero, with the same message as text that does not
    // parse.
    if (!amount || *amount <= 0 || !core::fitsChainBalance(*amount)) {
        showSnackBar("Invalid amount");
        co_return std::nullopt;
    }

    // 3. A connection that has just proved ready.
    if (sending) debugLine("SEND: ensuring connection...");
    auto ensuring = lookup<chain::ZuvoWalletProvider>().ensureReady();
    std::optional<chain::ReadyConnection> node = co_await std::move(ensuring);
    // The guard is a local value, so it can still be asked when the screen is gone; showSnackBar()
    // on the next lines could not be used then.
    if (!shown()) co_return std::nullopt;
    if (!node) {
        showSnackBar("Not connected to ZUVO node");
        co_return std::nullopt;
    }

    // 4. The user, by device or PIN; a refusal is silent.
    if (sending) debugLine("SEND: authenticating...");
    const QString reason = sending ? "Authenticate to send ZUVO" : "Authenticate to estimate fee for this transfer";
    auto authenticating = core::authenticateWalletForSensitiveAction(this, reason);
    const core::AuthResult auth = co_await std::move(authenticating);
    if (!shown()) co_return std::nullopt;
    if (!auth.ok) {
        if (sending) debugLine("SEND: auth failed/cancelled");
        co_return std::nullopt;
    }

    // 5. The account's phrase, or the legacy record's once a PIN was typed. This copy, and the
    // trimmed one below, are wiped on every way out of the gate, the screen gone included.
    auto loading = accounts.loadMnemonicForAccount(account->id);
    std::optional<std::string> phrase = co_await std::move(loading);
    // Captures the optional by reference, so a legacy phrase assigned to it further down is wiped
    // too. It is declared after the phrase and therefore runs before the phrase is destroyed.
    const auto wipePhrase = qScopeGuard([&] {
        if (phrase) chain::wipeText(*phrase);
    });
    if (!shown()) co_return std::nullopt;
    if (!phrase) {
        debugLine(sending ? "SEND: no per-account mnemonic, trying legacy migration..."
                       : "FEE: no per-account mnemonic, trying legacy migration...");
        platform::store::SecureStore& store = *lookup<core::WalletServices>().store;
        auto migrating = core::_tryLoadLegacyMnemonicForAccount(store, account->address, auth.pin);
        phrase = co_await std::move(migrating);
        if (!shown()) co_return std::nullopt;
        if (phrase) {
            // Saves the legacy phrase under the account's id, where the load at the start of this
            // step looks first.
            auto storing = accounts.storeMnemonicForAccount(account->id, *phrase, false);
            co_await std::move(storing);
            if (!shown()) co_return std::nullopt;
        }
    }
    // Tested again because the legacy attempt may also have ended without a phrase.
    if (!phrase) {
        showSnackBar(sending ? _kNoMnemonicForSend : _kNoMnemonicForFee);
        co_return std::nullopt;
    }

    // 6. A valid BIP39 phrase.
    std::string mnemonic = core::trimmed(*phrase);
    // On success the text has already been moved into the result when this runs, so it clears what
    // is left in the local string, and wiping the moved phrase becomes the caller's duty.
    const auto wipeMnemonic = qScopeGuard([&] { chain::wipeText(mnemonic); });
    if (!platform::keys::bip39::isValidPhrase(mnemonic)) {
        showSnackBar(kInvalidMnemonic);
        if (sending) debugLine("SEND: invalid BIP39 mnemonic for active account, aborting send.");
        co_return std::nullopt;
    }

    // 7. The phrase belongs to this account.
    const std::string signer = platform::keys::AccountKeyPair::fromPhrase(mnemonic).address();
    if (sending) {
        debugLine("SEND: UI active address: " + QString::fromStdString(account->address));
        debugLine("SEND: signer address:    " + QString::fromStdString(signer));
    }
    if (signer != account->address) {
        showSnackBar(kMnemonicMismatch);
        co_return std::nullopt;
    }
    co_return _Cleared{*account, *amount, std::move(mnemonic), std::move(*node)};
}

// Passes the gate, submits, resets the form, shows the hash and closes the screen. The inner catch
// covers submission alone; the outer one covers the remaining steps.
QCoro::Task<> SendScreen::_send() {
    // A press while a run is in flight (its gate included) would submit a second transfer.
    if (_sendRunning) co_return;
    // Set from the first press, while _sending turns true only after the gate. The button stays
    // enabled during the gate, so this flag is what stops a second run there.
    _sendRunning = true;
    const auto shown = shownGuard();
    bool busy = false;
    // Runs on each way out, early returns and exceptions included. With the screen gone it leaves
    // the members alone; when the gate refused, busy is still false and there is nothing to
    // redraw.
    const auto end = qScopeGuard([&] {
        if (!shown()) return;
        _sendRunning = false;
        if (busy) {
            _sending = false;
            render();
        }
    });

    debugLine("SEND: tapped");
    try {
        auto gate = _gate(_Action::send);
        std::optional<_Cleared> cleared = co_await std::move(gate);
        const auto wipe = qScopeGuard([&] {
            if (cleared) chain::wipeText(cleared->phrase);
        });
        if (!cleared || !shown()) co_return;

        // 2. Busy from here on.
        _sending = true;
        // Tells the guard above that _sending was set and must be undone.
        busy = true;
        render();

        // 3. Sign and submit.
        std::string hash;
        try {
            debugLine("SEND: building and submitting extrinsic...");
            // Uses the provider and API of the connection the gate has just found ready.
            const chain::TxService service(cleared->node.provider, cleared->node.api,
                                           lookup<core::WalletServices>().settings);
            auto sending = service.sendTransfer(cleared->amount, cleared->phrase,
                                                _recipientController->text().trimmed().toStdString());
            hash = co_await std::move(sending);
        } catch (const std::exception& e) {
            // 6. The fields keep what was typed.
            debugLine("SEND: sendTransfer threw: " + exceptionText(e));
            if (shown()) showSnackBar("Send failed: " + exceptionText(e));
            co_return;
        }
        // The transfer is already submitted here, so leaving the screen skips only the form reset
        // and the dialog.
        if (!shown()) co_return;

        // 4. Submitted: the form starts over.
        const QString submitted = QString::fromStdString(hash);
        debugLine("SEND: Transaction submitted: " + submitted);
        if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) focused->clearFocus();
        _recipientController->edit()->clear();
        _amountController->edit()->clear();
        // The old estimate belonged to the transfer just sent; render() now hides its line. The
        // button still reads "Sending..." because _sending is cleared only at the end.
        _estimatedFee.reset();
        render();

        // 5. The hash, then back to Home with true.
        auto dialog = _showSubmittedDialog(submitted);
        co_await std::move(dialog);
        if (!shown()) co_return;
        // Reached only after the dialog has closed, so the user sees the hash before the screen
        // goes away.
        navigator().pop(QVariant(true));
    } catch (const std::exception& e) {
        // 8. A failure of the gate's own steps (the secure store, the PIN check).
        debugLine("SEND: unexpected error: " + exceptionText(e));
        debugLine("SEND: stack: " + exceptionType(e));
        if (shown()) showSnackBar("Unexpected send error: " + exceptionText(e));
    }
}

// Follows the same pattern as _send() with flags of its own. It needs the full gate,
// authentication included, because the service's estimate takes the recovery phrase as well.
QCoro::Task<> SendScreen::_estimateFee() {
    if (_estimateRunning) co_return;
    _estimateRunning = true;
    const auto shown = shownGuard();
    bool busy = false;
    const auto end = qScopeGuard([&] {
        if (!shown()) return;
        _estimateRunning = false;
        if (busy) {
            _estimating = false;
            render();
        }
    });

    try {
        auto gate = _gate(_Action::estimateFee);
        std::optional<_Cleared> cleared = co_await std::move(gate);
        const auto wipe = qScopeGuard([&] {
            if (cleared) chain::wipeText(cleared->phrase);
        });
        if (!cleared || !shown()) co_return;

        _estimating = true;
        busy = true;
        render();

        const chain::TxService service(cleared->node.provider, cleared->node.api,
                                       lookup<core::WalletServices>().settings);
        auto estimating = service.estimateFee(cleared->amount, cleared->phrase,
                                              _recipientController->text().trimmed().toStdString());
        const std::optional<chain::BigInt> fee = co_await std::move(estimating);
        if (!shown()) co_return;
        // A missing fee clears any earlier figure, unlike an exception, which leaves it in place.
        if (!fee) {
            _estimatedFee.reset();
            showSnackBar("Fee estimation not available (node did not return partialFee).");
        } else {
            _estimatedFee = *fee;
        }
        // Shows the new fee at once; the guard draws again afterwards to give the button its
        // normal text back.
        render();
    } catch (const std::exception& e) {
        // The fee shown stays as it was.
        debugLine("FEE: unexpected error: " + exceptionText(e));
        debugLine("FEE: stack: " + exceptionType(e));
        if (shown()) showSnackBar("Unexpected fee estimation error: " + exceptionText(e));
    }
}

// Takes the hash by value, so the coroutine holds its own copy while the dialog is open.
QCoro::Task<> SendScreen::_showSubmittedDialog(QString hash) {
    QDialog* dialog = ui::messageDialog(this, "Transfer submitted",
                                        "Your transfer was submitted successfully.\n"
                                        "The wallet will now refresh your balance automatically.\n\n"
                                        "Transaction hash:\n" + hash,
                                        320);
    dialog->setObjectName("transferSubmittedDialog");
    co_await ui::awaitDialog(dialog);
}

} // namespace zuvo::screens
