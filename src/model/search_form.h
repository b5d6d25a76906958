#pragma once

#include <QString>

#include "model/compact_text.h"

namespace Text {

// The form searches compare, on the searched text and the query alike: lower-cased and
// canonical (NFC), so "ünal" typed composed finds "U\u0308nal" stored decomposed and the
// other way round. Costs one scan for text that is already composed, so a screen makes its
// search texts in this form once and the query once per change, not per comparison.
QString searchForm(const QString& text);

// Whether `text` holds `query` (in the search form): compared as it stands, in any letter
// case, where the text is certainly composed; else in its search form. For searches that
// look at stored texts afresh on each change of the query, where most texts are composed
// and making a search form of each would cost more than the search.
bool holds(QStringView text, const QString& query);
bool holds(const CompactText& text, const QString& query);

}  // namespace Text
