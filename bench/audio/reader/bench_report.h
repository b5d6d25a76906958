#pragma once

#include <string>

// Figures as the reader benchmark prints them.
namespace benchreport {

// A number with a fixed count of decimals, in the C locale.
std::string figure(double value, int decimals);
// The system's load averages over 1, 5 and 15 minutes, as "2.10 3.40 3.95".
std::string loadAverage();

}  // namespace benchreport
