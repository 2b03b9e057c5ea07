#include "support/ui/ui_test_support.h"

#include "platform/ui/widgets.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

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
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

bool _visibleIn(const QWidget* widget, const QWidget* root) {
    return widget->isVisibleTo(root->window()) && widget->isVisible();
}
} // namespace

QList<QAbstractButton*> findButtons(const QWidget* root, const QString& text) {
    QList<QAbstractButton*> found;
    for (auto* button : root->findChildren<QAbstractButton*>()) {
        if (!_visibleIn(button, root)) continue;
        if (_shownText(button) == text || button->toolTip() == text) found.push_back(button);
    }
    return found;
}

QAbstractButton* findButton(const QWidget* root, const QString& text) {
    auto all = findButtons(root, text);
    return all.isEmpty() ? nullptr : all.front();
}

QLineEdit* findField(const QWidget* root, const QString& label) {
    for (auto* edit : root->findChildren<QLineEdit*>()) {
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
    if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()); modal && modal->isVisible()) {
        return modal;
    }
    return found;
}

void click(QAbstractButton* button) {
    ASSERT_NE(button, nullptr) << "button not found";
    ASSERT_TRUE(button->isEnabled()) << "button disabled: " << button->text().toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

void typeInto(QLineEdit* field, const QString& text) {
    ASSERT_NE(field, nullptr) << "field not found";
    field->clear();
    field->setFocus();
    // QTest types ASCII only; any other character comes as the key event of a keyboard layout
    // that has it.
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(field, c.toLatin1());
        } else {
            QTest::sendKeyEvent(QTest::Press, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

void typeInto(QPlainTextEdit* field, const QString& text) {
    ASSERT_NE(field, nullptr) << "text area not found";
    field->clear();
    field->setFocus();
    // Pasted, as a phrase usually is (line breaks included).
    field->insertPlainText(text);
}

void settle(int turns) {
    for (int i = 0; i < turns; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
    painter.drawPixmap(popup->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0)), popup->grab());
    painter.end();
    picture.save(path);
    return path;
}

} // namespace zuvo::testing
