#include "screens/nelk/nelk_operations_screen.h"

#include "platform/async/detach.h"
#include "platform/errors/errors.h"
#include "platform/ui/banner.h"
#include "platform/ui/scaffold.h"
#include "platform/ui/tab_bar.h"
#include "platform/ui/widgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zuvo::screens {
namespace ui = platform::ui;
using platform::errors::FormatError;
using platform::errors::RangeError;
using platform::errors::errorText;

namespace {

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
    field->edit()->setInputMethodHints(hints);
    return field;
}

/// Two fields that show one text: typing into either changes both.
void _keepInStep(ui::TextField* a, ui::TextField* b) {
    QObject::connect(a->edit(), &QLineEdit::textChanged, b->edit(), [b](const QString& text) {
        if (b->text() != text) b->setText(text);
    });
    QObject::connect(b->edit(), &QLineEdit::textChanged, a->edit(), [a](const QString& text) {
        if (a->text() != text) a->setText(text);
    });
}

QLabel* _paragraph(QWidget* parent, const QString& text) {
    auto* label = new QLabel(parent);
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

NelkOperationsScreen::NelkOperationsScreen(std::shared_ptr<platform::rpc::RpcProvider> provider,
                                           std::shared_ptr<generated::zuvo::Zuvo> api, std::string selectedAddress,
                                           Authenticate authenticate)
    : _provider(std::move(provider)), _api(std::move(api)), _selectedAddress(std::move(selectedAddress)),
      _authenticate(std::move(authenticate)) {}

// ---- The parsers -------------------------------------------------------------------------

std::optional<uint32_t> NelkOperationsScreen::_optionalU32(const QString& text, const std::string& label) {
    static const QRegularExpression pattern("^(0|[1-9][0-9]*)$");
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    if (!pattern.match(trimmed).hasMatch()) throw FormatError(label + " must be an unsigned integer.");
    // Ten digits or fewer fit in 64 bits; anything longer is above the limit anyway.
    const bool fits = trimmed.size() <= 10 && trimmed.toULongLong() <= 4'294'967'295ULL;
    if (!fits) throw RangeError(label + " exceeds u32.");
    return static_cast<uint32_t>(trimmed.toULongLong());
}

uint32_t NelkOperationsScreen::_requiredU32(const QString& text, const std::string& label) {
    const std::optional<uint32_t> value = _optionalU32(text, label);
    if (!value) throw FormatError(label + " is required.");
    return *value;
}

std::string NelkOperationsScreen::_requiredText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) throw FormatError("Validator is required.");
    return trimmed.toStdString();
}

std::optional<core::Amount> NelkOperationsScreen::_optionalZuvo(const QString& text, const std::string& label) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    const std::optional<core::Amount> amount = core::parseZuvoToUnits(trimmed.toStdString());
    if (!amount || *amount < 0) throw FormatError(label + " is not a valid ZUVK amount.");
    return amount;
}

core::Amount NelkOperationsScreen::_requiredZuvo(const QString& text) {
    const std::optional<core::Amount> bid = _optionalZuvo(text, "Bid price");
    if (!bid || *bid <= 0) throw FormatError("Bid price must be greater than zero.");
    return *bid;
}

