#pragma once

#include "platform/async/clock.h"
#include "platform/ui/app_scope.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QWidget>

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
/// Replaces a field's text by typing `text` into it.
void typeInto(QLineEdit* field, const QString& text);
void typeInto(QPlainTextEdit* field, const QString& text);

/// Lets queued work run: a few turns of the event loop.
void settle(int turns = 5);

/// Saves a picture of `widget` as <build>/screenshots/<name>.png and gives its path.
QString saveScreenshot(QWidget* widget, const QString& name);
/// The same of a window with one of its pop-ups (a drop-down's list) drawn where it is shown.
QString saveScreenshotWithPopup(QWidget* window, QWidget* popup, const QString& name);

} // namespace zuvo::testing
