#pragma once

#include <QString>
#include <optional>

#include "platform/date.h"

// Display texts of durations, dates, money and numbers, and reading typed durations
// and dates. Day texts and parsed days use the local time zone and the Gregorian calendar.
namespace Fmt {

// The mark shown for a missing value.
QString missing();

// Seconds from "s", "m:s" or "h:m:s"; 0 when unreadable or not finite.
double parseDuration(const QString& text);
// "3:07" below an hour, "1:02:03" from an hour on, "—" when there is no duration.
QString duration(double seconds);

// Medium-style local date in the user's locale, or "—".
QString date(const std::optional<Date>& date);
// "yyyy-MM-dd" of the local day, or an empty text.
QString day(const std::optional<Date>& date);
// The first of eight day patterns that reads the whole text; none otherwise.
std::optional<Date> parseDate(const QString& text);

// Currency text in the user's locale: two decimals below 1000, none from 1000 on.
QString money(double amount, const QString& code);
// Money shortened with K from 10,000 and M from 1,000,000.
QString compactMoney(double amount, const QString& code);
// "$", "€", "£", "¥" for the six known codes (case-sensitive), else the code and a space.
QString currencySymbol(const QString& code);

// Integer with the locale's grouping.
QString number(std::int64_t value);
// Tempo: whole numbers without decimals, others with one; "—" when not set.
QString bpm(double value);
// Percentage: whole numbers without decimals, others with two.
QString percent(double value);

}  // namespace Fmt
