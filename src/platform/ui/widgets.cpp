#include "platform/ui/widgets.h"

#include "platform/ui/assets.h"
#include "platform/ui/focus.h"
#include "platform/ui/theme.h"

#include <cmath>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTextDocument>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QVBoxLayout>

namespace zuvo::platform::ui {
namespace {

/// Lays `edit` out under its caption in `field`; the label is also the edit's accessible name
/// and placeholder, and the field hands its focus to the edit.
template <class Edit>
void _placeUnderCaption(QWidget* field, Edit* edit, const QString& label) {
    auto* layout = new QVBoxLayout(field);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* caption = plainLabel(label, field);
    caption->setProperty("fieldCaption", true);
    layout->addWidget(caption);
    layout->addWidget(edit);
    edit->setAccessibleName(label);
    edit->setPlaceholderText(label);
    field->setFocusProxy(edit);
}

/// The width the line edit has for its text: inside its border and padding (the style's
/// contents), its text margins and the two pixels it keeps on each side, less the cursor.
int _textRoom(const QLineEdit* edit) {
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents =
        edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).marginsRemoved(edit->textMargins());
    return contents.width() - 2 * 2 - 1;
}

/// How small a field's text may be drawn to stay in view whole, against the field's font.
constexpr double kLeastTextScale = 0.75;

} // namespace

QString buttonText(const QString& text) {
    QString shown = text;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return shown;
}

bool pressOnEnter(QAbstractButton* button, QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    // Inside a dialog Qt gives Enter to its default button (or the focused one that stands in).
    if (const auto* push = qobject_cast<QPushButton*>(button); push && (push->autoDefault() || push->isDefault())) {
        return false;
    }
    event->accept();
    if (!event->isAutoRepeat()) button->click();
    return true;
}

void FilledButton::keyPressEvent(QKeyEvent* event) {
    if (!pressOnEnter(this, event)) QPushButton::keyPressEvent(event);
}

void TextButton::keyPressEvent(QKeyEvent* event) {
    if (!pressOnEnter(this, event)) QPushButton::keyPressEvent(event);
}

void OutlinedButton::keyPressEvent(QKeyEvent* event) {
    if (!pressOnEnter(this, event)) QPushButton::keyPressEvent(event);
}

void FloatingActionButton::keyPressEvent(QKeyEvent* event) {
    if (!pressOnEnter(this, event)) QPushButton::keyPressEvent(event);
}

void IconButton::keyPressEvent(QKeyEvent* event) {
    if (!pressOnEnter(this, event)) QToolButton::keyPressEvent(event);
}

FilledButton::FilledButton(const QString& text, QWidget* parent) : QPushButton(buttonText(text), parent) {
    setProperty("filled", true);
    setCursor(Qt::PointingHandCursor);
}

FilledButton::FilledButton(IconKind iconKind, const QString& text, QWidget* parent) : FilledButton(text, parent) {
    setIcon(ui::icon(iconKind, currentScheme().onPrimary));
    setIconSize(QSize(18, 18));
}

TextButton::TextButton(const QString& text, QWidget* parent) : QPushButton(buttonText(text), parent) {
    setProperty("textButton", true);
    setCursor(Qt::PointingHandCursor);
}

TextButton::TextButton(IconKind iconKind, const QString& text, QWidget* parent) : TextButton(text, parent) {
    setIcon(ui::icon(iconKind, currentScheme().primary));
    setIconSize(QSize(18, 18));
}

OutlinedButton::OutlinedButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setProperty("outlined", true);
    setCursor(Qt::PointingHandCursor);
}

FloatingActionButton::FloatingActionButton(IconKind iconKind, const QString& text, QWidget* parent)
    : QPushButton(buttonText(text), parent) {
    setProperty("fab", true);
    setCursor(Qt::PointingHandCursor);
    setIcon(ui::icon(iconKind, currentScheme().onPrimaryContainer));
    setIconSize(QSize(24, 24));
}

