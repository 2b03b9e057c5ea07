#include "app/single_wallet.h"

#include "core/main/start_up.h"
#include "platform/errors/errors.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>
#include <string>

namespace zuvo::app {

namespace {

void _explainAndEnd(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    std::fflush(stderr);
    auto* box = new QMessageBox(QMessageBox::Information, "ZUVO Wallet", text, QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, qApp, [] { QApplication::exit(1); });
    box->open();
}

} // namespace

std::optional<platform::store::StoreLock> lockStoreForThisRun(const std::filesystem::path& storeFile) {
    try {
        auto lock = platform::store::StoreLock::tryAcquire(storeFile);
        if (!lock) _explainAndEnd(QString::fromUtf8(platform::store::StoreLock::kAlreadyRunning.data(),
                                                    static_cast<qsizetype>(platform::store::StoreLock::kAlreadyRunning.size())));
        return lock;
    } catch (const std::exception& e) {
        _explainAndEnd(QString(core::kStartUpFailed) + "\n\n" + QString::fromStdString(platform::errors::errorText(e)));
        return std::nullopt;
    }
}

} // namespace zuvo::app
