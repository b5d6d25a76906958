#pragma once

// Internal to the planner: the text comparisons its rules ask for.

#include <QString>

namespace planner_text {

// Equal ignoring letter case (compared in NFC).
bool sameIgnoringCase(const QString& a, const QString& b);

// Plain text order by Unicode code points of the NFC forms, not by locale.
bool textLess(const QString& a, const QString& b);

// The same over texts already in NFC (Text::canonical), for sorting many texts by keys
// made once each.
bool canonicalLess(const QString& a, const QString& b);

}  // namespace planner_text
