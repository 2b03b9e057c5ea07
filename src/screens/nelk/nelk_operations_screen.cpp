/*
 * Runs three tabs that read an NFT, sign an NFT action, and inspect or claim a reward page. A
 * button starts a detached coroutine, _run, which admits one action at a time, awaits the chosen
 * handler and turns an exception into banner text. Handlers parse their fields first, then ask the
 * chain, and leave results in members that render() copies to the widgets. Both signing paths meet
 * in _reviewAndSubmit: pricing, fee ceiling, dialog, submission. The screen may go away during a
 * co_await, so the shown guard is asked before its members are touched again.
 */
#include "screens/nelk/nelk_operations_screen.h"

#include "chain/nelk/nelk_transaction_executor.h"
#include "chain/phase6b/transaction_journal.h"
#include "core/main/text.h"
#include "core/main/wallet_services.h"
#include "core/zuvo_chain/zuvo_chain.h"
#include "platform/async/detach.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/ui/banner.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/drop_down.h"
#include "platform/ui/focus.h"
#include "platform/ui/scaffold.h"
#include "platform/ui/tab_bar.h"
#include "platform/ui/widgets.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zuvo::screens {
namespace ui = platform::ui;
using platform::errors::FormatError;
using platform::errors::RangeError;
using platform::errors::StateError;
using platform::errors::errorText;
using chain::phase6b::TransactionLifecycleRecord;
using chain::phase6b::TransactionLifecycleState;

namespace {

// The order matters: a tab's index goes straight to the page stack as its page number, so build()
// must add the pages in this same order.
const QStringList _kTabs = {"NFT read", "NFT actions", "Rewards"};

constexpr const char* _kReadIntro =
    "Reads ownership and metadata at one finalized block. Only the four approved IPFS objects are accepted, fetched "
    "over HTTPS, length-checked and SHA-256 verified.";
constexpr const char* _kRewardsIntro =
    "Uses SecurityBudget.claim_reward_page. It does not use Staking.payout_stakers and it never selects recipients.";

/// A field with its starting text and keyboard hint.
ui::TextField* _field(QWidget* parent, const QString& label, const QString& initial = QString(),
                      Qt::InputMethodHints hints = Qt::ImhNone) {
    auto* field = new ui::TextField(label, parent);
    field->setText(initial);
    // The hints steer the input method and do not validate what is typed; the parsers below decide
    // what counts as a number.
    field->edit()->setInputMethodHints(hints);
    return field;
}

/// Two fields that show one text: typing into either changes both.
void _keepInStep(ui::TextField* a, ui::TextField* b) {
    // The other line edit is the context object, so Qt drops this link once that edit is
    // destroyed.
    QObject::connect(a->edit(), &QLineEdit::textChanged, b->edit(), [b](const QString& text) {
        // Typing 7 into a writes 7 into b; b's own signal then finds a already at 7 and stops
        // there. Without the comparison, the field being typed in would be written to again on
        // each change.
        if (b->text() != text) b->setText(text);
    });
    QObject::connect(b->edit(), &QLineEdit::textChanged, a->edit(), [a](const QString& text) {
        if (a->text() != text) a->setText(text);
    });
}

QString _flag(bool value) {
    return value ? "true" : "false";
}

// A string_view need not end in a null character, so the length is passed along with the pointer.
// The bytes are decoded as UTF-8.
QString _text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString _nftSnapshotLines(const chain::NelkNftSnapshot& snapshot) {
    return "Owner: " + _text(snapshot.owner) + "\nSelected account owns it: " + _flag(snapshot.ownedBySelected) +
           "\nURI: " + _text(snapshot.reference) + "\nSHA-256: " + _text(snapshot.metadata.sha256Hex) +
           "\nMetadata:\n" + _text(platform::json::toIndented(platform::json::Value(snapshot.metadata.json)));
}

// Eligibility comes from the same eligible() that gates the claim, so the text and the gate agree
// about any one snapshot.
QString _rewardSnapshotLines(const chain::SecurityBudgetClaimSnapshot& snapshot) {
    return "Eligible: " + _flag(snapshot.eligible()) + "\nPoints: " + QString::number(snapshot.points) +
           "\nPage count: " + QString::number(snapshot.pageCount) +
           "\nEra liability: " + _text(core::zuvo_chain::formatZuvo(snapshot.eraLiability)) +
           " ZUVK\nClaimed: " + _flag(snapshot.claimed) + "\nExpired: " + _flag(snapshot.expired);
}

// A record may carry no hash; the text then ends after the state's name. This serves both a final
// record that did not succeed and an error that came after a hash was journalled.
QString _reconciliationText(const TransactionLifecycleRecord& record) {
    return "Transaction requires reconciliation: " + _text(chain::phase6b::name(record.state())) + " " +
           _text(record.txHash().value_or(""));
}

/// What one reviewed operation uses from its start to its end. It belongs to the operation,
/// not to the screen: the user may leave while the transaction is watched, and the work goes on
/// to its journalled end.
struct _Operation {
    // The operation shares ownership of the provider, the API, the journal and the executor, and
    // holds its own settings, address and authentication callback, so none of these has to be
    // fetched from the screen once the work has begun.
    std::shared_ptr<platform::rpc::RpcProvider> provider;
    std::shared_ptr<generated::zuvo::Zuvo> api;
    platform::settings::Settings settings;
    NelkOperationsScreen::Authenticate authenticate;
    std::string signerAddress;
    std::shared_ptr<chain::phase6b::Phase6bTransactionJournal> journal;
    std::shared_ptr<chain::NelkTransactionExecutor> executor;
    /// The last record the runner delivered.
    std::optional<TransactionLifecycleRecord> last;
};

/// Signs the reviewed plan once, submits it and follows it to its final record.
QCoro::Task<TransactionLifecycleRecord> _submitReviewed(std::shared_ptr<_Operation> operation,
                                                        chain::NelkPreparedReview review,
                                                        chain::NelkPostStateVerifier verifyPostState,
                                                        std::function<void(const TransactionLifecycleRecord&)> onUpdate) {
    // The operation comes in by value, so this coroutine's frame keeps the executor alive until
    // the final record is there. The fee ceiling is handed over too, so the executor receives the
    // same limit that was checked before the dialog.
    auto submitting = operation->executor->submitReviewed(operation->authenticate,
                                                          NelkOperationsScreen::_approvedOperationFeeCeiling(),
                                                          std::move(onUpdate), std::move(review),
                                                          std::move(verifyPostState));
    TransactionLifecycleRecord record = co_await std::move(submitting);
    co_return record;
}

QLabel* _paragraph(QWidget* parent, const QString& text) {
    auto* label = new QLabel(parent);
    // Set before the text, so that nothing in it is taken for markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    return label;
}

/// One tab's page: a scrolling column on a readable card.
ui::ScrollColumn* _page(QWidget* parent) {
    auto* page = new ui::ScrollColumn(parent, ui::ScrollColumn::Surface::card);
    page->column()->setSpacing(12);
    return page;
}

} // namespace

