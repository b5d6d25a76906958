#pragma once

#include <QString>

namespace kit {

// A title as a menu item, an action or a Qt button is to show it. Qt reads "&" in their
// texts as the mark of the access key that follows ("Rights & Splits" shows as "Rights
// Splits" with the space underlined, "R&B" as "RB") and "&&" as the "&" itself: every
// title that may hold one (a section's, a theme's, a genre, a song's or a release's) goes
// through here.
inline QString menuText(QString title) { return title.replace(QLatin1Char('&'), QStringLiteral("&&")); }

}  // namespace kit
