#pragma once

#include <QColor>
#include <QIcon>

namespace zuvo::platform::ui {

/// The wallet's icons, drawn as simple paths on a 24 × 24 grid.
enum class IconKind { check, lockOpen, copy, qrCode, eye, deleteBin, add, arrowBack, checkCircle, people, send, refresh, link, chart, info, collection };

/// The icon in `color` (disabled states are drawn at 38 % opacity).
QIcon icon(IconKind kind, const QColor& color);

} // namespace zuvo::platform::ui
