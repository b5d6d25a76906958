#include "ui/inspector/field_values.h"

#include <QLocale>
#include <cmath>

#include "model/fmt.h"
#include "model/text.h"

namespace FieldValues {

std::optional<double> parseNumber(const QString& text, Range range) {
    bool ok = false;
    const double value = QLocale().toDouble(Text::trimWhitespace(text), &ok);
    if (!ok || !std::isfinite(value) || value < range.min || value > range.max) return std::nullopt;
    return value;
}

QString showNumber(double value) {
    if (!std::isfinite(value)) return {};
    // Twelve significant digits: enough for any share or tempo a person types, without
    // the noise of binary fractions (100 − 66.67 shows as 33.33).
    return QLocale().toString(value, 'g', 12);
}

double parseDuration(const QString& text) {
    const double seconds = Fmt::parseDuration(text);
    return std::isfinite(seconds) && seconds >= 0 && seconds <= maxDuration ? seconds : 0;
}

QString showDuration(double seconds) {
    if (!(seconds > 0) || !std::isfinite(seconds)) return {};
    return Fmt::duration(seconds);
}

}  // namespace FieldValues
