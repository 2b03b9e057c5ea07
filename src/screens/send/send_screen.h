#pragma once

#include "platform/ui/screen.h"

// moc cannot parse the coroutine headers; it does not need them.
#ifndef Q_MOC_RUN
#include "chain/zuvo_wallet_provider.h"
#include "core/main/amounts.h"
#include "core/main/wallet_account.h"

#include <QCoroTask>
#endif

#include <optional>
#include <string>

class QLabel;
class QPushButton;

namespace zuvo::platform::ui {
class TextField;
}

namespace zuvo::screens {

/// "Send Funds": a balance transfer from the active account, and before it, if the user wishes,
/// its fee. Both actions pass the same gate (account, amount, connection, authentication, the
/// account's own recovery phrase) and then call the transfer service. Pushed by Home for a
/// boolean result: true after a submitted transfer.
class SendScreen : public platform::ui::Screen {
    Q_OBJECT
public:
    SendScreen() = default;

    /// Labels of the screen's texts that tests and Home refer to.
    static constexpr const char* kRecipientLabel = "Recipient Address";
    static constexpr const char* kAmountLabel = "Amount (ZUVO)";

protected:
    void build() override;
    void render() override;

private:
    enum class _Action { send, estimateFee };

    /// What the gate hands on once every check passed; the action wipes `phrase` however it
    /// ends. `node` is the connection as the check proved it; the action uses it to its end,
    /// whatever happens to the shared one meanwhile.
    struct _Cleared {
        core::WalletAccount account;
        core::Amount amount;
        std::string phrase;
        chain::ReadyConnection node;
    };

    QCoro::Task<> _send();
    QCoro::Task<> _estimateFee();
    QCoro::Task<> _showSubmittedDialog(QString hash);
    void _scanRecipientAddress();

    /// Runs the checks in order; none when one failed (its message is shown) or the screen went.
    QCoro::Task<std::optional<_Cleared>> _gate(_Action action);

    platform::ui::TextField* _recipientController = nullptr;
    platform::ui::TextField* _amountController = nullptr;
    QLabel* _feeLine = nullptr;
    QPushButton* _estimateButton = nullptr;
    QPushButton* _sendButton = nullptr;

    std::optional<core::Amount> _estimatedFee;
    bool _estimating = false;
    bool _sending = false;
    /// A run of the action is in flight, gate included: a second press is ignored.
    bool _sendRunning = false;
    bool _estimateRunning = false;
};

} // namespace zuvo::screens