IconButton::IconButton(IconKind iconKind, const QString& tooltip, int iconSize, QWidget* parent, const QColor& color)
    : QToolButton(parent) {
    setIcon(ui::icon(iconKind, color.isValid() ? color : currentScheme().onSurfaceVariant));
    setIconSize(QSize(iconSize, iconSize));
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    // A tool button takes the focus by Tab only; a click acts on it, so it takes the focus too.
    setFocusPolicy(Qt::StrongFocus);
}

TextField::TextField(const QString& label, QWidget* parent) : QWidget(parent), _edit(new QLineEdit(this)), _label(label) {
    _placeUnderCaption(this, _edit, label);
}

QString TextField::text() const {
    return _edit->text();
}

void TextField::setText(const QString& text) {
    _edit->setText(text);
}

void TextField::keepWholeTextInView() {
    if (_fullFont) return;
    _edit->ensurePolished();
    _fullFont = _edit->font();
    // The height stays that of the field's own font, whatever size the text is drawn at.
    _edit->setMinimumHeight(_edit->sizeHint().height());
    _edit->installEventFilter(this);
    connect(_edit, &QLineEdit::textChanged, this, &TextField::_fitText);
    _fitText();
}

bool TextField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _edit && event->type() == QEvent::Resize) _fitText();
    return QWidget::eventFilter(watched, event);
}

void TextField::_fitText() {
    if (!_fullFont || _fullFont->pointSizeF() <= 0) return;
    const QString text = _edit->text();
    const int room = _textRoom(_edit);
    const double least = _fullFont->pointSizeF() * kLeastTextScale;
    QFont font = *_fullFont;
    while (font.pointSizeF() > least && QFontMetricsF(font).horizontalAdvance(text) > room) {
        font.setPointSizeF(std::max(least, font.pointSizeF() - 0.25));
    }
    if (font != _edit->font()) _edit->setFont(font);
}

PinField::PinField(const QString& label, QWidget* parent) : TextField(label, parent) {
    _edit->setEchoMode(QLineEdit::Password);
    // The edit takes its mask from the style when it is made and at each style change. A style
    // sheet given to an edit not yet polished reaches it only at a later change, which a
    // dialog's field never gets (it would show the platform's "●"): polished first, the sheet's
    // change is the one that counts.
    _edit->ensurePolished();
    _edit->setStyleSheet("lineedit-password-character: 8226;");
    _edit->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                               Qt::ImhNoAutoUppercase | Qt::ImhHiddenText);
}

void PinField::release() {
    _edit->clear();
}

MultiLineField::MultiLineField(const QString& label, int minLines, int maxLines, QWidget* parent)
    : QWidget(parent), _edit(new QPlainTextEdit(this)), _minLines(minLines), _maxLines(maxLines) {
    _placeUnderCaption(this, _edit, label);
    _edit->setTabChangesFocus(true);
    _edit->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhSensitiveData);
    connect(_edit, &QPlainTextEdit::textChanged, this, &MultiLineField::_fit);
    // The style sheet's border and padding, the font and the width (which wraps lines) arrive
    // after construction: fit again whenever one of them changes.
    _edit->installEventFilter(this);
    _fit();
}

