/*
 * Takes the store lock and turns both ways of not getting it, a lock held elsewhere and an
 * exception, into a message box and an empty result. The exit hangs on the box being closed, so
 * the caller must still run the event loop after an empty result.
 */
#include "app/single_wallet.h"

#include "core/main/start_up.h"
#include "platform/errors/errors.h"

#include <QApplication>
#include <QDialog>

#include <string>

namespace zuvo::app {

namespace {

void _explainAndEnd(const QString& text) {
    QDialog* box = core::showStartUpFailure(text);
    QObject::connect(box, &QDialog::finished, qApp, [] { QApplication::exit(1); });
}

} // namespace

std::optional<platform::store::StoreLock> lockStoreForThisRun(const std::filesystem::path& storeFile) {
    try {
        auto lock = platform::store::StoreLock::tryAcquire(storeFile);
        // The text is passed with its length, so it needs no terminating zero.
        if (!lock) _explainAndEnd(QString::fromUtf8(platform::store::StoreLock::kAlreadyRunning.data(),
                                                    static_cast<qsizetype>(platform::store::StoreLock::kAlreadyRunning.size())));
        return lock;
    } catch (const std::exception& e) {
        _explainAndEnd(QString(core::kStartUpFailed) + "\n\n" + QString::fromStdString(platform::errors::errorText(e)));
        return std::nullopt;
    }
}

} // namespace zuvo::app