// Only stores what the operations need. The widgets are made in build(), which has to run before
// render() can touch them.
NelkOperationsScreen::NelkOperationsScreen(std::shared_ptr<platform::rpc::RpcProvider> provider,
                                           std::shared_ptr<generated::zuvo::Zuvo> api, std::string selectedAddress,
                                           Authenticate authenticate)
    : _provider(std::move(provider)), _api(std::move(api)), _selectedAddress(std::move(selectedAddress)),
      _authenticate(std::move(authenticate)) {}

// ---- The parsers -------------------------------------------------------------------------

std::optional<uint32_t> NelkOperationsScreen::_optionalU32(const QString& text, const std::string& label) {
    // Plain decimal digits without a sign or a leading zero: "0" and "42" match, while "007", "+5"
    // and "1.5" do not. Being static, the pattern is built once.
    static const QRegularExpression pattern("^(0|[1-9][0-9]*)$");
    const QString trimmed = text.trimmed();
    // Blank means not given, which is different from 0: a blank item reaches the NFT reader as no
    // item at all.
    if (trimmed.isEmpty()) return std::nullopt;
    if (!pattern.match(trimmed).hasMatch()) throw FormatError(label + " must be an unsigned integer.");
    // Ten digits or fewer fit in 64 bits; anything longer is above the limit anyway.
    const bool fits = trimmed.size() <= 10 && trimmed.toULongLong() <= 4'294'967'295ULL;
    // 4294967295 passes. 4294967296 also has ten digits but is one above the limit, and a
    // twelve-digit text fails on its length before it is converted.
    if (!fits) throw RangeError(label + " exceeds u32.");
    return static_cast<uint32_t>(trimmed.toULongLong());
}

uint32_t NelkOperationsScreen::_requiredU32(const QString& text, const std::string& label) {
    const std::optional<uint32_t> value = _optionalU32(text, label);
    // The test is for a missing value, not for zero, so 0 is accepted, as in the exposure page's
    // starting text.
    if (!value) throw FormatError(label + " is required.");
    return *value;
}

std::string NelkOperationsScreen::_requiredText(const QString& text) {
    const QString trimmed = text.trimmed();
    // The message can name the validator because both callers read that field. Only blankness is
    // checked here, not the form of the address.
    if (trimmed.isEmpty()) throw FormatError("Validator is required.");
    return trimmed.toStdString();
}

