#include "ui/royalties/money_axis.h"

#include <algorithm>
#include <cmath>

#include "model/fmt.h"

namespace {

// Intervals aimed at when there is room for them.
constexpr int wantedIntervals = 4;
// Steps are mantissa · 10^exponent: 1, 2 and 5, from a cent up.
constexpr int mantissas[] = {1, 2, 5};
constexpr int centExponent = -2;

// The step's multiple `n` as the nearest double: 3 · 0.01 is built as 3 / 100, which reads
// 0.03, not 0.030000000000000002.
double multiple(double n, int mantissa, int exponent) {
    const double scaled = n * mantissa;
    return exponent < 0 ? scaled / std::pow(10.0, -exponent) : scaled * std::pow(10.0, exponent);
}

bool labelsDiffer(const std::vector<QString>& labels) {
    for (size_t i = 1; i < labels.size(); ++i)
        if (labels[i] == labels[i - 1]) return false;
    return true;
}

}  // namespace

MoneyAxis MoneyAxis::of(double lowest, double highest, int mostIntervals, const QString& currency) {
    const double low = std::min(lowest, 0.0), high = std::max(highest, 0.0);
    const auto only = [&](double mark) { return MoneyAxis{{mark}, {Fmt::compactMoney(mark, currency)}}; };
    if (!std::isfinite(low) || !std::isfinite(high) || high - low <= 0) return only(0);
    // Both signs need one interval each at the least.
    const int most = std::max({1, mostIntervals, low < 0 && high > 0 ? 2 : 1});
    // The smallest step of the series that gives at most the wanted intervals, then larger
    // ones until the labels differ and the intervals fit.
    const double raw = std::max((high - low) / std::min(wantedIntervals, most), std::pow(10.0, centExponent));
    int exponent = std::max(centExponent, int(std::floor(std::log10(raw))) - 1);
    size_t at = 0;
    while (multiple(1, mantissas[at], exponent) < raw) {
        if (++at == std::size(mantissas)) at = 0, ++exponent;
    }
    // Past the largest double no step fits.
    for (; exponent <= 308; at = (at + 1) % std::size(mantissas), exponent += at == 0 ? 1 : 0) {
        const double step = multiple(1, mantissas[at], exponent);
        if (!std::isfinite(step)) break;
        const double first = std::floor(low / step), last = std::ceil(high / step);
        if (last - first > most) continue;
        MoneyAxis axis;
        for (double n = first; n <= last; n += 1) {
            axis.marks.push_back(n == 0 ? 0.0 : multiple(n, mantissas[at], exponent));
            axis.labels.push_back(Fmt::compactMoney(axis.marks.back(), currency));
        }
        if (labelsDiffer(axis.labels)) return axis;
    }
    return only(0);
}
