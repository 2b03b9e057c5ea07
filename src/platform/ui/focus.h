#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace zuvo::platform::ui {

/// Enables or disables `control` (a button that rests while its action runs) without moving the
/// keyboard focus to another control. Qt hands the focus of a widget it disables to the next one
/// in the chain, where a second key press would start that control's action; instead, a control
/// that holds its window's focus (also while a dialog is in front) parks it on the screen it is
/// on, which takes no keys of its own, for as long as the action runs on the page shown; Tab and
/// Shift+Tab go on from the control's own place in Tab order meanwhile. When the control is
/// enabled again it takes the focus back, unless something else took it meanwhile (a new
/// screen's field, a dialog's, the tab the person chose: see TabBar); when it is out of sight by
/// then (see isInSight: the person chose another page, or scrolled it away), the focus goes to
/// the screen's first control in sight instead (the current tab where the screen has tabs), never
/// to its back arrow, so that it is never left parked where no ring shows.
void setEnabledKeepingFocus(QWidget* control, bool enabled);

/// Whether the focus of `widget`'s window is parked (see setEnabledKeepingFocus) on the screen
/// that `widget` is on, or on the window.
bool isFocusParkedAround(const QWidget* widget);

/// Whether a person can see `control` and use it now: shown with everything around it (so on
/// the tab and the route now shown), enabled, and with some of it inside its window and not
/// scrolled out of view. Only such a control is given the focus back.
bool isInSight(const QWidget* control);

/// Marks `control` as a back arrow, where one key leaves the screen: the focus is never handed
/// there on the person's behalf.
void markBackArrow(QWidget* control);
bool isBackArrow(const QWidget* control);

/// Tells its owner when the keyboard focus of the owner's window arrives on a control that the
/// owner shows, so that it can bring the control into view: by Tab or Shift+Tab, a click (once the
/// mouse button is up, so that the press and the release land on the same control), a redraw that
/// focuses a new control, a route popped, a dialog that hands the focus on. When the focus only
/// comes back to the control that last had it (the window active again; a menu, a drop-down's
/// list or a dialog closed), nothing is told: the view stays where the person left it.
class FocusArrivals final : public QObject {
    Q_OBJECT
public:
    /// Whether the owner brings `control` into view.
    using Shows = std::function<bool(const QWidget* control)>;
    /// Brings `control` into view; `clicked` when the mouse gave it the focus.
    using Show = std::function<void(const QWidget* control, bool clicked)>;

    /// Watches until it is destroyed: Qt drops its connection and event filter with it.
    FocusArrivals(const QWidget* owner, Shows shows, Show show);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _changed(QWidget* now);

    const QWidget* _owner;
    Shows _shows;
    Show _show;
    /// What last had the focus in the owner's window.
    QPointer<QWidget> _last;
    /// A press gave a control the focus: it is shown once the button is up.
    bool _awaitingRelease = false;
};

} // namespace zuvo::platform::ui
