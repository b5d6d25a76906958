#include "registration/planner_text.h"

#include <algorithm>

#include "model/text.h"

namespace planner_text {

namespace {

// UTF-16 units in code point order: a surrogate (half of a character above U+FFFF) sorts
// after every other unit.
char32_t codePointRank(char16_t unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) return char32_t(unit) + 0x2000;
    if (unit >= 0xE000) return char32_t(unit) - 0x800;
    return unit;
}

}  // namespace

bool sameIgnoringCase(const QString& a, const QString& b) {
    return QString::compare(Text::canonical(a), Text::canonical(b), Qt::CaseInsensitive) == 0;
}

bool textLess(const QString& a, const QString& b) { return canonicalLess(Text::canonical(a), Text::canonical(b)); }

bool canonicalLess(const QString& a, const QString& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](QChar x, QChar y) {
        return codePointRank(x.unicode()) < codePointRank(y.unicode());
    });
}

}  // namespace planner_text
