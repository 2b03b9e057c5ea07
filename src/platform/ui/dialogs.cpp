#include "platform/ui/dialogs.h"

#include "platform/async/completion.h"

#include <QDialog>
#include <QPointer>

#include <memory>

namespace zuvo::platform::ui {

QCoro::Task<int> awaitDialog(QDialog* dialog) {
    auto answer = std::make_shared<async::Completion<int>>();
    QPointer<QDialog> guard(dialog);
    QObject::connect(dialog, &QDialog::finished, dialog, [answer](int result) { answer->setValue(result); });
    QObject::connect(dialog, &QObject::destroyed, [answer] { answer->setValue(QDialog::Rejected); });
    dialog->open();
    const int result = co_await *answer;
    if (guard) guard->deleteLater();
    co_return result;
}

} // namespace zuvo::platform::ui
