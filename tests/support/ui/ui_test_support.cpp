/*
 * Drives widgets as a person would, with mouse, wheel and key events, and reads back what they
 * show. Finders give null or an empty result when nothing visible matches, and the helpers that
 * click, type or turn the wheel make a null a test failure. Key presses go to whatever
 * `focusedWidget` finds, which also works while no window is active. `tabCycle` walks the focus
 * with Tab and compares pictures of each control with and without it; `expectInViewWithRings` then
 * judges the stops it gathered.
 */
#include "support/ui/ui_test_support.h"

#include "platform/ui/theme.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include "support/test_support.h"

#include <gtest/gtest.h>

namespace zuvo::testing {

TestWindow::TestWindow(platform::async::Clock& clock)
    : _scope(new platform::ui::AppScope(this)), _navigator(new platform::ui::Navigator(this)),
      _snackBars(new platform::ui::SnackBarHost(this, clock)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_navigator);
    resize(420, 760);
}

TestWindow::~TestWindow() {
    // Pages and navigator go by hand while the scope still exists; Qt would otherwise delete the
    // children in an order of its own.
    _navigator->clear();
    delete _navigator;
    delete _scope;
}

namespace {
/// What a button shows: mnemonic markers dropped, "&&" shown as one "&".
QString _shownText(const QAbstractButton* button) {
    QString shown;
    const QString text = button->text();
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the marker and takes the next character as it is: "&Save" gives "Save", "A && B"
        // gives "A & B", and a lone "&" at the end stays.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

bool _visibleIn(const QWidget* widget, const QWidget* root) {
    // Nothing counts as visible in a window not yet shown. A widget scrolled out of sight still
    // counts; `inView` tests for that.
    return widget->isVisibleTo(root->window()) && widget->isVisible();
}
} // namespace

QList<QAbstractButton*> findButtons(const QWidget* root, const QString& text) {
    QList<QAbstractButton*> found;
    for (auto* button : root->findChildren<QAbstractButton*>()) {
        if (!_visibleIn(button, root)) continue;
        // The tooltip counts too, so that a button with only an icon can be found.
        if (_shownText(button) == text || button->toolTip() == text) found.push_back(button);
    }
    return found;
}

QAbstractButton* findButton(const QWidget* root, const QString& text) {
    auto all = findButtons(root, text);
    // With several matches the first in child order wins; `findButtons` shows whether there are
    // more.
    return all.isEmpty() ? nullptr : all.front();
}

QLineEdit* findField(const QWidget* root, const QString& label) {
    for (auto* edit : root->findChildren<QLineEdit*>()) {
        // The accessible name identifies the field, so one without it is not found by a label
        // standing beside it.
        if (edit->accessibleName() == label && _visibleIn(edit, root)) return edit;
    }
    return nullptr;
}

QPlainTextEdit* findTextArea(const QWidget* root, const QString& label) {
    for (auto* edit : root->findChildren<QPlainTextEdit*>()) {
        if (edit->accessibleName() == label && _visibleIn(edit, root)) return edit;
    }
    return nullptr;
}

QStringList labelTexts(const QWidget* root) {
    QStringList texts;
    for (auto* label : root->findChildren<QLabel*>()) {
        if (_visibleIn(label, root) && !label->text().isEmpty()) texts << label->text();
    }
    // These come after the plain labels, so the list does not follow the order on the screen.
    for (auto* text : root->findChildren<platform::ui::SelectableText*>()) {
        if (_visibleIn(text, root) && !text->text().isEmpty()) texts << text->text();
    }
    return texts;
}

bool hasLabel(const QWidget* root, const QString& text) {
    return labelTexts(root).contains(text);
}

QDialog* openDialog() {
    QDialog* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) found = dialog;
    }
    // An active modal dialog wins, since it takes the input. Otherwise the last visible dialog in
    // Qt's list is given, which says nothing about which is on top.
    if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()); modal && modal->isVisible()) {
        return modal;
    }
    return found;
}

