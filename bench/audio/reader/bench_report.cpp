/*
 * Prints figures with QString::number in fixed notation, and joins getloadavg's three averages,
 * giving "unknown" when fewer than three come back.
 */
#include "bench_report.h"

#include <QString>
#include <array>
#include <cstdlib>

namespace benchreport {

std::string figure(double value, int decimals) { return QString::number(value, 'f', decimals).toStdString(); }

std::string loadAverage() {
    std::array<double, 3> load{};
    if (getloadavg(load.data(), 3) != 3) return "unknown";
    return figure(load[0], 2) + " " + figure(load[1], 2) + " " + figure(load[2], 2);
}

}  // namespace benchreport
