/*
 * Builds the page that adds an account and runs the add itself. build() lays out both halves, the
 * phrase field and the note about a generated phrase, and _showImport keeps just one of them
 * visible. The button starts _create, which checks the input, hands name and optional phrase to
 * AccountManager, and then replaces this route with home. _busy spans that whole run, and after
 * the wait the screen is touched only while it is still shown.
 */
#include "core/main/add_account_screen.h"

#include "core/main/account_manager.h"
#include "core/main/wallet_services.h"
#include "platform/async/detach.h"
#include "platform/errors/errors.h"
#include "platform/keys/bip39.h"
#include "platform/ui/focus.h"
#include "platform/ui/navigator.h"
#include "platform/ui/scaffold.h"
#include "platform/ui/widgets.h"

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>

#include <optional>
#include <string>

namespace zuvo::core {
namespace ui = platform::ui;
using platform::async::startDetached;
using platform::errors::errorText;

void AddAccountScreen::build() {
    auto* body = new ui::ScrollColumn(this, ui::ScrollColumn::Surface::card);
    QWidget* content = body->content();
    auto* column = body->column();
    _name = new ui::TextField("Account Name", content);
    column->addWidget(_name);
    column->addSpacing(16);
    column->addWidget(ui::boldLabel("Create Account", content));
    column->addSpacing(8);
    auto* choose = ui::plainLabel("Choose how to create this account:\n• Create new mnemonic (default)\n• Import existing mnemonic", content);
    choose->setWordWrap(true);
    column->addWidget(choose);
    column->addSpacing(8);
    _import = new ui::SwitchTile("Import existing mnemonic",
                                 "Off: create new mnemonic in background\nOn: use an existing seed phrase", content);
    column->addWidget(_import);
    column->addSpacing(8);

    _importPart = new QWidget(content);
    auto* importColumn = new QVBoxLayout(_importPart);
    importColumn->setContentsMargins(0, 0, 0, 0);
    importColumn->addWidget(ui::boldLabel("Paste your existing 12/24-word mnemonic here.", _importPart));
    importColumn->addSpacing(8);
    _phrase = new ui::MultiLineField("12/24-word mnemonic", 2, 4, _importPart);
    importColumn->addWidget(_phrase);
    column->addWidget(_importPart);

    _createPart = ui::plainLabel(
        "A new mnemonic will be generated in the background when you create this account.\n\nOn the Accounts screen, "
        "you will see the mnemonic under your new account to save it. After that, it will not be displayed again.",
        content);
    // _createPart is held as a plain QWidget because _showImport needs nothing but setVisible, so
    // the cast is what reaches setWordWrap.
    static_cast<QLabel*>(_createPart)->setWordWrap(true);
    column->addWidget(_createPart);
    column->addSpacing(16);
    _createButton = new ui::FilledButton(ui::IconKind::check, "Create Account", content);
    column->addWidget(_createButton);
    column->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ui::ZuvoScaffold(new ui::AppBar("Create Account"), body));

    // Sets the opening state by hand, since toggled fires only on a change. It has to come after
    // _phrase, _importPart and _createPart are created, because _showImport dereferences all
    // three.
    _showImport(false);
    connect(_import->toggle(), &QAbstractButton::toggled, this, [this](bool on) { _showImport(on); });
    // A click handler cannot await, so the coroutine is started detached.
    connect(_createButton, &QPushButton::clicked, this, [this] { startDetached(_create(), "Add account"); });
    focusOnOpen(_name);
}

// Clearing on switch-off means a phrase pasted earlier does not come back when the switch is
// turned on again.
void AddAccountScreen::_showImport(bool on) {
    // Turning the switch off forgets a pasted phrase.
    if (!on) _phrase->clear();
    _importPart->setVisible(on);
    _createPart->setVisible(!on);
}

// The flag stops a second run, while the disabled button and its text show the state to the user.
void AddAccountScreen::_setBusy(bool busy) {
    _busy = busy;
    ui::setEnabledKeepingFocus(_createButton, !busy);
    _createButton->setText(busy ? "Saving..." : "Create Account");
}

QCoro::Task<> AddAccountScreen::_create() {
    // Between this test and _setBusy(true) nothing suspends, so two quick clicks cannot both get
    // past it.
    if (_busy) co_return;
    // 1. A name is required.
    const std::string name = _name->text().trimmed().toStdString();
    if (name.empty()) {
        showSnackBar("Please enter a name");
        co_return;
    }
    // Taken before the co_await, because the user may leave while the account is being added.
    // Members such as _createButton may be used afterwards only if shown() still holds.
    const auto shown = shownGuard();
    AccountManager& accounts = lookup<AccountManager>();
    auto& services = lookup<WalletServices>();
    // 2. Busy until the end, whatever happens.
    _setBusy(true);
    // 3. An imported phrase must be a valid BIP39 phrase; without the switch a new one is made.
    std::optional<std::string> phrase;
    if (_import->isChecked()) {
        phrase = _phrase->text().trimmed().toStdString();
        // Text of spaces or line breaks trims to empty and gets this message instead of the BIP39
        // one. The early returns release the button themselves, as they skip step 7.
        if (phrase->empty()) {
            showSnackBar("Please paste a mnemonic to import.");
            _setBusy(false);
            co_return;
        }
        if (!platform::keys::bip39::isValidPhrase(*phrase)) {
            showSnackBar("Imported mnemonic is not a valid BIP39 phrase.");
            _setBusy(false);
            co_return;
        }
    }
    // 4-6. Add it, then home in place of this route.
    try {
        // With the switch off, phrase is still nullopt here, which tells an import from a new
        // phrase.
        co_await accounts.addAccount(name, phrase);
        if (shown()) navigator().replace(services.makeHome());
    } catch (const std::exception& e) {
        if (shown()) showSnackBar("Failed to add account: " + QString::fromStdString(errorText(e)));
    }
    // 7.
    if (shown()) _setBusy(false);
}

} // namespace zuvo::core