void click(QAbstractButton* button) {
    // A failing ASSERT leaves only this helper; the calling test goes on unless it checks for the
    // failure.
    ASSERT_NE(button, nullptr) << "button not found";
    ASSERT_TRUE(button->isEnabled()) << "button disabled: " << button->text().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

void clickInWindow(const QWidget* widget, std::optional<QPoint> at) {
    ASSERT_NE(widget, nullptr) << "nothing to click";
    QWindow* handle = widget->window()->windowHandle();
    ASSERT_NE(handle, nullptr) << "the widget's window is not shown";
    // `at` is in the widget's own coordinates, its centre by default. The events go to the native
    // window, so Qt picks the receiver by position and a widget lying on top gets the click.
    const QPoint place = widget->mapTo(widget->window(), at.value_or(widget->rect().center()));
    QTest::mousePress(handle, Qt::LeftButton, {}, place);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, place);
}

// Positive `notches` scroll down, negative ones up: 3 gives an angle of -360, as Qt counts 120 to
// a notch.
void wheel(QWidget* widget, int notches) {
    ASSERT_NE(widget, nullptr) << "nothing to turn the wheel over";
    const QPointF at = QRectF(widget->rect()).center();
    // Towards the person is a negative angle: the page moves down.
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
    settle();
}

namespace {

/// Key presses for each character of `text`. QTest types ASCII only; any other character comes
/// as the key event of a keyboard layout that has it.
void _typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            // The key code is unknown and the text alone carries the character. One outside the
            // 16-bit range comes as two such events, one for each surrogate.
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

} // namespace

void typeInto(QLineEdit* field, const QString& text) {
    ASSERT_NE(field, nullptr) << "field not found";
    // Typing adds to what is there, so the old text goes first. The key presses then meet
    // validators and raise `textEdited` as a person's would.
    field->clear();
    field->setFocus();
    _typeText(field, text);
}

void typeInto(QPlainTextEdit* field, const QString& text) {
    ASSERT_NE(field, nullptr) << "text area not found";
    field->clear();
    field->setFocus();
    // Pasted, as a phrase usually is (line breaks included).
    field->insertPlainText(text);
}

// Several turns let work queued in one turn run in the next. Timers not yet due are not waited
// for.
void settle(int turns) {
    for (int i = 0; i < turns; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // processEvents leaves deleteLater requests pending here, so they are sent by hand. A
        // widget closed that way is gone afterwards, and pointers to it must not be used.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QWidget* focusedWidget() {
    // This is null while no window is active. The focus remembered by a window then stands in: the
    // active modal one, or else the visible top-level window found last, tooltips and popups left
    // out.
    if (QWidget* focused = QApplication::focusWidget()) return focused;
    QWidget* top = nullptr;
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->isVisible()) top = modal;
    if (!top) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && !w->isHidden() && w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup) {
                top = w;
            }
        }
    }
    return top ? top->focusWidget() : nullptr;
}

void pressKey(int key, Qt::KeyboardModifiers modifiers) {
    QWidget* focused = focusedWidget();
    ASSERT_NE(focused, nullptr) << "nothing has the keyboard focus";
    QTest::keyClick(focused, static_cast<Qt::Key>(key), modifiers);
}

void typeKeys(const QString& text) {
    // Looked up once, so the whole text goes to this widget even if a key press moves the focus.
    // Unlike `typeInto`, it keeps the text already there.
    QWidget* focused = focusedWidget();
    ASSERT_NE(focused, nullptr) << "nothing has the keyboard focus";
    _typeText(focused, text);
}

namespace {

bool _keyTo(const QWidget* target, int limit, Qt::KeyboardModifiers modifiers) {
    for (int i = 0; i < limit; ++i) {
        // Checked before each press, so a target that already has the focus costs none; the check
        // after the loop covers the last press.
        if (focusedWidget() == target) return true;
        pressKey(Qt::Key_Tab, modifiers);
        settle(2);
    }
    return focusedWidget() == target;
}

} // namespace

