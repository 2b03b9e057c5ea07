/*
 * Shows messages in a bar laid over the foot of its parent window, outside any layout. showMessage
 * sets the text, places the bar, shows it and starts the timer that hides it; an event filter on
 * the window keeps it in place while it is up. The free function climbs from a widget to the
 * nearest host.
 */
#include "platform/ui/snack_bar.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace zuvo::platform::ui {

SnackBarHost::SnackBarHost(QWidget* window, async::Clock& clock)
    : QWidget(window), _clock(clock), _label(new QLabel(this)) {
    setObjectName("snackBar");
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    _label->setObjectName("snackBarText");
    _label->setTextFormat(Qt::PlainText);  // error texts and names, never markup
    _label->setWordWrap(true);
    layout->addWidget(_label);
    window->installEventFilter(this);
    hide();
}

SnackBarHost::~SnackBarHost() = default;

void SnackBarHost::showMessage(const QString& text) {
    _current = text;
    _history.push_back(text);
    _label->setText(text);
    // Placed after the text is set, because the height depends on how the text wraps, and before
    // the bar is shown.
    _place();
    show();
    raise();
    _timer = _clock.callAfter(kDuration, [this] { _hideMessage(); });
    emit messageShown(text);
}

SnackBarHost* SnackBarHost::of(const QWidget* widget) {
    // Only direct children are searched at each step, so the nearest ancestor with a host wins;
    // from a dialog without one, the search goes on to its parent.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* host = w->findChild<SnackBarHost*>(QString(), Qt::FindDirectChildrenOnly)) return host;
    }
    return nullptr;
}

bool SnackBarHost::eventFilter(QObject* watched, QEvent* event) {
    // Hidden, the bar has no place to keep: showMessage places it (measuring its text needs the
    // fonts, which a window showing no text yet has not loaded).
    if (watched == parentWidget() && !isHidden() &&
        (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        _place();
    }
    return QWidget::eventFilter(watched, event);
}

void SnackBarHost::_place() {
    QWidget* window = parentWidget();
    if (!window) return;
    const int margin = 12;
    const int width = window->width() - 2 * margin;
    // Uses the wrapped height, or the size hint when the layout has no height for a width. A
    // 48-pixel bar in an 800 × 600 window gets x 12, y 540 and width 776.
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry(margin, window->height() - height - margin, width, height);
    raise();
}

void SnackBarHost::_hideMessage() {
    _current.clear();
    hide();
}

void showSnackBar(const QWidget* context, const QString& text) {
    if (auto* host = SnackBarHost::of(context)) {
        host->showMessage(text);
        return;
    }
    // The message is dropped, and the log line leaves out its text.
    qWarning().noquote() << "No snack-bar host for a message";
}

} // namespace zuvo::platform::ui