bool MultiLineField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _edit) {
        switch (event->type()) {
        case QEvent::Polish:
        case QEvent::StyleChange:
        case QEvent::FontChange:
        case QEvent::Resize: QTimer::singleShot(0, this, &MultiLineField::_fit); break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString MultiLineField::text() const {
    return _edit->toPlainText();
}

void MultiLineField::clear() {
    _edit->clear();
}

void MultiLineField::_fit() {
    _edit->ensurePolished();
    const int lineHeight = _edit->fontMetrics().lineSpacing();
    int lines = 0;
    for (QTextBlock block = _edit->document()->begin(); block.isValid(); block = block.next()) {
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    }
    lines = std::clamp(lines, _minLines, _maxLines);
    // Around the lines: the document's own margin inside the viewport (the edit scrolls unless a
    // pixel more than the lines and both margins is in view), and the frame (the style sheet's
    // border and padding) around the viewport.
    const QMargins frame = _edit->contentsMargins();
    const int margin = static_cast<int>(std::ceil(2 * _edit->document()->documentMargin())) + 1;
    const int height = lines * lineHeight + margin + frame.top() + frame.bottom();
    if (_edit->height() != height || _edit->minimumHeight() != height) _edit->setFixedHeight(height);
}

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

QSize ToggleSwitch::sizeHint() const {
    // The track, and room around it for the focus ring.
    return {58, 38};
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    const auto& c = currentScheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(4, 4, -4, -4);
    const double radius = track.height() / 2;
    if (hasFocus()) {
        const QRectF ring = QRectF(rect()).adjusted(1, 1, -1, -1);
        p.setPen(QPen(c.primary, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }
    if (isChecked()) {
        p.setPen(Qt::NoPen);
        p.setBrush(c.primary);
    } else {
        p.setPen(QPen(c.outline, 2));
        p.setBrush(c.surfaceContainerHigh);
    }
    p.drawRoundedRect(track, radius, radius);
    const double thumb = isChecked() ? track.height() - 8 : track.height() - 16;
    const double cx = isChecked() ? track.right() - radius : track.left() + radius;
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? c.onPrimary : c.outline);
    p.drawEllipse(QPointF(cx, track.center().y()), thumb / 2, thumb / 2);
}

SwitchTile::SwitchTile(const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent), _switch(new ToggleSwitch(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = plainLabel(title, this);
    QFont font = titleLabel->font();
    font.setPointSizeF(font.pointSizeF() * 1.1);
    titleLabel->setFont(font);
    auto* subtitleLabel = plainLabel(subtitle, this);
    subtitleLabel->setProperty("fieldCaption", true);
    subtitleLabel->setWordWrap(true);
    subtitleLabel->setVisible(!subtitle.isEmpty());
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    row->addLayout(texts, 1);
    row->addWidget(_switch, 0, Qt::AlignVCenter);
    _switch->setAccessibleName(title);
    // A click on the row toggles the switch, and gives it the focus. (Set before the proxy, which
    // would take the policy in place of the switch's own.)
    setFocusPolicy(Qt::ClickFocus);
    setFocusProxy(_switch);
}

bool SwitchTile::isChecked() const {
    return _switch->isChecked();
}

void SwitchTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) _switch->toggle();
    QWidget::mouseReleaseEvent(event);
}

Spinner::Spinner(const QColor& color, int diameter, QWidget* parent)
    : QWidget(parent), _color(color.isValid() ? color : currentScheme().primary), _diameter(diameter) {
    setFixedSize(diameter, diameter);
    _timer.setInterval(16);
    connect(&_timer, &QTimer::timeout, this, [this] {
        _angle = (_angle + 6) % 360;
        update();
    });
}

QSize Spinner::sizeHint() const {
    return {_diameter, _diameter};
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double width = std::max(3.0, _diameter / 9.0);
    p.setPen(QPen(_color, width, Qt::SolidLine, Qt::RoundCap));
    const QRectF box = QRectF(rect()).adjusted(width, width, -width, -width);
    p.drawArc(box, -_angle * 16, 270 * 16);
}

void Spinner::showEvent(QShowEvent* event) {
    _timer.start();
    QWidget::showEvent(event);
}

void Spinner::hideEvent(QHideEvent* event) {
    _timer.stop();
    QWidget::hideEvent(event);
}

ImageLabel::ImageLabel(const QString& asset, int width, int height, QWidget* parent) : QLabel(parent) {
    setFixedSize(width, height);
    const QPixmap picture = assetPixmap(asset);
    if (!picture.isNull()) {
        const qreal ratio = devicePixelRatioF();
        QPixmap scaled = picture.scaled(QSize(width, height) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        scaled.setDevicePixelRatio(ratio);
        setPixmap(scaled);
    }
    setAlignment(Qt::AlignCenter);
}

Card::Card(QWidget* parent) : QFrame(parent) {
    setProperty("card", true);
}

namespace {

/// A ScrollColumn's area. Its own scrolling on Tab (only for moves that start inside it, by fixed
/// margins, and blind to a floating foot) is left out: the column brings the focus into view on
/// every road.
class _ColumnArea final : public QScrollArea {
public:
    explicit _ColumnArea(QWidget* parent) : QScrollArea(parent) {}

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

/// Room kept between what is brought into view and the view's edge.
constexpr int kViewMargin = 12;

/// Where `widget` stands in `area`'s scrolled content: its top and its foot.
std::pair<int, int> _rowsOf(const QScrollArea* area, const QWidget* widget) {
    const int top = widget->mapTo(area->widget(), QPoint(0, 0)).y();
    return {top, top + widget->height()};
}

/// The control that `focused` is as a person sees it: a field with its caption above the edit, a
/// switch with its row (the widgets whose focus goes to `focused`), inside `within`.
const QWidget* _wholeControl(const QWidget* focused, const QWidget* within) {
    const QWidget* whole = focused;
    for (const QWidget* w = focused->parentWidget(); w && w != within && w->focusProxy() == whole; w = w->parentWidget()) {
        whole = w;
    }
    return whole;
}

/// The room a card keeps above its first control.
int _topInset(const QWidget* card) {
    return card->layout() ? card->layout()->contentsMargins().top() : 0;
}

} // namespace

ScrollColumn::ScrollColumn(QWidget* parent, Surface surface)
    : QWidget(parent), _area(new _ColumnArea(this)), _content(nullptr), _column(nullptr) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The page scrolls to whichever control takes the focus; the area itself is no stop of Tab,
    // where the focus would sit on nothing that shows it.
    _area->setFocusPolicy(Qt::NoFocus);
    _area->setFrameShape(QFrame::NoFrame);
    _area->setWidgetResizable(true);
    _area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _area->viewport()->setAutoFillBackground(false);
    _area->setStyleSheet("QScrollArea { background: transparent; }");
    auto* scrolled = new QWidget;
    scrolled->setAutoFillBackground(false);
    scrolled->setObjectName("scrollContent");
    scrolled->setStyleSheet("QWidget#scrollContent { background: transparent; }");
    if (surface == Surface::card) {
        auto* around = new QVBoxLayout(scrolled);
        around->setContentsMargins(0, 0, 0, 0);
        _content = new Card(scrolled);
        around->addWidget(_content);
        around->addStretch(1);
        _column = new QVBoxLayout(_content);
        _column->setContentsMargins(16, 16, 16, 16);
    } else {
        _content = scrolled;
        _column = new QVBoxLayout(_content);
        _column->setContentsMargins(0, 0, 0, 0);
    }
    _column->setSpacing(0);
    _area->setWidget(scrolled);
    outer->addWidget(_area);
    _arrivals = std::make_unique<FocusArrivals>(
        this, [this](const QWidget* control) { return _isShownControl(control); },
        [this](const QWidget* control, bool clicked) { _showFocused(control, clicked); });
}

ScrollColumn::~ScrollColumn() = default;

void ScrollColumn::bringIntoView(const QWidget* from, const QWidget* to) {
    if (!to) to = from;
    if (!from || !_content->isAncestorOf(from) || !_content->isAncestorOf(to)) return;
    if (!isVisible()) {
        _pendingFrom = from;
        _pendingTo = to;
        return;
    }
    if (!from->isVisible() || !to->isVisible()) return;
    _layOutNow();
    _scrollToShow(from, to, false);
}

void ScrollColumn::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!_pendingFrom || !_pendingTo) return;
    const QPointer<const QWidget> from = std::exchange(_pendingFrom, nullptr);
    const QPointer<const QWidget> to = std::exchange(_pendingTo, nullptr);
    bringIntoView(from, to);
}

bool ScrollColumn::_isShownControl(const QWidget* focused) const {
    return focused && focused != _content && _content->isAncestorOf(focused) && focused->isVisible();
}

int ScrollColumn::_room() const {
    return _area->viewport()->height() - _coveredFoot;
}

void ScrollColumn::_showFocused(const QWidget* focused, bool clicked) {
    _layOutNow();
    const QWidget* card = nullptr;
    for (const QWidget* w = focused; w && w != _content; w = w->parentWidget()) {
        if (qobject_cast<const Card*>(w)) {
            card = w;
            break;
        }
    }
    const QWidget* control = _wholeControl(focused, card ? card : _content);
    if (!card) {
        _scrollToShow(control, control, clicked);
    } else if (card->height() + 2 * kViewMargin <= _room()) {
        _scrollToShow(card, card, clicked);
    } else {
        // What the control shows under itself (a phrase under its button) comes with it; above
        // the card's first control, so does the card's top.
        const bool first = !clicked && _rowsOf(_area, control).first - _rowsOf(_area, card).first <= _topInset(card);
        _scrollToShow(first ? card : control, card, clicked);
    }
}

void ScrollColumn::bringPartIntoView(const QWidget* widget, const QRect& part) {
    if (!widget || !isVisible() || !_content->isAncestorOf(widget)) return;
    _layOutNow();
    const int top = widget->mapTo(_area->widget(), part.topLeft()).y();
    _scrollToRows(top, top + part.height(), top + part.height(), false);
}

void ScrollColumn::_scrollToShow(const QWidget* from, const QWidget* to, bool clicked) {
    const auto [fromTop, fromFoot] = _rowsOf(_area, from);
    _scrollToRows(fromTop, fromFoot, _rowsOf(_area, to).second, clicked);
}

void ScrollColumn::_scrollToRows(int fromTop, int fromFoot, int toFoot, bool clicked) {
    QScrollBar* bar = _area->verticalScrollBar();
    // Where only the column's own margin lies above, the view goes to its top.
    const int top = fromTop < 2 * kViewMargin ? 0 : fromTop - kViewMargin;
    int foot = toFoot + kViewMargin;
    const int room = _room();
    if (foot - top > room) {
        // A control clicked that is itself taller than the view stays where it was clicked.
        if (clicked && fromFoot + kViewMargin - top > room) return;
        // Else from the top of `from`, as much as fits.
        foot = top + room;
    }
    const int value = bar->value();
    int wanted = value;
    if (top < value) {
        wanted = top;
    } else if (foot > value + room) {
        wanted = foot - room;
    }
    bar->setValue(std::clamp(wanted, bar->minimum(), bar->maximum()));
}

void ScrollColumn::_layOutNow() {
    // The column's own window, never another: where the column stands and how high its view is
    // depend on what is around it (a banner shown above it makes the view shorter), and that on
    // its own content. Innermost first, since a card's layout changes the column's, which changes
    // the scroll range; a request may post another, so a few rounds.
    QWidget* window = this->window();
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (int round = 0; round < 4; ++round) {
        for (auto it = widgets.crbegin(); it != widgets.crend(); ++it) {
            if ((*it)->window() == window) QCoreApplication::sendPostedEvents(*it, QEvent::LayoutRequest);
        }
        QCoreApplication::sendPostedEvents(window, QEvent::LayoutRequest);
        // The area shows or hides its scroll bar on a queued call once the range changed; the bar
        // narrows the view, which wraps text anew and so changes heights again.
        QCoreApplication::sendPostedEvents(_area, QEvent::MetaCall);
    }
}

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QLabel* boldLabel(const QString& text, QWidget* parent) {
    auto* label = plainLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

namespace {

/// Where a line may break without a visible mark.
constexpr QChar kBreak(0x200B);
/// The room around the text of a stop of Tab, where its ring is drawn.
constexpr int kTabStopMargin = 6;

} // namespace

SelectableText::SelectableText(const QString& text, QWidget* parent) : QTextEdit(parent), _text(text) {
    setReadOnly(true);
    setPlainText(text);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setStyleSheet("QTextEdit { background: transparent; border: none; padding: 0; }");
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(text);
    // Selectable with the mouse (and then the keyboard), but never the first focus of a dialog.
    setFocusPolicy(Qt::ClickFocus);
}

void SelectableText::makeTabStop() {
    if (_tabStop) return;
    _tabStop = true;
    setFocusPolicy(Qt::StrongFocus);
    setTabChangesFocus(true);
    // Room for the ring around the text.
    document()->setDocumentMargin(kTabStopMargin);
    if (width() > 0) setFixedHeight(heightForWidth(width()));
    updateGeometry();
}

void SelectableText::alignText(Qt::Alignment alignment) {
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(alignment);
    document()->setDefaultTextOption(option);
}

void SelectableText::setText(const QString& text) {
    if (text == _text) return;
    _text = text;
    setAccessibleName(text);
    _show();
    if (width() > 0) setFixedHeight(heightForWidth(width()));
    updateGeometry();
}

QString SelectableText::_shownFor(int width) const {
    // The layout keeps a little of the line for the cursor, inside the document's margin.
    const int line = width - 2 * static_cast<int>(document()->documentMargin()) - 2 * std::max(1, cursorWidth());
    if (line <= 0) return _text;
    const QFontMetricsF metrics(document()->defaultFont());
    QString shown;
    shown.reserve(_text.size() + 8);
    qsizetype at = 0;
    while (at < _text.size()) {
        if (_text[at].isSpace()) {
            shown += _text[at++];
            continue;
        }
        qsizetype end = at;
        while (end < _text.size() && !_text[end].isSpace()) ++end;
        const QStringView word = QStringView(_text).mid(at, end - at);
        const qreal wide = metrics.horizontalAdvance(word.toString());
        const int pieces = static_cast<int>(std::ceil(wide / line));
        if (pieces <= 1) {
            shown += word;
        } else {
            // Each piece ends where the word's width reaches its share, and never past a line.
            const qreal share = wide / pieces;
            qreal done = 0;
            qreal piece = 0;
            int piecesLeft = pieces;
            for (qsizetype i = 0; i < word.size(); ++i) {
                const qreal character = metrics.horizontalAdvance(word[i]);
                if (i > 0 && piecesLeft > 1 && (done + character / 2 > share * (pieces - piecesLeft + 1) || piece + character > line)) {
                    shown += kBreak;
                    --piecesLeft;
                    piece = 0;
                }
                shown += word[i];
                done += character;
                piece += character;
            }
        }
        at = end;
    }
    return shown;
}

void SelectableText::_show() {
    const QString shown = _shownFor(viewport()->width() > 0 ? viewport()->width() : width());
    if (shown != toPlainText()) setPlainText(shown);
}

int SelectableText::heightForWidth(int width) const {
    QTextDocument* doc = document()->clone();
    doc->setPlainText(_shownFor(width));
    // New text takes the clone's own margin (the default), not the one copied from this document:
    // a stop of Tab needs its ring's room exactly.
    if (_tabStop) doc->setDocumentMargin(document()->documentMargin());
    doc->setTextWidth(width);
    const int height = static_cast<int>(std::ceil(doc->size().height()));
    delete doc;
    return height;
}

QSize SelectableText::sizeHint() const {
    const int width = std::max(this->width(), 120);
    return {width, heightForWidth(width)};
}

QSize SelectableText::minimumSizeHint() const {
    return {40, fontMetrics().lineSpacing()};
}

void SelectableText::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) _show();
    const int wanted = heightForWidth(event->size().width());
    if (wanted != height()) {
        setFixedHeight(wanted);
        updateGeometry();
    }
}

