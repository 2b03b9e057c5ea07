#pragma once

#include <QColor>
#include <QString>

class QApplication;

namespace zuvo::platform::ui {

/// Tones of one hue and chroma, from black (tone 0) to white (tone 100); a tone is the CIE L*
/// lightness of the colour.
class TonalPalette {
public:
    TonalPalette(double hue, double chroma) : _hue(hue), _chroma(chroma) {}
    static TonalPalette fromColor(const QColor& color);

    /// The colour of lightness `tone` (0..100) with the palette's hue, its chroma reduced until
    /// the colour fits in sRGB.
    QColor tone(double tone) const;
    double hue() const { return _hue; }
    double chroma() const { return _chroma; }

private:
    double _hue;
    double _chroma;
};

/// The light colour roles of the wallet, all derived from one seed colour.
struct ColorScheme {
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, tertiaryContainer;
    QColor error, onError;
    QColor surface, onSurface, surfaceVariant, onSurfaceVariant;
    QColor surfaceContainerLow, surfaceContainer, surfaceContainerHigh;
    QColor outline, outlineVariant, inverseSurface, inverseOnSurface, shadow;

    static ColorScheme fromSeed(const QColor& seed);
};

/// The seed of the wallet's colours: blue.
QColor seedBlue();

/// The scheme in use (the one from seedBlue until applyTheme sets another).
const ColorScheme& currentScheme();

/// The Fusion style with the palette and style rules of `scheme`.
void applyTheme(QApplication& app, const ColorScheme& scheme = ColorScheme::fromSeed(seedBlue()));

/// The application-wide style rules for `scheme` (filled buttons, cards, fields, snack bar).
QString styleSheetFor(const ColorScheme& scheme);

/// CIE L* of a colour (0 black .. 100 white).
double lightnessOf(const QColor& color);

} // namespace zuvo::platform::ui
