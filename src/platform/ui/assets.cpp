/*
 * Loads pictures by paths relative to the executable's folder, not the working directory, and
 * crops them to fill a given size.
 */
#include "platform/ui/assets.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>

namespace zuvo::platform::ui {

QString assetPath(const QString& relative) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(relative);
}

QPixmap assetPixmap(const QString& relative) {
    static QHash<QString, QPixmap> cache;
    auto it = cache.find(relative);
    // A failed load is cached too, as a null pixmap, so a file added later is not seen until the
    // next start.
    if (it == cache.end()) it = cache.insert(relative, QPixmap(assetPath(relative)));
    return *it;
}

QPixmap coverPixmap(const QPixmap& picture, const QSize& size) {
    if (picture.isNull() || size.isEmpty()) return {};
    const QPixmap scaled = picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // Centres the crop: a 400x200 picture for 100x100 is scaled to 200x100, so x is 50 and y is 0.
    const int x = (scaled.width() - size.width()) / 2;
    const int y = (scaled.height() - size.height()) / 2;
    return scaled.copy(x, y, size.width(), size.height());
}

} // namespace zuvo::platform::ui