const core::Amount& NelkOperationsScreen::_approvedOperationFeeCeiling() {
    static const core::Amount ceiling(5'000'000'000LL);
    return ceiling;
}

QString NelkOperationsScreen::nameOf(NftAction action) {
    switch (action) {
    case NftAction::setPrice:
        return "setPrice";
    case NftAction::buyItem:
        return "buyItem";
    case NftAction::createSwap:
        return "createSwap";
    case NftAction::claimSwap:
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
    column->addWidget(_pages, 1);

    // "NFT read".
    {
        auto* page = _page(_pages);
        QWidget* content = page->content();
        QVBoxLayout* list = page->column();
        list->addWidget(_paragraph(content, _kReadIntro));
        _readCollection = _field(content, "Collection", "1", digits);
        _readItem = _field(content, "Item (leave blank for collection metadata)", QString(), digits);
        list->addWidget(_readCollection);
        list->addWidget(_readItem);
        _readButton = new ui::FilledButton("Read finalized NFT", content);
        list->addWidget(_readButton);
        _nftSnapshotText = new ui::SelectableText(QString(), content);
        _nftSnapshotText->setObjectName("nftSnapshot");
        list->addWidget(_nftSnapshotText);
        list->addStretch(1);
        _pages->addWidget(page);
    }

    // "NFT actions".
    {
        auto* page = _page(_pages);
        QWidget* content = page->content();
        QVBoxLayout* list = page->column();
        auto* choice = new QWidget(content);
        auto* choiceColumn = new QVBoxLayout(choice);
        choiceColumn->setContentsMargins(0, 0, 0, 0);
        choiceColumn->setSpacing(4);
        auto* caption = new QLabel("Approved NFT action", choice);
        caption->setProperty("fieldCaption", true);
        choiceColumn->addWidget(caption);
        _actionChoice = new QComboBox(choice);
        _actionChoice->setAccessibleName("Approved NFT action");
        for (const NftAction action :
             {NftAction::setPrice, NftAction::buyItem, NftAction::createSwap, NftAction::claimSwap}) {
            _actionChoice->addItem(nameOf(action));
        }
        choiceColumn->addWidget(_actionChoice);
        list->addWidget(choice);
        _collection = _field(content, "Collection / send collection", QString(), digits);
        _item = _field(content, "Item / send item", QString(), digits);
        _desiredCollection = _field(content, "Desired / receive collection", "1", digits);
        _desiredItem = _field(content, "Desired / receive item", QString(), digits);
        _amount = _field(content, "Price / bid / witness amount in ZUVK (optional where allowed)", QString(), decimal);
        _buyer = _field(content, "Whitelisted buyer (optional)");
        _duration = _field(content, "Swap duration in blocks", "100", digits);
        for (QWidget* field : {_collection, _item, _desiredCollection, _desiredItem, _amount, _buyer, _duration}) {
            list->addWidget(field);
        }
        _direction = new ui::SwitchTile("Price is sent by the offerer", QString(), content);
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
    _collection->setText(_readCollection->text());

    // "Rewards".
    {
        auto* page = _page(_pages);
        QWidget* content = page->content();
        QVBoxLayout* list = page->column();
        list->addWidget(_paragraph(content, _kRewardsIntro));
        _rewardEra = _field(content, "Completed era", QString(), digits);
        _rewardValidator = _field(content, "Historical validator");
        _exposurePage = _field(content, "Exposure page", "0", digits);
        list->addWidget(_rewardEra);
        list->addWidget(_rewardValidator);
        list->addWidget(_exposurePage);
        _inspectButton = new ui::OutlinedButton("Inspect finalized eligibility", content);
        list->addWidget(_inspectButton);
        _rewardSnapshotText = new ui::SelectableText(QString(), content);
        _rewardSnapshotText->setObjectName("rewardSnapshot");
        list->addWidget(_rewardSnapshotText);
        _claimButton = new ui::FilledButton("Recheck, review and claim once", content);
        list->addWidget(_claimButton);
        list->addStretch(1);
        _pages->addWidget(page);
    }

    connect(_tabs, &ui::TabBar::currentChanged, _pages, &QStackedWidget::setCurrentIndex);
    connect(_banner, &ui::Banner::dismissed, this, [this] { _setMessage(std::nullopt); });
    connect(_actionChoice, &QComboBox::activated, this, [this](int index) {
        _action = static_cast<NftAction>(index);
        render();
    });
    connect(_direction->toggle(), &QAbstractButton::toggled, this, [this](bool on) { _priceSentByOfferer = on; });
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
    render();
}

void NelkOperationsScreen::render() {
    _banner->setMessage(_message);

    const bool swap = _action == NftAction::createSwap || _action == NftAction::claimSwap;
    _desiredCollection->setVisible(swap);
    _desiredItem->setVisible(swap);
    _buyer->setVisible(_action == NftAction::setPrice);
    _duration->setVisible(_action == NftAction::createSwap);
    _direction->setVisible(swap);
    if (_actionChoice->currentIndex() != static_cast<int>(_action)) _actionChoice->setCurrentIndex(static_cast<int>(_action));
    if (_direction->isChecked() != _priceSentByOfferer) _direction->toggle()->setChecked(_priceSentByOfferer);

    // While an action runs the four buttons, the drop-down and the switch rest; the text
    // fields stay editable.
    for (QWidget* control : std::initializer_list<QWidget*>{_readButton, _reviewActionButton, _inspectButton,
                                                           _claimButton, _actionChoice, _direction}) {
        control->setEnabled(!_busy);
    }

    _nftSnapshotText->setVisible(!_nftSnapshotText->text().isEmpty());
    _rewardSnapshotText->setVisible(!_rewardSnapshotText->text().isEmpty());
}

void NelkOperationsScreen::_setMessage(std::optional<QString> message) {
    _message = std::move(message);
    render();
}

// ---- Running the buttons' work -----------------------------------------------------------

void NelkOperationsScreen::_press(_Handler handler, const char* what) {
    platform::async::startDetached(_run(handler), what);
}

QCoro::Task<> NelkOperationsScreen::_run(_Handler handler) {
    // 1. One action at a time.
    if (_busy) co_return;
    const auto shown = shownGuard();
    // 2. Busy, with the banner cleared, in one update.
    _busy = true;
    _message.reset();
    render();
    // 3-4. The handler owns what it needs; after its end the screen is touched only while shown.
    std::optional<QString> failure;
    try {
        auto running = (this->*handler)();
        co_await std::move(running);
    } catch (const std::exception& e) {
        failure = "Stopped safely: " + QString::fromStdString(errorText(e));
    }
    if (!shown()) co_return;
    if (failure) _message = failure;
    // 5. Not busy any more, whatever happened.
    _busy = false;
    render();
}

QCoro::Task<> NelkOperationsScreen::_readNft() {
    const uint32_t collection = _requiredU32(_readCollection->text(), "Collection");
    const std::optional<uint32_t> item = _optionalU32(_readItem->text(), "Item");
    (void)collection;
    (void)item;
    throw platform::errors::StateError("The finalized NFT reader is not part of this build yet.");
    co_return;
}

QCoro::Task<> NelkOperationsScreen::_inspectReward() {
    const uint32_t era = _requiredU32(_rewardEra->text(), "Era");
    const std::string validator = _requiredText(_rewardValidator->text());
    const uint32_t page = _requiredU32(_exposurePage->text(), "Page");
    (void)era;
    (void)validator;
    (void)page;
    throw platform::errors::StateError("The finalized reward-page reader is not part of this build yet.");
    co_return;
}

QCoro::Task<> NelkOperationsScreen::_reviewNftAction() {
    // The fields in this order, so that the first bad one names itself.
    const uint32_t collection = _requiredU32(_collection->text(), "Collection");
    const uint32_t item = _requiredU32(_item->text(), "Item");
    (void)collection;
    (void)item;
    switch (_action) {
    case NftAction::setPrice: {
        (void)_optionalZuvo(_amount->text(), "Price");
        break;
    }
    case NftAction::buyItem:
        (void)_requiredZuvo(_amount->text());
        break;
    case NftAction::createSwap:
        (void)_requiredU32(_desiredCollection->text(), "Desired collection");
        (void)_optionalU32(_desiredItem->text(), "Desired item");
        (void)_optionalZuvo(_amount->text(), "Swap amount");
        (void)_requiredU32(_duration->text(), "Duration");
        break;
    case NftAction::claimSwap:
        (void)_requiredU32(_desiredCollection->text(), "Receive collection");
        (void)_requiredU32(_desiredItem->text(), "Receive item");
        (void)_optionalZuvo(_amount->text(), "Witness amount");
        break;
    }
    throw platform::errors::StateError("Reviewed NFT actions are not part of this build yet.");
    co_return;
}

QCoro::Task<> NelkOperationsScreen::_reviewRewardClaim() {
    (void)_requiredU32(_rewardEra->text(), "Era");
    (void)_requiredText(_rewardValidator->text());
    (void)_requiredU32(_exposurePage->text(), "Page");
    throw platform::errors::StateError("Reviewed reward claims are not part of this build yet.");
    co_return;
}

} // namespace zuvo::screens
