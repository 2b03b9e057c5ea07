/*
 * Draws a row of checkable buttons with one chosen, which the Tab key treats as a single stop.
 * Clicks and the row keys both end in setCurrentIndex, which settles the checks, the index and the
 * focus policies before it signals, so a handler sees the new state. The focus then follows the
 * choice if it was in the row.
 */
#include "platform/ui/tab_bar.h"

#include "platform/ui/theme.h"
#include "platform/ui/widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <functional>

namespace zuvo::platform::ui {
namespace {

/// One tab: its label centred, and under a chosen tab a 3-pixel line in the primary colour.
class _Tab final : public QAbstractButton {
public:
    /// The row's own keys (the arrows, Home and End): whether it took the key.
    std::function<bool(int key)> onRowKey;

    _Tab(const QString& label, QWidget* parent) : QAbstractButton(parent) {
        setText(label);
        setAccessibleName(label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        QFont font = this->font();
        font.setWeight(QFont::DemiBold);
        setFont(font);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override {
        // A label 80 pixels wide asks for 112 × 48; the row may stretch or squeeze the width.
        return {fontMetrics().horizontalAdvance(text()) + 32, 48};
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (pressOnEnter(this, event)) return;
        // The keypad flag is ignored because arrow keys can carry it. With another modifier, such
        // as Ctrl+Left, the key goes on to the base class.
        if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && onRowKey && onRowKey(event->key())) {
            event->accept();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        const auto& c = currentScheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            QColor hover = c.primary;
            hover.setAlphaF(0.08f);
            p.fillRect(rect(), hover);
        }
        QColor ink = isChecked() ? c.primary : c.onSurfaceVariant;
        if (!isEnabled()) ink.setAlphaF(0.38f);
        p.setPen(ink);
        p.setFont(font());
        // The text is cut to the width inside the 8-pixel side insets and centred above the 3
        // pixels kept for the line.
        p.drawText(rect().adjusted(8, 0, -8, -3), Qt::AlignCenter,
                   fontMetrics().elidedText(text(), Qt::ElideRight, width() - 16));
        if (isChecked()) {
            // The line is 8 wider than the text but stays within the insets: for 60 pixels of text
            // it is 68 in a 120-pixel tab, and 54 in a 70-pixel one.
            const int lineWidth = std::min(width() - 16, fontMetrics().horizontalAdvance(text()) + 8);
            const QRectF line((width() - lineWidth) / 2.0, height() - 3, lineWidth, 3);
            p.setPen(Qt::NoPen);
            p.setBrush(c.primary);
            p.drawRoundedRect(line, 1.5, 1.5);
        }
        if (hasFocus()) {
            p.setPen(QPen(c.primary, 2));
            p.setBrush(Qt::NoBrush);
            // The larger bottom inset keeps the focus ring clear of the line under a chosen tab.
            p.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -6), 6, 6);
        }
    }

    void enterEvent(QEnterEvent* event) override {
        // paintEvent reads underMouse(), so the hover tint needs a repaint on entering and on
        // leaving.
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override {
        update();
        QAbstractButton::leaveEvent(event);
    }
};

} // namespace

TabBar::TabBar(const QStringList& labels, QWidget* parent) : QWidget(parent) {
    setObjectName("tabBar");
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < labels.size(); ++i) {
        auto* tab = new _Tab(labels.at(i), this);
        tab->setChecked(i == 0);
        row->addWidget(tab, 1);
        _tabs.push_back(tab);
        connect(tab, &QAbstractButton::clicked, this, [this, i] { setCurrentIndex(i); });
        tab->onRowKey = [this](int key) { return _step(key); };
    }
    _updateStops();
}

void TabBar::setCurrentIndex(int index) {
    if (index < 0 || index >= count()) return;
    // Runs even when the index is unchanged: clicking the chosen tab has just unchecked it, and
    // this checks it again. An index out of range has already been ignored.
    for (int i = 0; i < count(); ++i) tab(i)->setChecked(i == index);
    if (index == _current) return;
    _current = index;
    _updateStops();
    // Looked at before the page changes: on another tab of the row, which a click or a key gave it.
    const QWidget* focused = window()->focusWidget();
    const bool follows = isVisible() && focused && isAncestorOf(focused);
    emit currentChanged(index);
    // After the Right key on tab 0, the focus sits on tab 1 and the next arrow goes on from there.
    if (follows) tab(index)->setFocus(Qt::OtherFocusReason);
}

void TabBar::_updateStops() {
    // The Tab key stops only at the current tab; the others take the focus by click or from
    // setCurrentIndex.
    for (int i = 0; i < count(); ++i) tab(i)->setFocusPolicy(i == _current ? Qt::StrongFocus : Qt::ClickFocus);
}

// Moves stop at the ends without wrapping: with three tabs, Right on index 2 stays at 2 and
// signals nothing. A disabled target is not skipped over; the choice stays, yet the key counts as
// taken.
bool TabBar::_step(int key) {
    int index = _current;
    switch (key) {
    case Qt::Key_Left: index = std::max(0, _current - 1); break;
    case Qt::Key_Right: index = std::min(count() - 1, _current + 1); break;
    case Qt::Key_Home: index = 0; break;
    case Qt::Key_End: index = count() - 1; break;
    default: return false;
    }
    if (tab(index)->isEnabled()) setCurrentIndex(index);
    return true;
}

} // namespace zuvo::platform::ui
