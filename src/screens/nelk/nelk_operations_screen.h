#pragma once

#include "platform/ui/screen.h"

// moc cannot parse the coroutine headers; it does not need them.
#ifndef Q_MOC_RUN
#include "chain/nelk/nelk_call_plan.h"
#include "chain/nelk/nelk_chain_services.h"
#include "chain/nelk/nelk_post_state_checks.h"
#include "chain/phase6b/transaction_lifecycle.h"
#include "core/main/amounts.h"
#include "generated/zuvo/zuvo/zuvo.h"
#include "platform/rpc/rpc_provider.h"

#include <QCoroTask>
#endif

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace zuvo::platform::ui {
class Banner;
class DropDown;
class ScrollColumn;
class SelectableText;
class SwitchTile;
class TabBar;
class TextField;
} // namespace zuvo::platform::ui

namespace zuvo::screens {

/// "ZUVO NELK Assets & Rewards": reads an NFT at a finalized block with its approved metadata,
/// prepares the four NFT actions, and inspects and claims one SecurityBudget reward page. Every
/// button's work runs through `_run`, one at a time; a failure ends in the banner as
/// "Stopped safely: " + the error's text form. Given, when pushed, the connection's provider and
/// API root, the address of the account active at opening and Home's authentication callback.
class NelkOperationsScreen : public platform::ui::Screen {
    Q_OBJECT
public:
    /// Takes a reason text; gives the selected account's recovery phrase, or none when the user
    /// declined (or the account is no longer the one the screen was opened for).
    using Authenticate = std::function<QCoro::Task<std::optional<std::string>>(std::string reason)>;

    enum class NftAction { setPrice, buyItem, createSwap, claimSwap };

    NelkOperationsScreen(std::shared_ptr<platform::rpc::RpcProvider> provider,
                         std::shared_ptr<generated::zuvo::Zuvo> api, std::string selectedAddress,
                         Authenticate authenticate);

    static constexpr const char* kTitle = "ZUVO NELK Assets & Rewards";
    static constexpr const char* kReviewTitle = "Review exact ZUVO NELK transaction";

    /// The review dialog's text: everything that will be signed, with its fee.
    static QString reviewText(const chain::NelkPreparedReview& review);
    /// The banner's text for a final record.
    static QString endText(const chain::phase6b::TransactionLifecycleRecord& record);

    // The input parsers; each gives a value or throws a FormatError or RangeError with the
    // texts below.

    /// Trimmed; empty gives none; "^(0|[1-9][0-9]*)$" or label + " must be an unsigned
    /// integer."; above 4,294,967,295 label + " exceeds u32." (a range error).
    static std::optional<uint32_t> _optionalU32(const QString& text, const std::string& label);
    /// As `_optionalU32`; empty gives label + " is required.".
    static uint32_t _requiredU32(const QString& text, const std::string& label);
    /// Trimmed; empty gives "Validator is required.".
    static std::string _requiredText(const QString& text);
    /// Trimmed; empty gives none; the amount parser's result, zero accepted; no result or a
    /// negative amount gives label + " is not a valid ZUVK amount.".
    static std::optional<core::Amount> _optionalZuvo(const QString& text, const std::string& label);
    /// A bid: `_optionalZuvo(text, "Bid price")`, and none or zero gives "Bid price must be
    /// greater than zero.".
    static core::Amount _requiredZuvo(const QString& text);

    /// 5,000,000,000 base units: the most a reviewed operation may cost.
    static const core::Amount& _approvedOperationFeeCeiling();

    /// The name of an action as the drop-down shows it.
    static QString nameOf(NftAction action);

    const std::string& selectedAddress() const { return _selectedAddress; }
    const Authenticate& authenticate() const { return _authenticate; }
    bool busy() const { return _busy; }
    const std::optional<QString>& message() const { return _message; }
    NftAction action() const { return _action; }

protected:
    void build() override;
    void render() override;

private:
    using _Handler = QCoro::Task<> (NelkOperationsScreen::*)();

    /// Ignored while busy; otherwise busy with the banner cleared, the handler awaited, its
    /// failure shown as "Stopped safely: " + its text, and busy cleared (each while shown).
    QCoro::Task<> _run(_Handler handler);

    QCoro::Task<> _readNft();
    QCoro::Task<> _inspectReward();
    QCoro::Task<> _reviewNftAction();
    QCoro::Task<> _reviewRewardClaim();
    /// The plan of the chosen NFT action, its fields read in a fixed order.
    chain::NelkCallPlan _buildNftPlan() const;
    /// Prices `plan`, shows its review and, once confirmed, signs it once and follows it to its
    /// end; what it uses belongs to the operation, which outlives the screen.
    QCoro::Task<> _reviewAndSubmit(chain::NelkCallPlan plan, chain::NelkPostStateVerifier verifyPostState);
    /// The review dialog; true only for "Authenticate and sign once".
    QCoro::Task<bool> _confirmReview(const chain::NelkPreparedReview& review);

    void _setMessage(std::optional<QString> message);
    void _press(_Handler handler, const char* what);

    // Given at opening, kept for the screen's life; each operation takes its own copies.
    std::shared_ptr<platform::rpc::RpcProvider> _provider;
    std::shared_ptr<generated::zuvo::Zuvo> _api;
    std::string _selectedAddress;
    Authenticate _authenticate;

    NftAction _action = NftAction::setPrice;
    bool _priceSentByOfferer = true;
    bool _busy = false;
    std::optional<QString> _message;
    /// The last successful NFT read and the last reward page shown.
    std::optional<chain::NelkNftSnapshot> _nftSnapshot;
    std::optional<chain::SecurityBudgetClaimSnapshot> _rewardSnapshot;

    platform::ui::TabBar* _tabs = nullptr;
    QStackedWidget* _pages = nullptr;
    /// The pages whose results appear under the button that asked for them.
    platform::ui::ScrollColumn* _readPage = nullptr;
    platform::ui::ScrollColumn* _rewardsPage = nullptr;
    platform::ui::Banner* _banner = nullptr;

    // The ten fields; the collection and item fields appear on both NFT tabs (two widgets kept
    // in step, one text).
    platform::ui::TextField* _readCollection = nullptr;
    platform::ui::TextField* _readItem = nullptr;
    platform::ui::TextField* _collection = nullptr;
    platform::ui::TextField* _item = nullptr;
    platform::ui::TextField* _desiredCollection = nullptr;
    platform::ui::TextField* _desiredItem = nullptr;
    platform::ui::TextField* _amount = nullptr;
    platform::ui::TextField* _buyer = nullptr;
    platform::ui::TextField* _duration = nullptr;
    platform::ui::TextField* _rewardEra = nullptr;
    platform::ui::TextField* _rewardValidator = nullptr;
    platform::ui::TextField* _exposurePage = nullptr;

    platform::ui::DropDown* _actionChoice = nullptr;
    platform::ui::SwitchTile* _direction = nullptr;
    QPushButton* _readButton = nullptr;
    QPushButton* _reviewActionButton = nullptr;
    QPushButton* _inspectButton = nullptr;
    QPushButton* _claimButton = nullptr;
    platform::ui::SelectableText* _nftSnapshotText = nullptr;
    platform::ui::SelectableText* _rewardSnapshotText = nullptr;
};

} // namespace zuvo::screens
