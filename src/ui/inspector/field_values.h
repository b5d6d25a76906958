#pragma once

#include <QString>
#include <optional>

// Reading and showing the numbers the inspector's text fields edit. Typed numbers use
// the user's locale; a value that is not finite, or beyond what the field can mean, is
// unreadable (nothing non-finite ever reaches a song or an integer conversion).
namespace FieldValues {

struct Range {
    double min;
    double max;
};

// Tempo in beats per minute (0 means none).
inline constexpr Range bpmRange{0, 1000};
// A writer's share in percent: any sign and size a person might type, within reason.
inline constexpr Range shareRange{-1'000'000, 1'000'000};
// Song lengths up to about 115 days.
inline constexpr double maxDuration = 10'000'000;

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
