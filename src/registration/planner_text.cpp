#include "registration/planner_text.h"

#include <algorithm>

#include "model/text.h"

namespace planner_text {

bool sameIgnoringCase(const QString& a, const QString& b) {
    return QString::compare(Text::canonical(a), Text::canonical(b), Qt::CaseInsensitive) == 0;
}

bool textLess(const QString& a, const QString& b) {
    const QList<uint> x = Text::canonical(a).toUcs4();
    const QList<uint> y = Text::canonical(b).toUcs4();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

}  // namespace planner_text
