#pragma once

#include <QCoroTask>

class QDialog;
class QString;
class QWidget;

namespace zuvo::platform::ui {

/// Opens `dialog` window-modally (never a nested event loop) and completes with its result code
/// once it closes. A dialog that is dismissed, taken away with its screen (the auto-lock does
/// that) or destroyed answers QDialog::Rejected. The dialog is deleted on a later turn of the
/// event loop, so the caller may still read it right after the co_await when it was accepted.
QCoro::Task<int> awaitDialog(QDialog* dialog);

/// A dialog that tells one thing: `title` as its window title and heading, `message` as
/// selectable plain text (a hash in it can be copied), and OK, which accepts it. Open it with
/// awaitDialog.
QDialog* messageDialog(QWidget* parent, const QString& title, const QString& message, int minimumWidth);

} // namespace zuvo::platform::ui
