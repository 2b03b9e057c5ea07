#pragma once

#include "platform/async/clock.h"
#include "platform/ui/app_scope.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"

#include <QAbstractButton>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

namespace zuvo::testing {

/// A window with an app scope, a navigator and a snack-bar host, for screens under test.
class TestWindow : public QWidget {
public:
    explicit TestWindow(platform::async::Clock& clock = platform::async::systemClock());
    ~TestWindow() override;

    platform::ui::AppScope& scope() { return *_scope; }
    platform::ui::Navigator& navigator() { return *_navigator; }
    platform::ui::SnackBarHost& snackBars() { return *_snackBars; }

private:
    platform::ui::AppScope* _scope;
    platform::ui::Navigator* _navigator;
    platform::ui::SnackBarHost* _snackBars;
};

/// The visible button whose text (or tooltip, for icon buttons) is `text`, below `root`; null when none.
QAbstractButton* findButton(const QWidget* root, const QString& text);
/// Every visible button below `root` whose text or tooltip is `text`.
QList<QAbstractButton*> findButtons(const QWidget* root, const QString& text);
/// The visible line edit labelled `label`; null when none.
QLineEdit* findField(const QWidget* root, const QString& label);
QPlainTextEdit* findTextArea(const QWidget* root, const QString& label);
/// Whether a visible label (or selectable text) below `root` shows exactly `text`.
bool hasLabel(const QWidget* root, const QString& text);
/// Every visible label text below `root`.
QStringList labelTexts(const QWidget* root);

/// The dialog open on screen (the topmost visible one), or null.
QDialog* openDialog();

/// Clicks a button with the mouse; fails the test when it is missing or disabled.
void click(QAbstractButton* button);
/// A click as the window system gives it: the press and the release at one place of `widget`'s
/// window (`at` in the widget, its centre when none), each going to whatever stands there (the
/// release to the control pressed), and the button held between them.
void clickInWindow(const QWidget* widget, std::optional<QPoint> at = std::nullopt);
/// Turns the mouse wheel over `widget` by `notches` (positive: towards the person, the page
/// moves down).
void wheel(QWidget* widget, int notches);
/// Replaces a field's text by typing `text` into it.
void typeInto(QLineEdit* field, const QString& text);
void typeInto(QPlainTextEdit* field, const QString& text);

/// Lets queued work run: a few turns of the event loop.
void settle(int turns = 5);

// ---- At the keyboard: only key events, sent where the keyboard focus is. ----

/// The widget with the keyboard focus: the application's focus, or, while no window is active
/// (the offscreen platform activates none when a dialog closes), the focus of the topmost
/// visible window, which is where it goes once that window is active again.
QWidget* focusedWidget();
/// Presses and releases `key` on the focused widget; fails the test when nothing has the focus.
void pressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
/// Types `text` into the focused widget.
void typeKeys(const QString& text);
/// Presses Tab (or Shift+Tab) until `target` has the focus: false when it did not within
/// `limit` presses.
bool tabTo(const QWidget* target, int limit = 40);
bool backTabTo(const QWidget* target, int limit = 40);
/// What the focused widget is, for a failure message: its class, name and text or tooltip.
std::string describeWidget(const QWidget* widget);

/// What the window system does once a dialog has closed: the wallet's window is the active one
/// again (the offscreen platform leaves none active), and its own focus is the keyboard's.
void giveActivationBack();
/// Makes `window` the active window and waits until it is, however busy the machine: false when
/// it did not become active within 30 s.
bool activate(QWidget* window);
/// The reason line under the title of a PIN prompt; empty when it has none.
QString promptReason(const QDialog* prompt);
/// Waits for the "Enter PIN" prompt, checks that its PIN field has the focus, types `pin` and
/// presses Enter (the prompt's "OK"), then gives the activation back. Gives the prompt's reason.
QString answerPinAtTheKeyboard(const QString& pin);

/// Pixels that differ clearly (by 15 or more in CIE L*) between two pictures of one widget.
int pixelsChangedClearly(const QImage& a, const QImage& b);

/// Whether `control`, which has the focus, draws a clear ring for it now (at least a line of one
/// pixel all round it): it is pictured with the focus and with the focus parked on its window,
/// where nothing moves, then has the focus back.
bool showsRingNow(QWidget* control);

/// Whether all of `widget` is in view: inside the view of the scroll area it stands in (its
/// window when it stands in none), and above the foot that its scroll column keeps clear for a
/// floating control.
bool inView(const QWidget* widget);

/// One stop of a full Tab cycle.
struct FocusStop {
    QWidget* widget;
    /// All of it in view while it had the focus (see inView).
    bool inView;
    /// Pixels that differ clearly (15 or more in CIE L*) between the widget with and without the focus.
    int ringPixels;
};
enum class TabWay { forwards, backwards };
/// Presses Tab (or Shift+Tab) from the focused widget until the focus is back on it (at most
/// `limit` presses) and tells every stop on the way, the first included. Each stop is pictured
/// while it has the focus and again once the key has taken it on, so that its ring is seen as a
/// person sees it.
std::vector<FocusStop> tabCycle(TabWay way = TabWay::forwards, int limit = 60);
/// Whether `stop` draws a clear ring: at least a line of one pixel all round it.
bool showsRing(const FocusStop& stop);
/// Expects every stop of a Tab cycle to have been wholly in view while it had the focus, with a
/// clear ring.
void expectInViewWithRings(const std::vector<FocusStop>& stops);

/// Saves a picture of `widget` as <build>/screenshots/<name>.png and gives its path.
QString saveScreenshot(QWidget* widget, const QString& name);
/// The same of a window with one of its pop-ups (a drop-down's list) drawn where it is shown.
QString saveScreenshotWithPopup(QWidget* window, QWidget* popup, const QString& name);

} // namespace zuvo::testing