bool tabTo(const QWidget* target, int limit) {
    return _keyTo(target, limit, Qt::NoModifier);
}

bool backTabTo(const QWidget* target, int limit) {
    // Qt takes Tab with Shift as a step backwards, like Key_Backtab.
    return _keyTo(target, limit, Qt::ShiftModifier);
}

std::string describeWidget(const QWidget* widget) {
    // Null is allowed, so a failure message can pass `focusedWidget()` straight in. A QPushButton
    // named "ok" that shows "Send" gives: QPushButton #ok "Send".
    if (!widget) return "nothing";
    QString text = widget->metaObject()->className();
    if (!widget->objectName().isEmpty()) text += " #" + widget->objectName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        text += " \"" + (button->text().isEmpty() ? button->toolTip() : button->text()) + "\"";
    } else if (!widget->accessibleName().isEmpty()) {
        text += " \"" + widget->accessibleName() + "\"";
    }
    return text.toStdString();
}

void giveActivationBack() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && qobject_cast<QDialog*>(w) == nullptr && w->windowType() == Qt::Window) {
            // With several plain windows visible, the last one visited stays active.
            QApplication::setActiveWindow(w);
        }
    }
    settle();
}

bool activate(QWidget* window) {
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window, 30'000);
}

QString promptReason(const QDialog* prompt) {
    // A missing prompt, a missing label and a hidden one all give an empty string.
    const auto* line = prompt ? prompt->findChild<QLabel*>("pinPromptReason") : nullptr;
    return line && line->isVisible() ? line->text() : QString();
}

QString answerPinAtTheKeyboard(const QString& pin) {
    QDialog* prompt = nullptr;
    // Looks again on each turn, so `prompt` ends as the dialog seen last, which may be null or a
    // different one.
    spinUntil([&] { return (prompt = openDialog()) != nullptr && prompt->windowTitle() == "Enter PIN"; }, 20'000);
    EXPECT_TRUE(prompt && prompt->windowTitle() == "Enter PIN") << "no PIN prompt";
    // EXPECT does not stop the function, so this return keeps a null or wrong dialog from being
    // used below.
    if (!prompt || prompt->windowTitle() != "Enter PIN") return QString();
    EXPECT_TRUE(spinUntil([&] { return focusedWidget() == findField(prompt, "PIN"); }))
        << describeWidget(focusedWidget());
    // Read before Return is pressed, as the prompt may be gone after it.
    const QString reason = promptReason(prompt);
    typeKeys(pin);
    pressKey(Qt::Key_Return);
    // Waits for no dialog at all, so a prompt that stays open, or another dialog that takes its
    // place at once, fails here.
    EXPECT_TRUE(spinUntil([&] { return openDialog() == nullptr; }));
    giveActivationBack();
    return reason;
}

int pixelsChangedClearly(const QImage& a, const QImage& b) {
    int changed = 0;
    // Only the area common to both pictures is compared, from the top left corner.
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            // Lightness alone counts: 50 against 65 is a change, 50 against 64 is not, nor is
            // another hue of equal lightness.
            if (std::abs(platform::ui::lightnessOf(a.pixelColor(x, y)) - platform::ui::lightnessOf(b.pixelColor(x, y))) >= 15) {
                ++changed;
            }
        }
    }
    return changed;
}

namespace {

/// Whether `pixels` changed by the focus make a ring round `widget`: at least a line of one pixel
/// all round it.
bool _isRing(const QWidget* widget, int pixels) {
    // A control of 100 by 40 needs 280 changed pixels. The number decides, wherever the pixels
    // lie.
    return pixels >= 2 * (widget->width() + widget->height());
}

} // namespace

bool showsRingNow(QWidget* control) {
    if (!control || focusedWidget() != control) return false;
    settle(2);
    const QImage focused = control->grab().toImage();
    // The window itself takes the focus, so the second picture shows the control at rest.
    control->window()->setFocus(Qt::OtherFocusReason);
    settle(2);
    const QImage resting = control->grab().toImage();
    // Gives the focus back, so that the test's next key press lands where it would have before.
    control->setFocus(Qt::OtherFocusReason);
    settle(2);
    return _isRing(control, pixelsChangedClearly(focused, resting));
}

