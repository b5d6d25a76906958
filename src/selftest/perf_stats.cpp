/*
 * Reduces copies of timing lists, sorted, to their median, maximum and mean.
 */
#include "selftest/perf_stats.h"

#include <algorithm>

namespace PerfStats {

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // For {4, 1, 3, 2}, the sorted list is {1, 2, 3, 4}; index 4 / 2 = 2 gives 3.
    return values[values.size() / 2];
}

double max(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

std::optional<Summary> summarise(std::vector<double> values) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    double sum = 0;
    for (const double value : values) sum += value;
    // One sort serves both the median and, as the last element, the maximum.
    return Summary{values[values.size() / 2], values.back(), sum / double(values.size())};
}

}  // namespace PerfStats