std::optional<core::Amount> NelkOperationsScreen::_optionalZuvo(const QString& text, const std::string& label) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    // Holds the amount in chain units, or nothing when the text cannot be parsed. An unreadable
    // text and an amount too large for the chain end in the same error.
    const std::optional<core::Amount> amount = core::parseZuvoToUnits(trimmed.toStdString());
    // Beyond u128 no call can carry it: refused here, before anything is asked or sent.
    if (!amount || !core::fitsChainBalance(*amount)) throw FormatError(label + " is not a valid ZUVK amount.");
    return amount;
}

core::Amount NelkOperationsScreen::_requiredZuvo(const QString& text) {
    const std::optional<core::Amount> bid = _optionalZuvo(text, "Bid price");
    // A blank bid and a bid of 0 both stop here. A text that is no amount has already failed in
    // _optionalZuvo with its own message.
    if (!bid || *bid <= 0) throw FormatError("Bid price must be greater than zero.");
    return *bid;
}

const core::Amount& NelkOperationsScreen::_approvedOperationFeeCeiling() {
    // Counted in the smallest units: these 5,000,000,000 are the 0.000000005 ZUVK named in the
    // error text of _reviewAndSubmit, at 10^18 units to one ZUVK. That text is written by hand, so
    // the two must change together. The static object lives on after the call, which is what lets
    // a reference to it be returned.
    static const core::Amount ceiling(5'000'000'000LL);
    return ceiling;
}

// These names double as the drop-down's keys: a chosen entry is matched back to its action by this
// text, so no two actions may share a name.
QString NelkOperationsScreen::nameOf(NftAction action) {
    switch (action) {
    case NftAction::setPrice:
        return "setPrice";
    case NftAction::buyItem:
        return "buyItem";
    case NftAction::createSwap:
        return "createSwap";
    case NftAction::claimSwap:
        // Leaves the switch for the return below, so that the function has a value on every path.
        // With no default label, a compiler can warn when a new action is not handled here.
        break;
    }
    return "claimSwap";
}

// ---- Layout ------------------------------------------------------------------------------

void NelkOperationsScreen::build() {
    const auto digits = Qt::ImhDigitsOnly;
    const auto decimal = Qt::ImhFormattedNumbersOnly;

    auto* bar = new ui::AppBar(kTitle);
    _tabs = new ui::TabBar(_kTabs);
    bar->setBottom(_tabs);

    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    _banner = new ui::Banner(body);
    column->addWidget(_banner);
    _pages = new QStackedWidget(body);
    // The stretch factor gives the pages the height that the banner does not take.
    column->addWidget(_pages, 1);

    // "NFT read".
    {
        auto* page = _readPage = _page(_pages);
        QWidget* content = page->content();
        QVBoxLayout* list = page->column();
        list->addWidget(_paragraph(content, _kReadIntro));
        _readCollection = _field(content, "Collection", "1", digits);
        _readItem = _field(content, "Item (leave blank for collection metadata)", QString(), digits);
        list->addWidget(_readCollection);
        list->addWidget(_readItem);
        _readButton = new ui::FilledButton("Read finalized NFT", content);
        list->addWidget(_readButton);
        // Starts empty, and render() keeps it hidden until a read has delivered a snapshot.
        _nftSnapshotText = new ui::SelectableText(QString(), content);
        _nftSnapshotText->setObjectName("nftSnapshot");
        _nftSnapshotText->makeTabStop();
        list->addWidget(_nftSnapshotText);
        list->addStretch(1);
        _pages->addWidget(page);
    }

    // "NFT actions".
    {
        auto* page = _page(_pages);
        QWidget* content = page->content();
        QVBoxLayout* list = page->column();
        _actionChoice = new ui::DropDown("Approved NFT action", content);
        QStringList actions;
        for (const NftAction action :
             {NftAction::setPrice, NftAction::buyItem, NftAction::createSwap, NftAction::claimSwap}) {
            actions << nameOf(action);
        }
        _actionChoice->setEntries(actions, nameOf(_action));
        list->addWidget(_actionChoice);
        // The actions share these fields instead of having a set each. The amount, for instance,
        // is the price for setPrice, the bid for buyItem, the swap amount for createSwap and the
        // witness amount for claimSwap; _buildNftPlan gives it that meaning.
        _collection = _field(content, "Collection / send collection", QString(), digits);
        _item = _field(content, "Item / send item", QString(), digits);
        _desiredCollection = _field(content, "Desired / receive collection", "1", digits);
        _desiredItem = _field(content, "Desired / receive item", QString(), digits);
        _amount = _field(content, "Price / bid / witness amount in ZUVK (optional where allowed)", QString(), decimal);
        _buyer = _field(content, "Whitelisted buyer (optional)");
        _buyer->keepWholeTextInView();
        _duration = _field(content, "Swap duration in blocks", "100", digits);
        // All seven go into the column once, and render() shows or hides them for the chosen
        // action. A hidden field keeps its text, which does no harm to the plan because
        // _buildNftPlan reads just the fields its action uses.
        for (QWidget* field : {_collection, _item, _desiredCollection, _desiredItem, _amount, _buyer, _duration}) {
            list->addWidget(field);
        }
        _direction = new ui::SwitchTile("Price is sent by the offerer", QString(), content);
        // Set before the toggled signal is connected further down, so the starting value does not
        // pass through that handler.
        _direction->toggle()->setChecked(_priceSentByOfferer);
        list->addWidget(_direction);
        _reviewActionButton = new ui::FilledButton("Estimate, review and sign once", content);
        list->addWidget(_reviewActionButton);
        list->addStretch(1);
        _pages->addWidget(page);
    }
    // One collection and one item for both NFT tabs.
    _keepInStep(_readCollection, _collection);
    _keepInStep(_readItem, _item);
    // The links carry only changes made after they exist, so the "1" already in the read tab is
    // copied across once by hand. Both item fields start blank and need no such copy.
    _collection->setText(_readCollection->text());

    // "Rewards".
    {
        auto* page = _rewardsPage = _page(_pages);
        QWidget* content = page->content();
        QVBoxLayout* list = page->column();
        list->addWidget(_paragraph(content, _kRewardsIntro));
        _rewardEra = _field(content, "Completed era", QString(), digits);
        _rewardValidator = _field(content, "Historical validator");
        _rewardValidator->keepWholeTextInView();
        _exposurePage = _field(content, "Exposure page", "0", digits);
        list->addWidget(_rewardEra);
        list->addWidget(_rewardValidator);
        list->addWidget(_exposurePage);
        _inspectButton = new ui::OutlinedButton("Inspect finalized eligibility", content);
        list->addWidget(_inspectButton);
        _rewardSnapshotText = new ui::SelectableText(QString(), content);
        _rewardSnapshotText->setObjectName("rewardSnapshot");
        _rewardSnapshotText->makeTabStop();
        list->addWidget(_rewardSnapshotText);
        _claimButton = new ui::FilledButton("Recheck, review and claim once", content);
        list->addWidget(_claimButton);
        list->addStretch(1);
        _pages->addWidget(page);
    }

    connect(_tabs, &ui::TabBar::currentChanged, _pages, &QStackedWidget::setCurrentIndex);
    // Clears the stored message and not just the banner; otherwise the next render() would show
    // the dismissed text again.
    connect(_banner, &ui::Banner::dismissed, this, [this] { _setMessage(std::nullopt); });
    // The drop-down reports text, so the action is found by comparing names. An entry that matches
    // none leaves _action as it was. The render() that follows swaps the visible fields to suit
    // the choice.
    connect(_actionChoice, &ui::DropDown::chosen, this, [this](const QString& entry) {
        for (const NftAction action :
             {NftAction::setPrice, NftAction::buyItem, NftAction::createSwap, NftAction::claimSwap}) {
            if (nameOf(action) == entry) _action = action;
        }
        render();
    });
    // The member is what the plan reads and what render() compares with, so the switch must write
    // each change into it.
    connect(_direction->toggle(), &QAbstractButton::toggled, this, [this](bool on) { _priceSentByOfferer = on; });
    // The member pointer selects the handler that _run awaits; the text is the name under which
    // the detached task is started.
    connect(_readButton, &QAbstractButton::clicked, this,
            [this] { _press(&NelkOperationsScreen::_readNft, "Read finalized NFT"); });
    connect(_reviewActionButton, &QAbstractButton::clicked, this,
            [this] { _press(&NelkOperationsScreen::_reviewNftAction, "Estimate, review and sign once"); });
    connect(_inspectButton, &QAbstractButton::clicked, this,
            [this] { _press(&NelkOperationsScreen::_inspectReward, "Inspect finalized eligibility"); });
    connect(_claimButton, &QAbstractButton::clicked, this,
            [this] { _press(&NelkOperationsScreen::_reviewRewardClaim, "Recheck, review and claim once"); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ui::ZuvoScaffold(bar, body));
    // Comes after the last widget is made, because render() touches widgets of every tab.
    render();
    // The first tab's first field.
    focusOnOpen(_readCollection);
}

// Brings the widgets in line with the members and can be called at any time after build(). Code
// that changes the message, the action, the busy flag or a snapshot changes the member first and
// then calls this.
void NelkOperationsScreen::render() {
    _banner->setMessage(_message);

    // Both swap actions need the second NFT and the direction of the price. The duration belongs
    // to createSwap alone, since claimSwap takes up a swap that already exists.
    const bool swap = _action == NftAction::createSwap || _action == NftAction::claimSwap;
    _desiredCollection->setVisible(swap);
    _desiredItem->setVisible(swap);
    _buyer->setVisible(_action == NftAction::setPrice);
    _duration->setVisible(_action == NftAction::createSwap);
    _direction->setVisible(swap);
    // The entries are set again only when the shown one differs from _action; after a choice made
    // in the drop-down itself the two normally agree already.
    if (_actionChoice->shown() != nameOf(_action)) _actionChoice->setEntries(_actionChoice->entries(), nameOf(_action));
    // A change made here fires toggled, whose handler writes the same value back into the member,
    // so it settles at once.
    if (_direction->isChecked() != _priceSentByOfferer) _direction->toggle()->setChecked(_priceSentByOfferer);

    // While an action runs the four buttons, the drop-down and the switch rest; the text
    // fields stay editable. A control that had the keyboard focus leaves it with the screen,
    // not with the next control (the app bar's back arrow among them), and takes it back.
    for (QWidget* control : std::initializer_list<QWidget*>{_readButton, _reviewActionButton, _inspectButton,
                                                           _claimButton, _actionChoice, _direction}) {
        ui::setEnabledKeepingFocus(control, !_busy);
    }

    // A failed read throws before it replaces the snapshot, so the earlier result stays on view
    // under the error in the banner.
    _nftSnapshotText->setVisible(_nftSnapshot.has_value());
    if (_nftSnapshot) _nftSnapshotText->setText(_nftSnapshotLines(*_nftSnapshot));
    _rewardSnapshotText->setVisible(_rewardSnapshot.has_value());
    if (_rewardSnapshot) _rewardSnapshotText->setText(_rewardSnapshotLines(*_rewardSnapshot));
}

void NelkOperationsScreen::_setMessage(std::optional<QString> message) {
    _message = std::move(message);
    render();
}

// ---- Running the buttons' work -----------------------------------------------------------

void NelkOperationsScreen::_press(_Handler handler, const char* what) {
    // Nobody awaits the task, so the click returns to the event loop when the coroutine first
    // suspends. Failures of the handler are therefore caught inside _run and shown there.
    platform::async::startDetached(_run(handler), what);
}

QCoro::Task<> NelkOperationsScreen::_run(_Handler handler) {
    // 1. One action at a time.
    if (_busy) co_return;
    // Taken before the first suspension and kept in the coroutine's own frame, so that after the
    // co_await it can be asked before any member is read.
    const auto shown = shownGuard();
    // 2. Busy, with the banner cleared, in one update.
    _busy = true;
    _message.reset();
    // Drawn before the handler starts, so the buttons already rest while it works and an old
    // message does not stand beside a new action.
    render();
    // 3-4. The handler owns what it needs; after its end the screen is touched only while shown.
    std::optional<QString> failure;
    try {
        auto running = (this->*handler)();
        // An exception thrown in the handler, even by its first field parser, comes out at this
        // co_await and so lands in the catch below.
        co_await std::move(running);
    } catch (const std::exception& e) {
        // Kept in a local at first, since the screen may be gone by now; it moves into the member
        // after the guard has been asked.
        failure = "Stopped safely: " + QString::fromStdString(errorText(e));
    }
    if (!shown()) co_return;
    // Without a failure the message is left alone, so the text that the handler set for its result
    // survives the final render().
    if (failure) _message = failure;
    // 5. Not busy any more, whatever happened.
    _busy = false;
    render();
}

QCoro::Task<> NelkOperationsScreen::_readNft() {
    // 1. The collection, then the item.
    const uint32_t collection = _requiredU32(_readCollection->text(), "Collection");
    // A blank item is allowed here and asks for the collection's own metadata; the actions tab
    // requires one.
    const std::optional<uint32_t> item = _optionalU32(_readItem->text(), "Item");
    const auto shown = shownGuard();
    // 2. One read at a fresh finalized head; the reader belongs to this read.
    const auto reader = std::make_shared<const chain::NelkNftReader>(_provider, _api,
                                                                      lookup<core::WalletServices>().settings);
    // The reader is a local of this coroutine, so it stays alive while the read is suspended.
    auto reading = reader->read(collection, item, _selectedAddress);
    chain::NelkNftSnapshot snapshot = co_await std::move(reading);
    if (!shown()) co_return;
    // 3. The snapshot, and where it was read.
    _message = "Verified metadata at finalized head " + _text(snapshot.finalizedHead) + ".";
    // The move comes after the message has taken the finalized head out of the snapshot; the other
    // way round it would read a moved-from value.
    _nftSnapshot = std::move(snapshot);
    // Has to come before the scrolling: it fills the result text and makes it visible, and the
    // place to scroll to depends on both.
    render();
    // What was read stands under the button: in view with it, now or when its tab is next shown.
    _readPage->bringIntoView(_readButton, _nftSnapshotText);
}

QCoro::Task<> NelkOperationsScreen::_inspectReward() {
    // 1. The era, then the validator, then the page.
    const uint32_t era = _requiredU32(_rewardEra->text(), "Era");
    const std::string validator = _requiredText(_rewardValidator->text());
    const uint32_t page = _requiredU32(_exposurePage->text(), "Page");
    const auto shown = shownGuard();
    // 2. One inspection at a fresh finalized head.
    const auto reader = std::make_shared<const chain::SecurityBudgetReader>(_provider, _api);
    // The call takes the page before the validator, while the fields are parsed in the order they
    // stand on the screen.
    auto inspecting = reader->inspect(era, page, validator);
    chain::SecurityBudgetClaimSnapshot snapshot = co_await std::move(inspecting);
    if (!shown()) co_return;
    // 3. What the gate says of it.
    _message = snapshot.eligible() ? "This finalized reward page passes the native eligibility gate."
                                   : "This finalized reward page is not currently eligible.";
    // An ineligible page is a result and not an error: the snapshot is shown either way, so the
    // user can see which figure or flag stands behind the verdict.
    _rewardSnapshot = std::move(snapshot);
    render();
    _rewardsPage->bringIntoView(_inspectButton, _rewardSnapshotText);
}

// Turns the fields of the chosen action into a call plan. Nothing is signed or submitted here; a
// bad field throws, and the text reaches the banner through _run.
chain::NelkCallPlan NelkOperationsScreen::_buildNftPlan() const {
    const chain::NelkCallFactory factory(_api);
    // The fields in this order, so that the first bad one names itself.
    const uint32_t collection = _requiredU32(_collection->text(), "Collection");
    const uint32_t item = _requiredU32(_item->text(), "Item");
    switch (_action) {
    case NftAction::setPrice: {
        // Blank and "0" differ: blank passes no price to the factory, while "0" passes a price of
        // zero if it parses.
        const std::optional<core::Amount> price = _optionalZuvo(_amount->text(), "Price");
        const std::string buyer = core::trimmed(_buyer->text().toStdString());
        // This is a view into buyer, not a copy, so buyer must stay in scope until the factory
        // call has returned. A blank field leaves it without a value, which stands for no
        // whitelisted buyer.
        std::optional<std::string_view> whitelisted;
        if (!buyer.empty()) whitelisted = buyer;
        return factory.setPrice(collection, item, price, whitelisted);
    }
    case NftAction::buyItem: {
        // The only action whose amount may not be left blank; it must also be above zero.
        const core::Amount bid = _requiredZuvo(_amount->text());
        return factory.buyItem(bid, collection, item);
    }
    case NftAction::createSwap: {
        const uint32_t desiredCollection = _requiredU32(_desiredCollection->text(), "Desired collection");
        // Optional when a swap is offered, so an offer can name just the collection it wants.
        // claimSwap below requires the item, since there a definite one is received.
        const std::optional<uint32_t> desiredItem = _optionalU32(_desiredItem->text(), "Desired item");
        const std::optional<core::Amount> price = _optionalZuvo(_amount->text(), "Swap amount");
        const uint32_t duration = _requiredU32(_duration->text(), "Duration");
        return factory.createSwap(collection, item, desiredCollection, desiredItem, price, _priceSentByOfferer,
                                  duration);
    }
    case NftAction::claimSwap:
        // Continues after the switch, where the claimSwap plan is built and every path has
        // returned a value.
        break;
    }
    const uint32_t receiveCollection = _requiredU32(_desiredCollection->text(), "Receive collection");
    const uint32_t receiveItem = _requiredU32(_desiredItem->text(), "Receive item");
    const std::optional<core::Amount> witness = _optionalZuvo(_amount->text(), "Witness amount");
    return factory.claimSwap(collection, item, receiveCollection, receiveItem, witness, _priceSentByOfferer);
}

QCoro::Task<> NelkOperationsScreen::_reviewNftAction() {
    // Built before authentication or pricing begins, so a mistyped field ends the action without
    // asking the user for anything.
    chain::NelkCallPlan plan = _buildNftPlan();
    // The verifier is made from the plan and must come before the plan is moved away below.
    chain::NelkPostStateVerifier verifier =
        chain::nftPostStateVerifier(_provider, _api, lookup<core::WalletServices>().settings, plan, _selectedAddress);
    auto reviewing = _reviewAndSubmit(std::move(plan), std::move(verifier));
    co_await std::move(reviewing);
}

QCoro::Task<> NelkOperationsScreen::_reviewRewardClaim() {
    // 1. The fields as the inspection reads them, and the page afresh: an earlier inspection
    // counts for nothing.
    const uint32_t era = _requiredU32(_rewardEra->text(), "Era");
    const std::string validator = _requiredText(_rewardValidator->text());
    const uint32_t page = _requiredU32(_exposurePage->text(), "Page");
    const auto shown = shownGuard();
    // Provider, API and settings are taken once, before the wait, so that the inspection, the
    // claim and the check afterwards work with the same ones.
    const auto provider = _provider;
    const auto api = _api;
    const platform::settings::Settings settings = lookup<core::WalletServices>().settings;
    const auto reader = std::make_shared<const chain::SecurityBudgetReader>(provider, api);
    auto inspecting = reader->inspect(era, page, validator);
    chain::SecurityBudgetClaimSnapshot fresh = co_await std::move(inspecting);
    // 2. The gate, at that fresh finalized head.
    if (!fresh.eligible()) throw StateError("The fresh finalized reward-page gate did not pass.");
    // Nothing is priced or signed for a screen that is gone.
    if (!shown()) co_return;
    // 3. The fresh snapshot is the one shown.
    _rewardSnapshot = fresh;
    // The member received a copy and not a move, because the plan and the verifier below still
    // read fresh.
    render();
    // 4-5. The claim of exactly that page, checked afterwards against it.
    chain::NelkCallPlan plan = chain::NelkCallFactory(api).claimRewardPage(fresh.era, fresh.page, fresh.validator);
    // Built from the same snapshot as the plan, so the check afterwards concerns the era, page and
    // validator that were claimed, even if the fields have been edited in the meantime.
    chain::NelkPostStateVerifier verifier = chain::rewardPostStateVerifier(provider, api, settings, fresh);
    auto reviewing = _reviewAndSubmit(std::move(plan), std::move(verifier));
    co_await std::move(reviewing);
}

// Common end of both signing paths. It stops quietly when the user declines or the screen goes
// away before submission, and throws when the fee is too high or an error comes without a possibly
// pending transaction. Once submission has begun, leaving the screen no longer ends the work; it
// just stops the updates.
QCoro::Task<> NelkOperationsScreen::_reviewAndSubmit(chain::NelkCallPlan plan,
                                                     chain::NelkPostStateVerifier verifyPostState) {
    const auto shown = shownGuard();
    // A QPointer turns null when the screen is destroyed, so the update callback can test it where
    // a captured this would dangle.
    const QPointer<NelkOperationsScreen> screen(this);
    // 1. The operation's own executor over a new journal object, and everything else it uses.
    const core::WalletServices& services = lookup<core::WalletServices>();
    auto operation = std::make_shared<_Operation>();
    operation->provider = _provider;
    operation->api = _api;
    operation->settings = services.settings;
    operation->authenticate = _authenticate;
    operation->signerAddress = _selectedAddress;
    operation->journal = std::make_shared<chain::phase6b::Phase6bTransactionJournal>(*services.store);
    operation->executor =
        std::make_shared<chain::NelkTransactionExecutor>(operation->provider, operation->api, operation->journal,
                                                         operation->settings);

    // 2-3. Priced after the first authentication; a refusal, or a screen gone, ends it silently.
    auto preparing = operation->executor->prepareReview(operation->authenticate, std::move(plan),
                                                        operation->signerAddress);
    const std::optional<chain::NelkPreparedReview> review = co_await std::move(preparing);
    // An empty result is a refusal and not an error, so no message is set and _run simply frees
    // the buttons.
    if (!review || !shown()) co_return;

    // 4. The screen's own ceiling, before any dialog.
    if (review->fee > _approvedOperationFeeCeiling()) {
        // The limit itself is still allowed: a fee of 5,000,000,000 units goes on to the dialog,
        // and 5,000,000,001 ends here, before the user is asked to confirm.
        throw StateError("Estimated fee exceeds the approved 0.000000005 ZUVK ceiling.");
    }

    // 5-6. Everything that will be signed, and the user's answer.
    auto asking = _confirmReview(*review);
    // The dialog receives the review by reference; this coroutine's frame keeps it alive until the
    // answer is there.
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !shown()) co_return;

    // 7-8. Signed once and watched; the banner follows every journalled state while shown. The
    // last record stays with the operation.
    const std::weak_ptr<_Operation> watched = operation;
    // The callback goes to the executor, which the operation owns. A shared pointer captured here
    // could make the operation keep itself alive for as long as the executor held the callback;
    // the weak one cannot.
    auto onUpdate = [screen, shown, watched](const TransactionLifecycleRecord& record) {
        // Stored before the guard is asked, so the last state is kept even when nobody is looking.
        // The catch below depends on it to tell whether a transaction may be pending.
        if (const auto alive = watched.lock()) alive->last = record;
        if (!shown() || !screen) return;
        screen->_message = "Transaction state: " + _text(chain::phase6b::name(record.state()));
        screen->render();
    };
    std::optional<TransactionLifecycleRecord> final;
    try {
        // Passes on a copy of the very review the user confirmed; nothing is read from the fields
        // again, though they stayed editable.
        auto submitting = _submitReviewed(operation, *review, std::move(verifyPostState), onUpdate);
        final = co_await std::move(submitting);
    } catch (const std::exception& e) {
        // Once a hash was journalled and the record is not failed, the transaction may be on
        // chain: never "Stopped safely" then.
        const std::optional<TransactionLifecycleRecord>& last = operation->last;
        // With no record, no hash or a failed state, the error goes on to _run and becomes
        // "Stopped safely". If the last record has a hash and any other state, and the provider
        // then throws, the banner gives that state and hash with the error on the next line.
        if (!last || !last->txHash() || last->state() == TransactionLifecycleState::failed) throw;
        if (!shown()) co_return;
        _message = _reconciliationText(*last) + "\n" + QString::fromStdString(errorText(e));
        render();
        // Ends without an exception, so _run finds no failure and leaves the reconciliation
        // message in place.
        co_return;
    }
    if (!shown()) co_return;

    // 9. The end.
    _message = endText(*final);
    render();
}

QString NelkOperationsScreen::endText(const TransactionLifecycleRecord& record) {
    // Only this state is reported as verified. Any other final state, failed included, gets the
    // reconciliation text with its name, so a new state is never announced as a success by
    // default.
    if (record.state() == TransactionLifecycleState::succeeded) {
        return "Finalized and verified: " + _text(record.txHash().value_or(""));
    }
    return _reconciliationText(record);
}

// Takes everything from the prepared review, not from the fields, and that same review is what
// gets submitted. The full call is included in hex beside the readable arguments. The tip line is
// fixed text, not a value of the review.
QString NelkOperationsScreen::reviewText(const chain::NelkPreparedReview& review) {
    const chain::NelkCallPlan& plan = review.plan;
    return _text(plan.title + "\n\n" + plan.pallet + "." + plan.callName + "\n" +
                 platform::json::toIndented(platform::json::Value(plan.argumentsSummary)) +
                 "\n\nSigner: " + review.signerAddress + "\nEstimated fee: " +
                 core::zuvo_chain::formatZuvo(review.fee) + " ZUVK\nTip: 0 ZUVK\nCall: " + review.callHex);
}

// Shows the prepared text and suspends until the user answers. The result is true only for the
// signing button; the caller treats anything else as a refusal.
QCoro::Task<bool> NelkOperationsScreen::_confirmReview(const chain::NelkPreparedReview& review) {
    auto* dialog = new QDialog(this);
    dialog->setWindowTitle(kReviewTitle);
    dialog->setObjectName("nelkReviewDialog");
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    auto* heading = new QLabel(dialog);
    heading->setTextFormat(Qt::PlainText);
    heading->setText(kReviewTitle);
    heading->setProperty("dialogTitle", true);
    column->addWidget(heading);
    auto* scroll = new QScrollArea(dialog);
    // No stop of Tab that shows nothing: the focus goes from "Cancel" to the signing button.
    scroll->setFocusPolicy(Qt::NoFocus);
    // Lets the text follow the width of the view and wrap there. With the horizontal bar switched
    // off, a fixed wider text would be cut off at the side.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    auto* text = new ui::SelectableText(reviewText(review));
    text->setObjectName("reviewText");
    scroll->setWidget(text);
    column->addWidget(scroll, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    // Created before the signing button, which by default also puts it earlier in Qt's tab order.
    auto* cancel = new ui::TextButton("Cancel", dialog);
    auto* sign = new ui::FilledButton("Authenticate and sign once", dialog);
    actions->addWidget(cancel);
    actions->addWidget(sign);
    column->addLayout(actions);
    dialog->setMinimumSize(420, 480);
    connect(cancel, &QAbstractButton::clicked, dialog, &QDialog::reject);
    connect(sign, &QAbstractButton::clicked, dialog, &QDialog::accept);
    // Closing the dialog with Escape counts as a rejection in Qt, so it gives the same answer as
    // "Cancel".
    const int answer = co_await ui::awaitDialog(dialog);
    co_return answer == QDialog::Accepted;
}

} // namespace zuvo::screens
