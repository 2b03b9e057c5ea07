/*
 * Assembles the frame around a page: a bar and a padded body in a column, with the picture behind
 * and the floating button in front. Those two stay outside the layout, so resizeEvent places them
 * by hand. The bar finds its navigator through its ancestors when it is shown and when the arrow
 * is clicked, not at construction, when it may not yet sit below one.
 */
#include "platform/ui/scaffold.h"

#include "platform/ui/assets.h"
#include "platform/ui/focus.h"
#include "platform/ui/icons.h"
#include "platform/ui/navigator.h"
#include "platform/ui/theme.h"
#include "platform/ui/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace zuvo::platform::ui {

AppBar::AppBar(const QString& title, QWidget* parent, Back back)
    : QWidget(parent), _backMode(back), _back(new IconButton(IconKind::arrowBack, "Back", 24, this, currentScheme().onSurface)),
      _title(plainLabel(title, this)), _actions(new QHBoxLayout) {
    setObjectName("appBar");
    setAttribute(Qt::WA_StyledBackground);
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    _column->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setFixedHeight(kBarHeight);
    _column->addWidget(bar);
    // The bar's height follows its size hint: 64 for the title row, plus whatever setBottom adds.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(0);
    row->addWidget(_back);
    row->addSpacing(4);
    row->addWidget(new ImageLabel(kIconAsset, 28, 28, this));
    row->addSpacing(8);
    QFont font = _title->font();
    // Scaled from the label's own font, so a 10-point font gives a 14.5-point title.
    font.setPointSizeF(font.pointSizeF() * 1.45);
    _title->setFont(font);
    row->addWidget(_title, 1);
    _actions->setSpacing(4);
    row->addLayout(_actions);
    markBackArrow(_back);
    connect(_back, &QToolButton::clicked, this, [this] {
        // With Back::always the arrow also shows on the last route, where this handler does
        // nothing.
        if (auto* nav = Navigator::of(this); nav && nav->canPop()) nav->pop();
    });
    // An automatic arrow starts hidden; showEvent decides once the ancestors are in place.
    _back->setVisible(_backMode == Back::always);
}

void AppBar::addAction(QWidget* action) {
    _actions->addWidget(action);
}

void AppBar::setBottom(QWidget* bottom) {
    bottom->setParent(this);
    _column->addWidget(bottom);
}

QString AppBar::title() const {
    return _title->text();
}

void AppBar::showEvent(QShowEvent* event) {
    _updateBack();
    QWidget::showEvent(event);
}

void AppBar::_updateBack() {
    if (_backMode == Back::always) return;
    auto* nav = Navigator::of(this);
    _back->setVisible(nav && nav->canPop());
}

ImageBackground::ImageBackground(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ImageBackground::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The scaled picture is kept and reused while its size matches the widget, so ordinary
    // repaints do not scale again. A null result measures 0 × 0, so a later paint tries once more.
    if (_scaled.size() != size()) _scaled = coverPixmap(assetPixmap(kBackgroundAsset), size());
    if (_scaled.isNull()) {
        // With no picture, the primary colour at its brightness divided by 1.8 stands in, and the
        // dark layer still goes on top.
        p.fillRect(rect(), currentScheme().primary.darker(180));
    } else {
        p.drawPixmap(0, 0, _scaled);
    }
    p.fillRect(rect(), QColor(0, 0, 0, 64));
}

ZuvoScaffold::ZuvoScaffold(AppBar* appBar, QWidget* body, QWidget* floatingButton, QWidget* parent)
    : QWidget(parent), _background(new ImageBackground(this)), _appBar(appBar), _body(body), _fab(floatingButton) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (_appBar) {
        _appBar->setParent(this);
        column->addWidget(_appBar);
    }
    auto* padded = new QVBoxLayout;
    padded->setContentsMargins(kBodyPadding, kBodyPadding, kBodyPadding, kBodyPadding);
    _body->setParent(this);
    padded->addWidget(_body);
    column->addLayout(padded, 1);
    _background->lower();
    if (_fab) {
        // Given a parent but no layout, so it floats over the body instead of taking space from
        // it.
        _fab->setParent(this);
        _fab->raise();
    }
}

void ZuvoScaffold::resizeEvent(QResizeEvent* event) {
    _background->setGeometry(rect());
    _placeFab();
    QWidget::resizeEvent(event);
}

void ZuvoScaffold::_placeFab() {
    if (!_fab) return;
    const QSize hint = _fab->sizeHint();
    // Keeps 16 pixels from the right and bottom edges: a 56 × 56 button in a 1000 × 700 frame
    // lands at (928, 628).
    _fab->setGeometry(width() - hint.width() - 16, height() - hint.height() - 16, hint.width(), hint.height());
    _fab->raise();
}

} // namespace zuvo::platform::ui
