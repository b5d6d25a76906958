#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QRectF>
#include <QString>
#include <vector>

// The colour of a hexadecimal text such as "#3DFF9A" at the given opacity (0 to 1).
// Surrounding white space and one leading "#" are ignored; then, past any white space and
// an optional "0x", the run of hex digits at the start is read as a number whose lowest
// 24 bits are red, green and blue, and whatever follows the run is ignored. So a run of any
// length keeps its last six digits ("#3DFF9A7" is DFF9A7, "FF0000FF" is blue), "FFF" is
// 0x000FFF, and a text without leading digits gives black at that opacity.
QColor colorFromHex(const QString& text, double opacity = 1.0);

// One of the built-in colour themes. Every theme is dark; the three status colours are
// the same in all of them.
struct Theme {
    QString id;                     // stable key, stored as the chosen theme
    QString name;                   // shown in theme lists
    QString tagline;                // one line under the name
    QColor bgTop, bgMid, bgBottom;  // window background gradient stops
    QColor panel;                   // translucent glass panel fill
    QColor stroke;                  // middle stop of the panel border
    QColor text, text2;             // primary and secondary text
    QColor accent, accent2;         // control tints
    QColor glow;                    // glows and background light

    static QColor ok();      // success
    static QColor warn();    // warning
    static QColor danger();  // error

    // accent → accent2 from the left edge of `rect` to its right edge.
    QLinearGradient accentGradient(const QRectF& rect) const;
    // accent → accent2 from the top-left corner of `rect` to its bottom-right corner.
    QLinearGradient diagonalGradient(const QRectF& rect) const;

    // The eight built-in themes, in the order every theme list shows them.
    static const std::vector<Theme>& all();
    // The theme with exactly this id, else the first theme ("neon").
    static const Theme& named(const QString& id);

    friend bool operator==(const Theme&, const Theme&) = default;
};
