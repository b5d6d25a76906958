#pragma once

#include <QString>
#include <cstdint>
#include <optional>

// Numbers read from the cells of imported sheets. Never through the C library's locale:
// a German desktop must not turn "3.5" into 35.
namespace NumberText {

// A plain decimal number such as "120", "92.5", "-3" or "1e3" (optional sign, no spaces,
// no grouping), finite; none otherwise.
std::optional<double> decimal(const QString& text);

// A whole decimal number with an optional sign and nothing else; none when it does not fit.
std::optional<std::int64_t> integer(const QString& text);

// An amount as statements write it: currency signs, letters and spaces around and between
// the digits are ignored; thousands separators are points, commas, apostrophes or spaces;
// the decimal separator is a point or a comma ("1,234.56", "1.234,56", "1 234,56", "12,5");
// a minus before or after the number, or parentheses around it ("(12.00)"), make it
// negative. A single separator followed by exactly three digits groups thousands when it is
// a comma ("1,234" is 1234) and marks decimals when it is a point ("1.234" is 1.234).
// Scientific notation reads as the number it writes ("1.5E+03" is 1500). None when no
// number can be read for certain ("n/a", "1.2.3,4,5", "2025-03"), when the text is another
// notation (otherNotation) or when the number is not finite ("1e400").
std::optional<double> amount(const QString& text);

// A whole count as statements write it ("12,345 streams", "1.234", "1 234"): as amount(),
// except that a separator followed by exactly three digits always groups thousands, and a
// fraction other than zeros makes it unreadable ("1.5"). None when it does not fit.
std::optional<std::int64_t> count(const QString& text);

// Whether the text writes its digits in a form that is no number of a statement: a formula
// ("=SUM(B2:B3)", "=1+1"), a fraction ("1/2"), a hexadecimal or otherwise coded number
// ("0x1F"), letters between the digits. amount() and count() read nothing from it.
bool otherNotation(const QString& text);

}  // namespace NumberText
