#pragma once

#include <QString>
#include <optional>

#include "model/record_json.h"
#include "platform/date.h"

// Dates of the catalogue JSON document: ISO 8601 internet date-times in UTC to the whole
// second, "2025-03-14T09:26:53Z", for the years -9999 to 9999.
namespace ISODate {

// The date-time, its fraction of a second dropped (rounded down); none outside the years.
std::optional<QString> format(const Date& date);
// A date-time with "Z" or an offset such as "+02:00", and an optional fraction of a second;
// none when the text is not one or names a day that does not exist.
std::optional<Date> parse(const QString& text);

// The record coding of dates as these texts; encoding a date outside the years throws
// RecordCodingError (invalidValue).
const DateCoding& coding();

}  // namespace ISODate
