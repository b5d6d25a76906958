#pragma once

#include <optional>
#include <vector>

// The figures the speed check and the performance report give of a list of timings.
namespace PerfStats {

// The element at index count / 2 of the sorted values: for an even count the upper of the
// two middle values, not their average. 0 for no values.
double median(std::vector<double> values);

// The largest value; 0 for no values.
double max(const std::vector<double>& values);

struct Summary {
    double median = 0;
    double max = 0;
    double mean = 0;  // the sorted values added from the smallest up, over the count
};
// None for no values.
std::optional<Summary> summarise(std::vector<double> values);

}  // namespace PerfStats
