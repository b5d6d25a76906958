#pragma once

#include <QString>

namespace Text {

// The form searches compare, on the searched text and the query alike: lower-cased and
// canonical (NFC), so "ünal" typed composed finds "U\u0308nal" stored decomposed and the
// other way round. Costs one scan for text that is already composed, so a screen makes its
// search texts in this form once and the query once per change, not per comparison.
QString searchForm(const QString& text);

}  // namespace Text