void SelectableText::paintEvent(QPaintEvent* event) {
    QTextEdit::paintEvent(event);
    if (!_tabStop || !hasFocus()) return;
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(currentScheme().primary, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(viewport()->rect()).adjusted(1, 1, -1, -1), 6, 6);
}

void SelectableText::keyPressEvent(QKeyEvent* event) {
    const int before = textCursor().position();
    QTextEdit::keyPressEvent(event);
    // The text is as tall as it reads, so its own view never scrolls: where it is taller than the
    // column's view, the column follows a cursor moved by a key (not by Ctrl+A, which keeps the
    // view where it is, as a text view does).
    if (textCursor().position() == before || event->matches(QKeySequence::SelectAll)) return;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* column = qobject_cast<ScrollColumn*>(w)) {
            const QRect cursor = cursorRect();
            column->bringPartIntoView(this, QRect(viewport()->mapTo(this, cursor.topLeft()), cursor.size()));
            return;
        }
    }
}

void SelectableText::focusInEvent(QFocusEvent* event) {
    QTextEdit::focusInEvent(event);
    if (_tabStop) viewport()->update();
}

void SelectableText::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
    if (_tabStop) viewport()->update();
}

QMimeData* SelectableText::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    QString selected = textCursor().selection().toPlainText();
    selected.remove(kBreak);
    data->setText(selected);
    return data;
}

SelectableText* selectableLabel(const QString& text, QWidget* parent) {
    return new SelectableText(text, parent);
}

} // namespace zuvo::platform::ui
