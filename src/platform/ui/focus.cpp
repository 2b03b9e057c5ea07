#include "platform/ui/focus.h"

#include "platform/ui/screen.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QVariant>

namespace zuvo::platform::ui {
namespace {

/// The property that names where a resting control left the focus.
constexpr const char* kFocusParkedOn = "zuvoFocusParkedOn";
/// The property that marks a back arrow.
constexpr const char* kBackArrow = "zuvoBackArrow";
/// The name of a parking's _ParkedTab.
constexpr const char* kParkedTab = "zuvoParkedTab";

/// Where a resting control leaves the focus: the screen it is on, else its window.
QWidget* _focusParking(QWidget* control) {
    QWidget* window = control->window();
    for (QWidget* w = control->parentWidget(); w && w != window; w = w->parentWidget()) {
        if (qobject_cast<Screen*>(w)) return w;
    }
    return window;
}

/// Whether Tab stops at `w` itself: it takes the focus by Tab and hands it to no proxy (the proxy
/// is in the chain too, and is the stop).
bool _isTabStop(const QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

/// Where a parked focus goes when its control is out of sight: the first control on `parking`
/// in Tab order that a person sees, other than a back arrow; none when there is no such control.
QWidget* _focusHome(QWidget* parking) {
    for (QWidget* w = parking->nextInFocusChain(); w && w != parking; w = w->nextInFocusChain()) {
        if (parking->isAncestorOf(w) && _isTabStop(w) && !isBackArrow(w) && isInSight(w)) return w;
    }
    return nullptr;
}

/// The control after (or before) `from` in Tab order that Tab (Shift+Tab) would go to from it:
/// a stop of Tab, enabled and shown in `from`'s window; none when there is none.
QWidget* _tabStopBeside(QWidget* from, bool forwards) {
    QWidget* window = from->window();
    for (QWidget* w = forwards ? from->nextInFocusChain() : from->previousInFocusChain(); w && w != from;
         w = forwards ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (w != window && w->window() == window && _isTabStop(w) && w->isEnabled() && w->isVisibleTo(window)) return w;
    }
    return nullptr;
}

/// While the focus is parked for a resting control, Tab and Shift+Tab go on from that control's
/// place in Tab order, as they would from the control itself: the parking sits elsewhere in the
/// order (a screen at its start, before its back arrow).
class _ParkedTab final : public QObject {
public:
    explicit _ParkedTab(QWidget* parking) : QObject(parking) {
        setObjectName(kParkedTab);
        parking->installEventFilter(this);
    }

    static _ParkedTab* find(const QWidget* parking) {
        return static_cast<_ParkedTab*>(parking->findChild<QObject*>(kParkedTab, Qt::FindDirectChildrenOnly));
    }

    static _ParkedTab* of(QWidget* parking) {
        _ParkedTab* found = find(parking);
        return found ? found : new _ParkedTab(parking);
    }

    QPointer<QWidget> control;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !control) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
        const bool backwards = key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
        if (!backwards && key->key() != Qt::Key_Tab) return false;
        if (static_cast<QWidget*>(watched)->window()->focusWidget() != watched) return false;
        QWidget* beside = _tabStopBeside(control, !backwards);
        if (!beside) return false;
        beside->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        return true;
    }
};

} // namespace

void setEnabledKeepingFocus(QWidget* control, bool enabled) {
    const bool disabled = control->testAttribute(Qt::WA_ForceDisabled);
    if (!enabled) {
        if (disabled) return;
        // The window's focus, not the application's: while a dialog is in front the control
        // still holds its window's focus, and Qt would hand that on all the same.
        const QWidget* focused = control->window()->focusWidget();
        if (focused && (focused == control || control->isAncestorOf(focused))) {
            QWidget* parking = _focusParking(control);
            parking->setFocus(Qt::OtherFocusReason);
            control->setProperty(kFocusParkedOn, QVariant::fromValue(static_cast<QObject*>(parking)));
            _ParkedTab::of(parking)->control = control;
        }
        control->setEnabled(false);
        return;
    }
    if (!disabled) return;
    control->setEnabled(true);
    // The parking is the screen (or window) around the control, so it outlives the control.
    auto* parking = qobject_cast<QWidget*>(control->property(kFocusParkedOn).value<QObject*>());
    if (!parking) return;
    control->setProperty(kFocusParkedOn, QVariant());
    if (_ParkedTab* tab = _ParkedTab::find(parking); tab && tab->control == control) tab->control = nullptr;
    const QWidget* focused = control->window()->focusWidget();
    if (focused && focused != parking) return;
    if (isInSight(control)) {
        control->setFocus(Qt::OtherFocusReason);
    } else if (QWidget* home = _focusHome(parking)) {
        home->setFocus(Qt::OtherFocusReason);
    }
}

bool isFocusParkedAround(const QWidget* widget) {
    QWidget* window = widget->window();
    const QWidget* focused = window->focusWidget();
    if (!focused) return false;
    return focused == window || (qobject_cast<const Screen*>(focused) && focused->isAncestorOf(widget));
}

bool isInSight(const QWidget* control) {
    // The region clips the control by every widget around it: the window, and the viewport of
    // a scroll area it was scrolled out of.
    return control && control->isVisible() && control->isEnabled() && !control->visibleRegion().isEmpty();
}

void markBackArrow(QWidget* control) {
    control->setProperty(kBackArrow, true);
}

bool isBackArrow(const QWidget* control) {
    return control && control->property(kBackArrow).toBool();
}

FocusArrivals::FocusArrivals(const QWidget* owner, Shows shows, Show show)
    : _owner(owner), _shows(std::move(shows)), _show(std::move(show)) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { _changed(now); });
}

void FocusArrivals::_changed(QWidget* now) {
    // No focus at all: the window (or the application) is no longer active; it keeps its own.
    if (!now) return;
    // Another window's focus (a dialog, a menu, a drop-down's list): what the owner's window gets
    // back from it afterwards is where it was, unless it was moved meanwhile.
    if (now->window() != _owner->window()) return;
    const bool moved = now != _last;
    _last = now;
    if (!moved || !_shows(now)) return;
    if (QGuiApplication::mouseButtons() != Qt::NoButton) {
        // A press gave it the focus: it is shown once the button is up, so that the press and the
        // release land on the same control (a button pressed half in view is still clicked).
        if (!_awaitingRelease) {
            _awaitingRelease = true;
            qApp->installEventFilter(this);
        }
        return;
    }
    _show(now, false);
}

bool FocusArrivals::eventFilter(QObject* watched, QEvent* event) {
    if (_awaitingRelease && event->type() == QEvent::MouseButtonRelease) {
        _awaitingRelease = false;
        qApp->removeEventFilter(this);
        // After the release has done its work (the click).
        QTimer::singleShot(0, this, [this] {
            if (const QWidget* focused = _owner->window()->focusWidget(); focused && _shows(focused)) _show(focused, true);
        });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zuvo::platform::ui
