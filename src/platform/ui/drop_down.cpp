#include "platform/ui/drop_down.h"

#include "platform/ui/theme.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPolygonF>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace zuvo::platform::ui {
namespace {

/// A combo box whose shown text is cut to the width of its field instead of widening the box.
/// The mouse wheel scrolls the page it sits on and never changes the choice.
class _ElidingBox final : public QComboBox {
public:
    explicit _ElidingBox(QWidget* parent) : QComboBox(parent) {
        setFocusPolicy(Qt::StrongFocus);
        setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        setMinimumContentsLength(8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        view()->setTextElideMode(Qt::ElideRight);
        view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

    /// The list opens at the box's own width, below it (above it when there is more room there),
    /// inside the window, with every entry in full view where the window has the room.
    void showPopup() override {
        QComboBox::showPopup();
        QWidget* popup = view()->window();
        if (popup == window() || count() == 0) return;
        const QRect area(window()->mapToGlobal(QPoint(0, 0)), window()->size());
        const QRect box(mapToGlobal(QPoint(0, 0)), size());
        int rows = 0;
        for (int i = 0; i < count(); ++i) rows += view()->sizeHintForRow(i);
        const int below = area.bottom() - box.bottom();
        const int above = box.top() - area.top();
        const int width = std::min(box.width(), area.width());
        const int left = std::clamp(box.left(), area.left(), area.right() + 1 - width);
        // What the list needs around its rows shows once it is laid out at its new size.
        int height = popup->height();
        for (int pass = 0; pass < 3; ++pass) {
            const bool downwards = rows + (height - view()->viewport()->height()) <= below || below >= above;
            const int room = std::max(downwards ? below : above, view()->sizeHintForRow(0));
            height = std::min(room, height + rows - view()->viewport()->height());
            popup->setGeometry(left, downwards ? box.bottom() + 1 : box.top() - height, width, height);
            if (popup->layout()) popup->layout()->activate();
            if (view()->viewport()->height() >= rows || height == room) break;
        }
        // Where everything fits, no blank below the last entry.
        const int spare = view()->viewport()->height() - rows;
        if (spare > 0) {
            popup->resize(width, height - spare);
            if (popup->y() < box.top()) popup->move(left, box.top() - popup->height());
        }
    }

protected:
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        if (currentIndex() < 0) {
            option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
            option.currentText = placeholderText();
        }
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width());
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
        // The theme draws the box without its arrow: a small chevron at the right.
        painter.setRenderHint(QPainter::Antialiasing);
        QColor color = currentScheme().onSurfaceVariant;
        if (!isEnabled()) color.setAlphaF(0.38f);
        painter.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF centre(width() - 16.0, height() / 2.0);
        painter.drawPolyline(QPolygonF({centre + QPointF(-5, -2.5), centre + QPointF(0, 2.5), centre + QPointF(5, -2.5)}));
    }
};

} // namespace

DropDown::DropDown(const QString& label, QWidget* parent)
    : QWidget(parent), _box(new _ElidingBox(this)), _label(label) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* caption = new QLabel(label, this);
    caption->setProperty("fieldCaption", true);
    layout->addWidget(caption);
    layout->addWidget(_box);
    _box->setPlaceholderText(label);
    _box->setAccessibleName(label);
    setFocusProxy(_box);
    connect(_box, &QComboBox::activated, this, [this](int index) {
        if (index >= 0) emit chosen(_box->itemText(index));
    });
}

void DropDown::setEntries(const QStringList& entries, const std::optional<QString>& selected) {
    const QSignalBlocker quiet(_box);
    _box->clear();
    for (const QString& entry : entries) {
        _box->addItem(entry);
        _box->setItemData(_box->count() - 1, entry, Qt::ToolTipRole);
    }
    _box->setCurrentIndex(selected ? static_cast<int>(entries.indexOf(*selected)) : -1);
    _box->update();
}

QStringList DropDown::entries() const {
    QStringList out;
    for (int i = 0; i < _box->count(); ++i) out << _box->itemText(i);
    return out;
}

std::optional<QString> DropDown::shown() const {
    if (_box->currentIndex() < 0) return std::nullopt;
    return _box->currentText();
}

} // namespace zuvo::platform::ui
