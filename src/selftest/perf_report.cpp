// The report phase of the performance harness: section switches, song selections and
// inspector tab changes timed as busy time and first frame, with the memory footprint
// between them, written as one JSON document.
#include "selftest/perf_report.h"

#include <QCoreApplication>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/app_shell.h"
#include "app/core/app_state.h"
#include "selftest/busy_time.h"
#include "selftest/perf_harness.h"
#include "selftest/perf_stats.h"
#include "selftest/process_usage.h"
#include "store/catalog_store.h"

namespace PerfHarness {

namespace {

using Json = nlohmann::json;  // sorts the keys of every object

// An empty list gives {} rather than zeros.
Json statsJson(const std::vector<double>& values) {
    const std::optional<PerfStats::Summary> summary = PerfStats::summarise(values);
    if (!summary) return Json::object();
    return Json{{"max", summary->max}, {"mean", summary->mean}, {"median", summary->median}};
}

// One entry per measured section title; std::map keeps the titles in QString order.
Json statsBySection(const std::map<QString, std::vector<double>>& lists) {
    Json object = Json::object();
    for (const auto& [title, values] : lists) object[title.toStdString()] = statsJson(values);
    return object;
}

// Puts every section's values in one list for the overall figures; their order does not matter,
// because summarise sorts.
std::vector<double> joined(const std::map<QString, std::vector<double>>& lists) {
    std::vector<double> all;
    for (const auto& entry : lists) all.insert(all.end(), entry.second.begin(), entry.second.end());
    return all;
}

constexpr AppSection switchedSections[] = {AppSection::releases,  AppSection::rights, AppSection::sync,
                                           AppSection::royalties, AppSection::health, AppSection::library};
// Three passes over six sections give 18 switches, three for each section title.
constexpr int sectionPasses = 3;
// At most 60 songs are clicked; a smaller catalogue gives fewer.
constexpr size_t selectedSongs = 60;

}  // namespace

// The keys are written here in sorted order; dump(2) indents by two spaces.
QByteArray reportJson(const ReportFigures& figures) {
    const Json report{
        {"memAfterSectionsMB", figures.memAfterSectionsMB},
        {"memAfterSelectMB", figures.memAfterSelectMB},
        {"memEndMB", figures.memEndMB},
        {"memStartMB", figures.memStartMB},
        {"sectionBusyAllMs", statsJson(joined(figures.sectionBusy))},
        {"sectionBusyMs", statsBySection(figures.sectionBusy)},
        {"sectionFirstAllMs", statsJson(joined(figures.sectionFirstFrame))},
        {"sectionFirstFrameMs", statsBySection(figures.sectionFirstFrame)},
        {"selectBusyMs", statsJson(figures.selectBusy)},
        {"selectFirstFrameMs", statsJson(figures.selectFirstFrame)},
        {"songs", figures.songs},
        {"tabBusyMs", statsJson(figures.tabBusy)},
    };
    return QByteArray::fromStdString(report.dump(2));
}

void reportPhase(AppShell& app, const QString& path) {
    // The busy-time fallback note, when there is one, goes to standard error before any measuring.
    if (const QString note = BusyTime::fallbackNote(); !note.isEmpty())
        std::fputs(qPrintable(QStringLiteral("cadenzo: ") + note + QLatin1Char('\n')), stderr);
    AppState& state = app.state();
    ReportFigures figures;
    // Six seconds for launching to settle before the first footprint.
    BusyTime::pump(6.0);
    figures.songs = qint64(app.store().songs().size());
    figures.memStartMB = ProcessUsage::footprintMB();

    for (int pass = 0; pass < sectionPasses; ++pass)
        for (const AppSection section : switchedSections) {
            // Each switch is measured over a 1 s window, and its busy time and first frame are
            // filed under the section's title.
            const BusyTime::Result result = BusyTime::measure(1.0, [&state, section] { state.setSection(section); });
            figures.sectionBusy[appSectionTitle(section)].push_back(result.busyMs);
            figures.sectionFirstFrame[appSectionTitle(section)].push_back(result.firstFrameMs);
        }
    figures.memAfterSectionsMB = ProcessUsage::footprintMB();

    // Back to the library, with 1 s to settle, before the song selections.
    state.setSection(AppSection::library);
    BusyTime::pump(1.0);
    // The ids first: a selection may change the catalogue (an autosave), not this list.
    QStringList ids;
    // Takes the first 60 songs in store order; the loop stops at the cap.
    for (const Song& song : app.store().songs()) {
        if (size_t(ids.size()) == selectedSongs) break;
        ids << song.id;
    }
    for (const QString& id : ids) {
        // Each selection is made with the table-is-selecting flag raised and lowered around it,
        // and is measured over 0.6 s.
        const BusyTime::Result result = BusyTime::measure(0.6, [&state, &id] {
            state.setTableIsSelecting(true);
            state.setSelectedSongIDs({id});
            state.setTableIsSelecting(false);
        });
        figures.selectBusy.push_back(result.busyMs);
        figures.selectFirstFrame.push_back(result.firstFrameMs);
    }
    figures.memAfterSelectMB = ProcessUsage::footprintMB();

    // Two passes over every detail tab, so tabBusy holds twice as many times as kAllDetailTabs has
    // tabs; only the busy time is kept.
    for (int pass = 0; pass < 2; ++pass)
        for (const DetailTab tab : kAllDetailTabs)
            figures.tabBusy.push_back(BusyTime::measure(0.6, [&state, tab] { state.setDetailTab(tab); }).busyMs);
    // Back to the overview tab, with 2 s of settling before the last footprint.
    state.setDetailTab(DetailTab::overview);
    BusyTime::pump(2.0);
    figures.memEndMB = ProcessUsage::footprintMB();

    // Writes the JSON and ends the program; a failed save exits with status 1.
    saveOutput(path, reportJson(figures));
}

}  // namespace PerfHarness
