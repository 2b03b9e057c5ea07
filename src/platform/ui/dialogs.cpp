/*
 * Turns the end of a dialog into a value a coroutine can await, and builds a one-button dialog to
 * use with it.
 */
#include "platform/ui/dialogs.h"

#include "platform/async/completion.h"
#include "platform/ui/widgets.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QPointer>

#include <memory>

namespace zuvo::platform::ui {

QCoro::Task<int> awaitDialog(QDialog* dialog) {
    // Shared, because the handlers below can outlive both the dialog and this coroutine.
    auto answer = std::make_shared<async::Completion<int>>();
    // Turns null if the dialog is destroyed during the wait, so that it is not touched afterwards.
    QPointer<QDialog> guard(dialog);
    QObject::connect(dialog, &QDialog::finished, dialog, [answer](int result) { answer->setValue(result); });
    // A dialog destroyed without an answer: "dismissed", told on the next turn of the event loop,
    // never from inside its destructor, where the waiter would run on a half-destroyed dialog.
    QObject::connect(dialog, &QObject::destroyed, [answer] {
        // The application object is the target because the dialog is gone by the time the queued
        // call runs.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [answer] { answer->setValue(QDialog::Rejected); }, Qt::QueuedConnection);
    });
    // Opened only after both handlers are connected, so that no ending is missed.
    dialog->open();
    const int result = co_await *answer;
    if (guard) guard->deleteLater();
    co_return result;
}

QDialog* messageDialog(QWidget* parent, const QString& title, const QString& message, int minimumWidth) {
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    auto* heading = plainLabel(title, dialog);
    heading->setProperty("dialogTitle", true);
    column->addWidget(heading);
    column->addWidget(selectableLabel(message, dialog));
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* ok = new FilledButton("OK", dialog);
    // Enter presses OK; Escape still rejects, as in any QDialog.
    ok->setDefault(true);
    actions->addWidget(ok);
    column->addLayout(actions);
    dialog->setMinimumWidth(minimumWidth);
    QObject::connect(ok, &QAbstractButton::clicked, dialog, &QDialog::accept);
    // Returned unopened; a non-null parent owns it until awaitDialog deletes it.
    return dialog;
}

} // namespace zuvo::platform::ui
