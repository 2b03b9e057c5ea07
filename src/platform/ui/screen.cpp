/*
 * Carries a screen from construction to deletion: it is built once below an app scope, runs its
 * first-frame callbacks after the first show, and re-renders on request until it is marked gone.
 * Deferred work is queued with the screen as context, so it is dropped if the screen is deleted
 * first, and it checks isShown before acting.
 */
#include "platform/ui/screen.h"

#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"

#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace zuvo::platform::ui {

ShownGuard::ShownGuard(const Screen* screen) : _screen(screen) {}

bool ShownGuard::operator()() const {
    return _screen && _screen->isShown();
}

Screen::Screen(QWidget* parent) : QWidget(parent) {}

Screen::~Screen() = default;

void Screen::ensureBuilt() {
    // Without a scope the flag stays false, so a later call tries again. It is set before build()
    // so that a nested call returns at once.
    if (_built || !AppScope::find(this)) return;
    _built = true;
    build();
}

bool Screen::isShown() const {
    if (_gone) return false;
    // The ancestors are asked too, because an inner screen added after the outer one went would
    // not carry the flag itself.
    for (const QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (const auto* outer = qobject_cast<const Screen*>(w); outer && outer->_gone) return false;
    }
    return true;
}

void Screen::markGone() {
    if (_gone) return;
    _gone = true;
    const auto inner = findChildren<Screen*>();
    for (Screen* screen : inner) {
        if (!screen->_gone) {
            screen->_gone = true;
            screen->onGone();
            emit screen->gone();
        }
    }
    onGone();
    emit gone();
    // Dialogs answer "dismissed" to whoever awaits them; those continuations find the screen gone.
    const auto dialogs = findChildren<QDialog*>();
    // Rejecting one dialog can run code that deletes another, hence the guarded pointers.
    for (const QPointer<QDialog> dialog : dialogs) {
        if (dialog && dialog->isVisible()) dialog->reject();
    }
}

void Screen::removeFrom(QLayout* layout) {
    markGone();
    layout->removeWidget(this);
    // Taking a widget out of a layout changes neither its parent nor its visibility, so it must be
    // hidden explicitly.
    hide();
    deleteLater();
}

void Screen::afterFirstFrame(std::function<void()> callback) {
    _afterFrame.push_back(std::move(callback));
    if (_framed) _flushAfterFrame();
}

void Screen::focusOnOpen(QWidget* field) {
    const QPointer<QWidget> target(field);
    afterFirstFrame([this, target] {
        if (!target || !target->isVisible() || !target->isEnabled()) return;
        const QWidget* focused = window()->focusWidget();
        // Only a text field counts: a focused button gives way to the target, a line edit being
        // typed in does not.
        const bool typingHere = focused && isAncestorOf(focused) &&
                                (qobject_cast<const QLineEdit*>(focused) || qobject_cast<const QPlainTextEdit*>(focused));
        if (!typingHere) target->setFocus(Qt::OtherFocusReason);
    });
}

void Screen::scheduleRender() {
    if (_renderQueued) return;
    _renderQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before render(), so a request made during rendering queues another update.
            _renderQueued = false;
            if (isShown()) render();
        },
        Qt::QueuedConnection);
}

Navigator& Screen::navigator() const {
    if (auto* nav = Navigator::of(this)) return *nav;
    throw errors::StateError("No navigator above this screen");
}

void Screen::showSnackBar(const QString& text) const {
    ui::showSnackBar(this, text);
}

bool Screen::event(QEvent* event) {
    // Reports only this widget's own change of parent; when an ancestor is attached later,
    // ensureBuilt has to be called.
    if (event->type() == QEvent::ParentChange) ensureBuilt();
    if (event->type() == QEvent::Show && !_framed) {
        _framed = true;
        if (!_afterFrame.empty()) _flushAfterFrame();
    }
    return QWidget::event(event);
}

void Screen::_flushAfterFrame() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            // The list is emptied first, so a callback may add another, which gets its own turn.
            // Each is checked separately because an earlier one may remove the screen.
            auto callbacks = std::move(_afterFrame);
            _afterFrame.clear();
            for (auto& callback : callbacks) {
                if (isShown()) callback();
            }
        },
        Qt::QueuedConnection);
}

} // namespace zuvo::platform::ui
