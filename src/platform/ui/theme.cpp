/*
 * Turns one seed colour into the application's look. The seed goes from sRGB to CIE Lab, where its
 * hue and chroma make tonal palettes; fixed tones of those palettes fill the colour roles, and the
 * roles then fill a Qt palette and a style sheet. The scheme in use is one shared object:
 * applyTheme writes it and currentScheme hands it out for reading. Widgets that take a colour from
 * it while being built, such as an icon's, keep that colour, so the theme has to be applied before
 * they are made.
 */
#include "platform/ui/theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zuvo::platform::ui {
namespace {

// sRGB <-> CIE Lab (D65).
constexpr double _xn = 0.95047, _yn = 1.0, _zn = 1.08883;

double _linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Inverse of _linear. Below the threshold the curve is a straight line, so a small or negative
// value never reaches the fractional power.
double _gamma(double c) {
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

// The cube root is replaced by a line near black, where it would be too steep. Both branches meet
// at t = (6/29)³, about 0.00886, with the value 6/29, which is why _fInv switches at 6/29.
double _f(double t) {
    constexpr double d = 6.0 / 29.0;
    return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
}

double _fInv(double t) {
    constexpr double d = 6.0 / 29.0;
    return t > d ? t * t * t : 3 * d * d * (t - 4.0 / 29.0);
}

// l runs from 0 to 100; a and b are signed. Read as polar coordinates, the angle of (a, b) is the
// hue and its length the chroma.
struct _Lab {
    double l, a, b;
};

// White has r = g = b = 1, so x, y and z equal the white point, each _f gives 1, and the result is
// l = 100 with a and b about 0.
_Lab _toLab(const QColor& color) {
    const double r = _linear(color.redF()), g = _linear(color.greenF()), b = _linear(color.blueF());
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = _f(x / _xn), fy = _f(y / _yn), fz = _f(z / _zn);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// Linear RGB of a Lab colour, possibly outside 0..1.
void _toLinear(const _Lab& lab, double& r, double& g, double& b) {
    const double fy = (lab.l + 16) / 116, fx = fy + lab.a / 500, fz = fy - lab.b / 200;
    const double x = _xn * _fInv(fx), y = _yn * _fInv(fy), z = _zn * _fInv(fz);
    r = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    g = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
    b = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
}

// The small tolerance keeps rounding in the matrices from rejecting colours on the very edge of
// sRGB, white among them. _fromLinear clamps what it lets through.
bool _inGamut(double r, double g, double b) {
    constexpr double e = 1e-4;
    return r >= -e && r <= 1 + e && g >= -e && g <= 1 + e && b >= -e && b <= 1 + e;
}

QColor _fromLinear(double r, double g, double b) {
    // The inner clamp removes the excess that _inGamut tolerates; the outer one catches rounding
    // in _gamma itself.
    auto channel = [](double c) { return std::clamp(_gamma(std::clamp(c, 0.0, 1.0)), 0.0, 1.0); };
    return QColor::fromRgbF(static_cast<float>(channel(r)), static_cast<float>(channel(g)),
                            static_cast<float>(channel(b)));
}

} // namespace

TonalPalette TonalPalette::fromColor(const QColor& color) {
    const _Lab lab = _toLab(color);
    double hue = std::atan2(lab.b, lab.a) * 180 / std::numbers::pi;
    // atan2 gives -180 to 180 degrees, so -90 becomes 270. For a grey the chroma is about 0 and
    // the hue carries no meaning.
    if (hue < 0) hue += 360;
    return TonalPalette(hue, std::hypot(lab.a, lab.b));
}

QColor TonalPalette::tone(double tone) const {
    tone = std::clamp(tone, 0.0, 100.0);
    const double h = _hue * std::numbers::pi / 180;
    // The largest chroma up to the palette's that still fits, found by halving.
    double low = 0, high = _chroma;
    double r = 0, g = 0, b = 0;
    _toLinear({tone, high * std::cos(h), high * std::sin(h)}, r, g, b);
    // Only chroma is given up, never hue or lightness. `low` holds a chroma that fits and `high`
    // one that doesn't: from 48, 24 is tried first, then 36 if 24 fits or 12 if not. Thirty
    // halvings leave a gap far below a visible step.
    if (!_inGamut(r, g, b)) {
        for (int i = 0; i < 30; ++i) {
            const double mid = (low + high) / 2;
            _toLinear({tone, mid * std::cos(h), mid * std::sin(h)}, r, g, b);
            (_inGamut(r, g, b) ? low : high) = mid;
        }
        // r, g and b still hold the last value tried, which may lie outside sRGB, so they are
        // computed again from `low`.
        _toLinear({tone, low * std::cos(h), low * std::sin(h)}, r, g, b);
    }
    return _fromLinear(r, g, b);
}

// Since tone() leaves lightness alone, this gives back about t for the colour of tone(t).
double lightnessOf(const QColor& color) {
    return _toLab(color).l;
}

QColor seedBlue() {
    return QColor(0x21, 0x96, 0xF3);
}

// A pale seed still gives a vivid primary, as its chroma is raised to at least 48; the other
// palettes take only the hue. The tertiary hue wraps round the circle: 350 + 60 becomes 50. Text
// and background roles paired by tone lie at least 60 apart, which keeps text readable whatever
// the seed's hue.
ColorScheme ColorScheme::fromSeed(const QColor& seed) {
    const TonalPalette source = TonalPalette::fromColor(seed);
    const TonalPalette p(source.hue(), std::max(source.chroma(), 48.0));
    const TonalPalette s(source.hue(), 16);
    const TonalPalette t(std::fmod(source.hue() + 60, 360), 24);
    const TonalPalette n(source.hue(), 4);
    const TonalPalette nv(source.hue(), 8);
    ColorScheme c;
    c.primary = p.tone(40);
    c.onPrimary = p.tone(100);
    c.primaryContainer = p.tone(90);
    c.onPrimaryContainer = p.tone(10);
    c.secondary = s.tone(40);
    c.onSecondary = s.tone(100);
    c.secondaryContainer = s.tone(90);
    c.onSecondaryContainer = s.tone(10);
    c.tertiary = t.tone(40);
    c.tertiaryContainer = t.tone(90);
    // The error colours are fixed, so they stay red for any seed.
    c.error = QColor(0xB3, 0x26, 0x1E);
    c.onError = QColor(Qt::white);
    c.surface = n.tone(98);
    c.onSurface = n.tone(10);
    c.surfaceVariant = nv.tone(90);
    c.onSurfaceVariant = nv.tone(30);
    c.surfaceContainerLow = n.tone(96);
    c.surfaceContainer = n.tone(94);
    c.surfaceContainerHigh = n.tone(92);
    c.outline = nv.tone(50);
    c.outlineVariant = nv.tone(80);
    c.inverseSurface = n.tone(20);
    c.inverseOnSurface = n.tone(95);
    c.shadow = QColor(Qt::black);
    return c;
}

namespace {
// Built on first use, so a caller gets a complete scheme even before applyTheme has run.
ColorScheme& _current() {
    static ColorScheme scheme = ColorScheme::fromSeed(seedBlue());
    return scheme;
}
} // namespace

// The reference stays valid, but its contents change with the next applyTheme.
const ColorScheme& currentScheme() {
    return _current();
}

QString styleSheetFor(const ColorScheme& c) {
    // This form drops alpha, so the translucent disabled colours go through `rgba` instead.
    auto hex = [](const QColor& color) { return color.name(QColor::HexRgb); };
    QColor disabledBg = c.onSurface;
    disabledBg.setAlphaF(0.12f);
    QColor disabledFg = c.onSurface;
    disabledFg.setAlphaF(0.38f);
    auto rgba = [](const QColor& color) {
        return QString("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alphaF());
    };
    // Each focus rule takes from the padding what it adds to the border, so a control keeps its
    // size when focused: a filled button has 0 + 10 pixels above its text, then 3 + 7. The
    // bracketed properties must match those the widgets set on themselves. Each arg call below
    // fills the lowest placeholders still left, in order: %1 to %9, %10 to %16, then %17 and %18.
    // Dropping one from the text would shift the colours after it.
    return QString(R"(
QPushButton[filled="true"] { background: %1; color: %2; border: none; border-radius: 20px; padding: 10px 24px; font-weight: 600; }
QPushButton[filled="true"]:hover { background: %3; }
QPushButton[filled="true"]:disabled { background: %4; color: %5; }
QPushButton[textButton="true"] { background: transparent; color: %1; border: none; border-radius: 20px; padding: 8px 12px; font-weight: 600; }
QPushButton[textButton="true"]:hover { background: %6; }
QPushButton[outlined="true"] { background: transparent; color: %1; border: 1px solid %17; border-radius: 20px; padding: 9px 23px; font-weight: 600; }
QPushButton[outlined="true"]:hover { background: %6; }
QPushButton[outlined="true"]:disabled { color: %5; border-color: %4; }
QPushButton[fab="true"] { background: %6; color: %7; border: none; border-radius: 16px; padding: 16px 20px; font-weight: 600; }
QPushButton[filled="true"]:focus { border: 3px solid %18; padding: 7px 21px; outline: none; }
QPushButton[textButton="true"]:focus { border: 2px solid %1; padding: 6px 10px; outline: none; }
QPushButton[outlined="true"]:focus { border: 3px solid %1; padding: 7px 21px; outline: none; }
QPushButton[fab="true"]:focus { border: 3px solid %18; padding: 13px 17px; outline: none; }
QFrame[card="true"] { background: %8; border-radius: 12px; }
QFrame[phraseBox="true"] { background: transparent; border: 1px solid #9e9e9e; border-radius: 8px; }
QWidget#appBar { background: %9; }
QWidget#snackBar { background: %10; border-radius: 4px; }
QLabel#snackBarText { color: %11; }
QLineEdit, QPlainTextEdit { background: %12; color: %13; border: 1px solid %14; border-radius: 4px; padding: 10px 12px; }
QLineEdit:focus, QPlainTextEdit:focus { border: 2px solid %1; padding: 9px 11px; }
QComboBox { background: %12; color: %13; border: 1px solid %14; border-radius: 4px; padding: 10px 12px; }
QComboBox:focus { border: 2px solid %1; padding: 9px 11px; }
QComboBox::drop-down { border: none; width: 28px; }
QComboBox QAbstractItemView { background: %12; color: %13; selection-background-color: %6; selection-color: %7; }
QToolButton { border: none; border-radius: 18px; padding: 6px; }
QToolButton:hover { background: %6; }
QToolButton:focus { background: %6; border: 2px solid %1; padding: 4px; }
QDialog { background: %15; }
QLabel[dialogTitle="true"] { font-size: 20px; color: %13; }
QLabel[fieldCaption="true"] { color: %16; font-size: 12px; }
)")
        .arg(hex(c.primary), hex(c.onPrimary), hex(c.primary.lighter(115)), rgba(disabledBg), rgba(disabledFg),
             hex(c.primaryContainer), hex(c.onPrimaryContainer), hex(c.surfaceContainerLow), hex(c.surface))
        .arg(hex(c.inverseSurface), hex(c.inverseOnSurface), hex(c.surface), hex(c.onSurface), hex(c.outline),
             hex(c.surfaceContainerHigh), hex(c.onSurfaceVariant))
        .arg(hex(c.outline), hex(c.onPrimaryContainer));
}

void applyTheme(QApplication& app, const ColorScheme& scheme) {
    // Stored first, so that widgets repainted by the calls below already read the new colours.
    _current() = scheme;
    // The application takes ownership of the style. The palette is set after it, because a change
    // of style can bring in its own.
    app.setStyle(QStyleFactory::create("Fusion"));
    QPalette palette;
    const auto& c = scheme;
    palette.setColor(QPalette::Window, c.surface);
    palette.setColor(QPalette::WindowText, c.onSurface);
    palette.setColor(QPalette::Base, c.surface);
    palette.setColor(QPalette::AlternateBase, c.surfaceContainer);
    palette.setColor(QPalette::Text, c.onSurface);
    palette.setColor(QPalette::PlaceholderText, c.onSurfaceVariant);
    palette.setColor(QPalette::Button, c.surfaceContainerHigh);
    palette.setColor(QPalette::ButtonText, c.primary);
    palette.setColor(QPalette::BrightText, c.onPrimary);
    palette.setColor(QPalette::Highlight, c.primary);
    palette.setColor(QPalette::HighlightedText, c.onPrimary);
    palette.setColor(QPalette::Link, c.primary);
    palette.setColor(QPalette::ToolTipBase, c.inverseSurface);
    palette.setColor(QPalette::ToolTipText, c.inverseOnSurface);
    palette.setColor(QPalette::Light, c.surfaceContainerLow);
    palette.setColor(QPalette::Midlight, c.surfaceContainer);
    palette.setColor(QPalette::Mid, c.outlineVariant);
    palette.setColor(QPalette::Dark, c.outline);
    palette.setColor(QPalette::Shadow, c.shadow);
    QColor disabled = c.onSurface;
    disabled.setAlphaF(0.38f);
    // The calls above set a role for every state, so this override of the disabled state has to
    // come after them.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, disabled);
    }
    app.setPalette(palette);
    // Where a rule names a colour it wins over the palette; widgets no rule matches are drawn from
    // the palette alone.
    app.setStyleSheet(styleSheetFor(scheme));
}

} // namespace zuvo::platform::ui
