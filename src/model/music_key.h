#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// Musical keys: one canonical text ("F# major", "Bb minor") for the many ways keys
// are written, with Camelot codes (1A–12B), a display form, a sort text and the
// harmonically compatible codes. A namespace so that other layers can add their
// own key helpers beside these.
namespace MusicKey {

// Note names per pitch class (C = 0) for major and minor keys.
inline constexpr std::array<const char*, 12> majorNames = {"C",  "Db", "D",  "Eb", "E",  "F",
                                                           "F#", "G",  "Ab", "A",  "Bb", "B"};
inline constexpr std::array<const char*, 12> minorNames = {"C",  "C#", "D",  "Eb", "E",  "F",
                                                           "F#", "G",  "G#", "A",  "Bb", "B"};
// Camelot number of the major key on each pitch class.
inline constexpr std::array<int, 12> majorCamelot = {8, 3, 10, 5, 12, 7, 2, 9, 4, 11, 6, 1};

// Every canonical key in wheel order: 1A, 1B, 2A, … 12B.
const QStringList& allKeys();

// The canonical key of a written key or Camelot code; none when the text is no key.
std::optional<QString> normalize(const QString& text);

// The Camelot code of any text normalize() accepts.
std::optional<QString> camelot(const QString& key);

// The canonical key with music signs (B♭ minor), or the input unchanged.
QString pretty(const QString& text);

// "08A", "12B", … so keys sort around the wheel; "zz" for texts that are no key.
QString sortKey(const QString& text);

// The code itself, one step each way around the wheel and the relative key.
QStringList compatible(const QString& code);

}  // namespace MusicKey
