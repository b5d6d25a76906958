/*
 * Formats line numbers for import notices. list() shows at most five, comma-separated, and adds
 * "…" only when there are more than five; counted() puts the count from Fmt::count in front.
 */
#include "exchange/line_numbers.h"

#include <QStringList>

#include "model/fmt.h"

namespace LineNumbers {

QString list(const QList<int>& lines) {
    constexpr qsizetype kShown = 5;
    QStringList out;
    for (qsizetype i = 0; i < lines.size() && i < kShown; ++i) out.append(QString::number(lines[i]));
    if (lines.size() > kShown) out.append(QStringLiteral("…"));
    return out.join(QStringLiteral(", "));
}

QString counted(const QList<int>& lines) {
    return Fmt::count(lines.size(), QStringLiteral("line"), QStringLiteral("lines")) + QStringLiteral(" (") +
           list(lines) + u')';
}

}  // namespace LineNumbers
