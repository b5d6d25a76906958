#pragma once

#include <QByteArray>
#include <QString>
#include <map>
#include <vector>

// What the report phase of the performance harness measured, and its JSON document.
namespace PerfHarness {

struct ReportFigures {
    qint64 songs = 0;  // in the catalogue at the start
    // Memory footprints in MiB (-1 when unknown).
    double memStartMB = -1;
    double memAfterSectionsMB = -1;
    double memAfterSelectMB = -1;
    double memEndMB = -1;
    // Per section title, the busy times and first frames of its switches (ms).
    std::map<QString, std::vector<double>> sectionBusy;
    std::map<QString, std::vector<double>> sectionFirstFrame;
    std::vector<double> selectBusy;
    std::vector<double> selectFirstFrame;
    std::vector<double> tabBusy;
};

// The report: one JSON object, pretty-printed, every object's keys sorted; each list of
// times as {"max", "mean", "median"} in ms ({} for none), numbers unrounded.
QByteArray reportJson(const ReportFigures& figures);

}  // namespace PerfHarness
