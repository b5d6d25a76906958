#pragma once

#include <QFont>

namespace kit {

// Weights of the design, mapped onto the bundled Lato faces.
enum class Weight { light, regular, medium, semibold, bold, heavy };

// Designs of the design's system font. Lato has no rounded cut, so `rounded` keeps the
// Lato face of the given weight; `monospaced` is DejaVu Sans Mono.
enum class Design { standard, rounded, monospaced };

namespace fonts {

// Registers the bundled faces (Lato, DejaVu Sans and Sans Mono, Noto Sans) with the
// application. Call once after QGuiApplication exists; later calls do nothing.
// Returns false when a face could not be loaded from the resources.
bool load();

// The interface font at `px` logical pixels (one design point is one logical pixel).
// Lato with DejaVu Sans and Noto Sans behind it for symbols; digits are tabular in
// every weight. Sizes keep their fractions (9.5 stays 9.5).
QFont font(double px, Weight weight = Weight::regular, Design design = Design::standard);

// The monospaced face for paths and checksums.
QFont mono(double px, Weight weight = Weight::regular);

// How far marks above capitals (Ö, Ü, Å, É) reach above the font's ascent, in pixels; 0
// when they fit. Lato's ascent leaves them out, so a line exactly one font height tall
// cuts them off: a text that may carry them needs this much room above its line.
double markRoom(const QFont& font);

}  // namespace fonts
}  // namespace kit
