/*
 * Stacks a text over a right-aligned button and keeps the shown or hidden state in the widget's
 * own hidden flag, which setMessage writes and message() reads.
 */
#include "platform/ui/banner.h"

#include "platform/ui/theme.h"
#include "platform/ui/widgets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zuvo::platform::ui {

Banner::Banner(QWidget* parent)
    : QFrame(parent), _text(new SelectableText(QString(), this)), _dismiss(new TextButton("Dismiss", this)) {
    setObjectName("banner");
    const auto& c = currentScheme();
    // The selector names this one object, so that the border does not spread to a child that is a
    // QFrame too, as a QLabel is.
    setStyleSheet(QString("QFrame#banner { background: %1; border-radius: 12px; border: 1px solid %2; }")
                      .arg(c.surfaceContainerLow.name(), c.outlineVariant.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 8, 6);
    column->setSpacing(4);
    _text->setObjectName("bannerText");
    // Read and copied at the keyboard too: a hash, an address or an error text.
    _text->makeTabStop();
    column->addWidget(_text);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(_dismiss);
    column->addLayout(actions);
    connect(_dismiss, &QPushButton::clicked, this, &Banner::dismissed);
    setVisible(false);
}

void Banner::setMessage(const std::optional<QString>& message) {
    _text->setText(message.value_or(QString()));
    // A present but empty string still shows the banner; only nullopt hides it.
    setVisible(message.has_value());
}

QString Banner::message() const {
    // Unlike !isVisible(), isHidden() stays false on a page not yet shown, so a message set early
    // is still reported.
    return isHidden() ? QString() : _text->text();
}

} // namespace zuvo::platform::ui
