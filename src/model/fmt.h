#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "platform/date.h"

// Display texts of durations, dates, money and numbers, and reading typed durations
// and dates. Day texts and parsed days use the local time zone and the Gregorian calendar;
// the user's locale is QLocale() (the system's, unless the program sets another).
namespace Fmt {

// The mark shown for a missing value.
QString missing();

// Seconds from "s", "m:s" or "h:m:s"; 0 when unreadable or not finite.
double parseDuration(const QString& text);
// The same, strictly: none unless every piece is a number and the total finite ("3:xx",
// "1e308:1e308" and "fast" give none).
std::optional<double> readDuration(const QString& text);
// "3:07" below an hour, "1:02:03" from an hour on, "—" when there is no duration.
QString duration(double seconds);

// Medium-style local date in the user's locale ("Mar 5, 2026" in English), or "—". Every
// date shown to the user takes this style; files and codes take day().
QString date(const std::optional<Date>& date);
// The pattern of date(), for the date pickers (QDateTime's format syntax).
QString datePattern();
// "yyyy-MM-dd" of the local day, or an empty text.
QString day(const std::optional<Date>& date);
// The first of eight day patterns that reads the whole text; none otherwise.
std::optional<Date> parseDate(const QString& text);

// The amount led by the currency's symbol in any locale, its digits with the locale's marks:
// two decimals below 1000, none from 1000 on ("$999.50", "$1,235", "€12,50", "CHF 3.00").
// Every amount shown is the decimal it stands for rounded half away from zero
// (Money::rounded): 0.305 reads "$0.31", 0.015 "$0.02", 0.125 "$0.13".
// "—" for an amount that is not finite (a sum that overflowed): never "inf" or "nan".
QString money(double amount, const QString& code);
// Money shortened with one decimal and a unit: K from 10,000, M from a million, B from a
// billion, T from a trillion ("$12.3K", "$1.2M", "$-4.5B", "$1.0T"); "—" as money() for an
// amount that is not finite.
QString compactMoney(double amount, const QString& code);
// "$", "€", "£", "¥" for the six known codes (case-sensitive), else the code and a space.
QString currencySymbol(const QString& code);

// A count and its noun, the singular for exactly one, the digits grouped as number() groups
// them: "1 song", "0 songs", "12,345 songs".
QString count(std::int64_t n, const QString& singular, const QString& plural);
// A part of a count and the count's noun, which takes the singular when the count is one:
// "3,968 of 10,000 songs", "0 of 1 song".
QString countOf(std::int64_t part, std::int64_t n, const QString& singular, const QString& plural);

// A sentence to stand after a colon in another one: its first letter lowered
// when it begins with an ordinary capitalised word ("The disk is full." → "the disk is full.").
// A first word that is a name or an acronym keeps its letters ("SQLite …", "I/O …", "Cadenzo …",
// "“Song” …").
QString clause(const QString& sentence);

// Integer with the locale's grouping.
QString number(std::int64_t value);
// Tempo: whole numbers without decimals, others with one; "—" when not set.
QString bpm(double value);
// Percentage: whole numbers without decimals, others with two; "—" when not finite.
QString percent(double value);

}  // namespace Fmt
