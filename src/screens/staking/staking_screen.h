#pragma once

#include "platform/ui/screen.h"

// moc cannot parse the coroutine headers; it does not need them.
#ifndef Q_MOC_RUN
#include "chain/zuvo_wallet_provider.h"
#include "core/main/amounts.h"
#include "core/main/wallet_account.h"
#include "generated/zuvo/zuvo/zuvo.h"
#include "platform/keys/account_key_pair.h"
#include "platform/rpc/rpc_provider.h"
#include "platform/settings/settings.h"

#include <QCoroTask>
#endif

#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zuvo::platform::ui {
class DropDown;
class TextField;
} // namespace zuvo::platform::ui

namespace zuvo::screens {

class BusyIconButton;

/// "Staking": the active account's bond and nominations, the session's validators, and the two
/// staking actions, "Bond & Nominate" (bond or bond extra, then nominate one validator) and
/// "Unbond". The screen signs and submits its own extrinsics on the best-block road. Pushed by
/// Home for a boolean result: true after a submitted action.
class StakingScreen : public platform::ui::Screen {
    Q_OBJECT
public:
    StakingScreen() = default;

    /// Labels of the screen's fields that tests refer to.
    static constexpr const char* kBondAmountLabel = "Amount to bond (ZUVO)";
    static constexpr const char* kValidatorLabel = "Validator stash address (optional override)";
    static constexpr const char* kUnbondAmountLabel = "Amount to unbond (ZUVO)";
    static constexpr const char* kValidatorChoiceLabel = "Select validator";

protected:
    void build() override;
    void render() override;

private:
    enum class _Action { bondAndNominate, unbond };

    /// What an action owns once its gate passed; nothing of it is read from the screen again.
    struct _Cleared {
        core::WalletAccount account;
        core::Amount amount;
        /// Staking.nominate of the checked validator (Bond & Nominate), or Staking.unbond.
        std::vector<uint8_t> secondCall;
        std::shared_ptr<platform::rpc::RpcProvider> provider;
        std::shared_ptr<generated::zuvo::Zuvo> api;
        platform::settings::Settings settings;
        std::optional<platform::keys::AccountKeyPair> keyPair;
        std::string signer;
        std::optional<core::Amount> bondedBefore;
        QStringList nominationsBefore;
    };

    /// Sets a busy flag (and shows it) for its life; clears it at the end while the screen is shown.
    class _Busy {
    public:
        _Busy(StakingScreen* screen, bool& flag);
        ~_Busy();
        _Busy(const _Busy&) = delete;
        _Busy& operator=(const _Busy&) = delete;

    private:
        platform::ui::ShownGuard _shown;
        StakingScreen* _screen;
        bool& _flag;
    };

    /// The connection for a status or validator read once it has proved ready; none (and
    /// nothing said) without one, or when the screen went meanwhile.
    QCoro::Task<std::optional<chain::ReadyConnection>> _readyForRead();
    QCoro::Task<> _loadStakingStatus();
    QCoro::Task<> _loadValidators();
    QCoro::Task<> _bondAndNominate();
    QCoro::Task<> _unbond();
    /// The checks of both actions in order; none when one failed (its message is shown) or the
    /// screen went. Errors of its steps are thrown to the action.
    QCoro::Task<std::optional<_Cleared>> _gate(_Action action);
    /// Up to 10 status reads, one poll interval apart, until the bond or the nominations differ.
    QCoro::Task<> _waitForStakingRefresh(platform::settings::Settings settings, std::optional<core::Amount> bondedBefore,
                                         QStringList nominationsBefore);
    QCoro::Task<> _showStakingSubmittedDialog(QString message, QString title);
    void _clearBondForm();
    void _clearUnbondForm();

    void _renderAccount();
    void _renderStatus();

    platform::ui::TextField* _bondAmountController = nullptr;
    platform::ui::TextField* _validatorController = nullptr;
    platform::ui::TextField* _unbondAmountController = nullptr;
    bool _submitting = false;
    std::optional<core::Amount> _bonded;
    QStringList _nominations;
    bool _loadingStatus = false;
    QStringList _validators;
    std::optional<QString> _selectedValidator;
    bool _loadingValidators = false;

    QWidget* _accountCard = nullptr;
    QWidget* _accountContent = nullptr;
    /// The account the account block shows, so that it is made again only when that changes.
    std::optional<core::WalletAccount> _shownAccount;
    bool _accountShown = false;
    BusyIconButton* _statusRefresh = nullptr;
    QLabel* _bondedLine = nullptr;
    QVBoxLayout* _nominationsColumn = nullptr;
    QWidget* _nominationsContent = nullptr;
    QStringList _shownNominations;
    bool _nominationsShown = false;
    platform::ui::DropDown* _validatorChoice = nullptr;
    BusyIconButton* _validatorsReload = nullptr;
    QPushButton* _bondButton = nullptr;
    QPushButton* _unbondButton = nullptr;
};

} // namespace zuvo::screens
