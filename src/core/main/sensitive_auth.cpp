/*
 * Asks the user to approve a sensitive action, first through device authentication and then, if
 * that gives no yes, through a PIN dialog whose text the key store checks. Each refusal comes back
 * as a default AuthResult, with `ok` false and no PIN. The screen passed in is used again only
 * after its shown guard has been tested, because it may go away during a wait. The dialog keeps
 * the typed text just until the waiting coroutine takes it.
 */
#include "core/main/sensitive_auth.h"

#include "core/main/key_store.h"
#include "core/main/wallet_services.h"
#include "platform/errors/errors.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/screen.h"
#include "platform/ui/widgets.h"

#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

namespace zuvo::core {
namespace ui = platform::ui;
using platform::errors::errorText;

namespace {

/// "Enter PIN": under the title what the PIN approves, then one PIN field, "Cancel" and "OK".
/// The typed text is released when it closes.
class _PinPromptDialog final : public QDialog {
public:
    _PinPromptDialog(QWidget* parent, const QString& reason) : QDialog(parent), _pin(new ui::PinField("PIN", this)) {
        setWindowTitle("Enter PIN");
        setObjectName("pinPromptDialog");
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(24, 24, 24, 16);
        column->setSpacing(16);
        auto* title = ui::plainLabel("Enter PIN", this);
        title->setProperty("dialogTitle", true);
        column->addWidget(title);
        auto* why = ui::plainLabel(reason, this);
        why->setObjectName("pinPromptReason");
        why->setWordWrap(true);
        // An empty reason hides the label, so no blank line is left between the title and the
        // field.
        why->setVisible(!reason.isEmpty());
        column->addWidget(why);
        column->addWidget(_pin);
        auto* actions = new QHBoxLayout;
        actions->addStretch(1);
        auto* cancel = new ui::TextButton("Cancel", this);
        auto* ok = new ui::FilledButton("OK", this);
        // As the default button, OK is also triggered by Return in the PIN field.
        ok->setDefault(true);
        actions->addWidget(cancel);
        actions->addWidget(ok);
        column->addLayout(actions);
        setMinimumWidth(300);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        connect(ok, &QPushButton::clicked, this, [this] {
            // Stored before accept(), because accept() emits finished, and the handler below then
            // releases the field the text is read from.
            _answer = _pin->text().trimmed().toStdString();
            accept();
        });
        // finished follows accept and reject alike, so cancelling releases the field too.
        connect(this, &QDialog::finished, this, [this] { _pin->release(); });
        _pin->setFocus();
    }

    // Hands the text over and leaves none behind, so a second call gives none.
    std::optional<std::string> takeAnswer() { return std::exchange(_answer, std::nullopt); }

private:
    ui::PinField* _pin;
    std::optional<std::string> _answer;
};

} // namespace

QCoro::Task<std::optional<std::string>> showPinPrompt(ui::Screen* context, QString reason) {
    auto* dialog = new _PinPromptDialog(context, reason);
    // Becomes null if the dialog is deleted during the wait, for example together with its parent
    // screen; the raw pointer would then dangle.
    const QPointer<_PinPromptDialog> guard(dialog);
    const int result = co_await ui::awaitDialog(dialog);
    // Either condition alone means no answer. An accepted dialog with an empty field still gives
    // an empty string, which differs from none.
    if (result != QDialog::Accepted || !guard) co_return std::nullopt;
    co_return guard->takeAnswer();
}

QCoro::Task<AuthResult> authenticateWalletForSensitiveAction(ui::Screen* context, QString reason) {
    const auto shown = context->shownGuard();
    // 1. The key store, and a fresh authenticator that lives as long as this call.
    KeyStore& keyStore = context->lookup<KeyStore>();
    std::shared_ptr<platform::auth::DeviceAuthenticator> authenticator = context->lookup<WalletServices>().authenticators();

    // 2-4. Device authentication first; a refusal or an error moves on to the PIN.
    try {
        // The three answers only feed the log line and do not decide whether the prompt appears. A
        // query that throws does skip it, and the PIN is asked for instead.
        const bool canCheck = co_await authenticator->canCheckBiometrics();
        const bool supported = co_await authenticator->isDeviceSupported();
        const auto kinds = co_await authenticator->availableBiometrics();
        qDebug().noquote() << QString("LocalAuth sensitive: canCheck=%1, isSupported=%2, availableBiometrics=%3")
                                  .arg(canCheck ? "true" : "false", supported ? "true" : "false",
                                       QString::fromStdString(platform::auth::describeKinds(kinds)));
        // No PIN was typed on this path, so `ok` is true while `pin` is none; a caller that needs
        // the PIN must test for it separately.
        if (co_await authenticator->authenticate(reason.toStdString())) co_return AuthResult{true, std::nullopt};
    } catch (const std::exception& e) {
        qDebug().noquote() << "Biometric / device auth error: " + QString::fromStdString(errorText(e));
    }

    // 5. The calling screen went away meanwhile: nothing to ask on.
    if (!shown()) co_return AuthResult{};

    // 6. The PIN prompt; cancelling is a silent refusal.
    auto prompting = showPinPrompt(context, reason);
    const auto pin = co_await std::move(prompting);
    // Only none stops here; an empty text confirmed with OK goes on to the check like any other
    // PIN.
    if (!pin) co_return AuthResult{};

    // 7. Check the PIN.
    if (co_await keyStore.unlockWithPin(*pin)) co_return AuthResult{true, pin};
    if (shown()) context->showSnackBar("Invalid PIN");
    co_return AuthResult{};
}

} // namespace zuvo::core
