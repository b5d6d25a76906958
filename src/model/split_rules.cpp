#include "ui/library/split_math.h"

#include <algorithm>
#include <cmath>

#include "model/fmt.h"
#include "ui/kit/theme.h"

namespace SplitMath {

std::vector<double> evenShares(int writers) {
    if (writers < 1) return {};
    // In exactly this order: 100 / n, × 100, floor, / 100.
    const double each = std::floor(100.0 / writers * 100.0) / 100.0;
    std::vector<double> shares(size_t(writers), each);
    shares.front() = each + (100.0 - each * writers);
    return shares;
}

MeterState state(double total) {
    if (std::abs(total - 100.0) < 0.001) return MeterState::ready;
    if (total > 100.0) return MeterState::over;
    return MeterState::under;
}

QColor stateColor(MeterState state) {
    switch (state) {
        case MeterState::ready:
            return Theme::ok();
        case MeterState::over:
            return Theme::danger();
        case MeterState::under:
            break;
    }
    return Theme::warn();
}

QString statusText(double total, qsizetype writers) {
    if (state(total) == MeterState::ready) return QStringLiteral("100% — ready to register");
    if (writers > 0) return Fmt::percent(total) + QStringLiteral(" of 100%");
    return QStringLiteral("No writers");
}

QString stateSymbol(MeterState state) {
    return state == MeterState::ready ? QStringLiteral("checkmark.seal.fill")
                                      : QStringLiteral("exclamationmark.triangle.fill");
}

double total(const QList<Credit>& writers) {
    double sum = 0;
    for (const Credit& writer : writers) sum += writer.split;
    return sum;
}

double segmentWidth(double split, double total, double barWidth) {
    const double width = barWidth * std::min(split, 100.0) / std::max(total, 100.0);
    return std::isfinite(width) ? std::max(0.0, width) : 0.0;
}

QString segmentLabel(const Credit& writer) {
    if (!(writer.split >= 12)) return {};
    const QStringList words = writer.name.split(u' ', Qt::SkipEmptyParts);
    const QString first = words.isEmpty() ? QString() : words.front();
    return first + u' ' + Fmt::percent(writer.split);
}

}  // namespace SplitMath
