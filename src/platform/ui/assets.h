#pragma once

#include <QPixmap>
#include <QString>

namespace zuvo::platform::ui {

inline constexpr const char* kIconAsset = "assets/images/zuvo_icon.png";
inline constexpr const char* kBackgroundAsset = "assets/images/splash_luxury_beach.png";

/// The full path of an asset beside the program ("assets/..." below the program's folder).
QString assetPath(const QString& relative);

/// The asset's picture, loaded once; a null pixmap when the file is missing.
QPixmap assetPixmap(const QString& relative);

/// The picture scaled to cover `size` (cropped around its centre).
QPixmap coverPixmap(const QPixmap& picture, const QSize& size);

} // namespace zuvo::platform::ui