bool inView(const QWidget* widget) {
    if (!widget || !widget->isVisible()) return false;
    const QWidget* viewport = widget->parentWidget();
    while (viewport && !qobject_cast<const QScrollArea*>(viewport->parentWidget())) viewport = viewport->parentWidget();
    // The view is the viewport of the nearest scroll area round the widget, or the whole window
    // when there is none.
    if (!viewport) viewport = widget->window();
    QRect view = viewport->rect();
    for (const QWidget* w = viewport; w && !w->isWindow(); w = w->parentWidget()) {
        if (const auto* column = qobject_cast<const platform::ui::ScrollColumn*>(w)) {
            // Takes off what the nearest column reports as covered at its foot: a view 700 high
            // with 60 covered keeps rows 0 to 639.
            view.setBottom(view.bottom() - column->coveredFoot());
            break;
        }
    }
    // The whole widget must fit; one row outside makes it out of view.
    return view.contains(QRect(widget->mapTo(viewport, QPoint(0, 0)), widget->size()));
}

std::vector<FocusStop> tabCycle(TabWay way, int limit) {
    const Qt::KeyboardModifiers modifiers = way == TabWay::backwards ? Qt::ShiftModifier : Qt::NoModifier;
    std::vector<FocusStop> stops;
    QWidget* first = focusedWidget();
    if (!first) return stops;
    QWidget* current = first;
    for (int i = 0; i < limit; ++i) {
        settle(2);
        const QImage focused = current->grab().toImage();
        // Asked before the Tab, since moving the focus may scroll the page.
        const bool shown = inView(current);
        pressKey(Qt::Key_Tab, modifiers);
        settle(2);
        QWidget* next = focusedWidget();
        const QImage left = current->grab().toImage();
        // When Tab leaves the focus where it was, there is no picture without it to compare, so
        // the stop gets 0 pixels and counts as showing no ring.
        stops.push_back({current, shown, next == current ? 0 : pixelsChangedClearly(focused, left)});
        // Ends when the focus is lost or back at the start; `limit` bounds a walk that never
        // returns there.
        if (!next || next == first) break;
        current = next;
    }
    return stops;
}

bool showsRing(const FocusStop& stop) {
    // Measured against the widget's present size, so it must still exist and keep the size it had
    // in the walk.
    return _isRing(stop.widget, stop.ringPixels);
}

void expectInViewWithRings(const std::vector<FocusStop>& stops) {
    // Reports each failing stop, not just the first. An empty list passes, so a caller that
    // expects stops must check for them itself.
    for (const FocusStop& stop : stops) {
        EXPECT_TRUE(stop.inView) << describeWidget(stop.widget) << " is not wholly in view";
        EXPECT_TRUE(showsRing(stop)) << describeWidget(stop.widget) << " shows no ring (" << stop.ringPixels << " pixels)";
    }
}

QString saveScreenshot(QWidget* widget, const QString& name) {
    QDir dir(ZUVO_SCREENSHOT_DIR);
    dir.mkpath(".");
    const QString path = dir.filePath(name + ".png");
    settle(10);  // layouts and pending paints first
    widget->grab().save(path);
    return path;
}

QString saveScreenshotWithPopup(QWidget* window, QWidget* popup, const QString& name) {
    QDir dir(ZUVO_SCREENSHOT_DIR);
    dir.mkpath(".");
    const QString path = dir.filePath(name + ".png");
    settle(10);
    QPixmap picture = window->grab();
    QPainter painter(&picture);
    // Grabbing the window leaves out a popup that is a window of its own, so it is painted on at
    // its offset: a window at (100, 50) and a popup at (120, 90) put it at (20, 40).
    painter.drawPixmap(popup->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0)), popup->grab());
    painter.end();
    picture.save(path);
    return path;
}

} // namespace zuvo::testing
