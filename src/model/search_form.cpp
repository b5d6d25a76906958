#include "model/search_form.h"

#include "model/text.h"

namespace Text {

QString searchForm(const QString& text) { return canonical(text.toLower()); }

bool holds(QStringView text, const QString& query) {
    if (text.contains(query, Qt::CaseInsensitive)) return true;
    return !isTriviallyNormalized(text) && searchForm(text.toString()).contains(query);
}

bool holds(const CompactText& text, const QString& query) {
    if (text.isEmpty()) return query.isEmpty();
    // A text kept a byte a character holds nothing that composes: compared in place.
    if (const QLatin1StringView latin1 = text.latin1View(); !latin1.isEmpty())
        return latin1.contains(query, Qt::CaseInsensitive);
    if (text.isUtf16()) return holds(text.utf16View(), query);
    return holds(text.toQString(), query);
}

}  // namespace Text
