#pragma once

#include <QString>
#include <optional>

#include "model/number_bounds.h"

// Reading and showing the numbers the inspector's text fields edit. Typed numbers use
// the user's locale; a value that is not finite, or beyond what the field can mean, is
// unreadable (nothing non-finite ever reaches a song or an integer conversion).
namespace FieldValues {

using Range = NumberBounds::Range;

// Tempo in beats per minute (0 means none).
inline constexpr Range bpmRange = NumberBounds::tempo;
// A writer's share in percent: any sign and size a person might type, within reason.
inline constexpr Range shareRange = NumberBounds::share;
// Song lengths up to about 115 days.
inline constexpr double maxDuration = NumberBounds::duration.max;

// The number typed, in the user's locale (surrounding blanks ignored); none when the
// text is no number, not finite or outside the range.
std::optional<double> parseNumber(const QString& text, Range range);
// The number as the user's locale writes it, to twelve significant digits (128, 120.5).
QString showNumber(double value);

// A length typed as "s", "m:s" or "h:m:s"; 0 for anything unreadable or absurd.
double parseDuration(const QString& text);
// "3:25" or "1:02:03"; empty (the placeholder shows) for 0, negative or unusable lengths.
QString showDuration(double seconds);

}  // namespace FieldValues
