// The idle phase of the performance harness: the processor time the program uses while
// nobody touches it, and its memory, in a fixed series of states, written as text lines.
#include <QCoreApplication>
#include <QStringList>

#include "app/app_shell.h"
#include "app/core/app_state.h"
#include "selftest/busy_time.h"
#include "selftest/perf_harness.h"
#include "selftest/process_usage.h"
#include "store/catalog_store.h"

namespace PerfHarness {

namespace {

// Visits every section in turn and ends on the library, the section the first reading is labelled
// with.
constexpr AppSection visitedSections[] = {AppSection::releases,  AppSection::rights, AppSection::sync,
                                          AppSection::royalties, AppSection::health, AppSection::registration,
                                          AppSection::tools,     AppSection::library};
// The most songs of each kind clicked through in a row; the log labels still say 20 when fewer
// songs exist.
constexpr qsizetype songsInARow = 20;

QString twoDecimals(double value) { return QString::number(value, 'f', 2); }

// Collects one text line per reading; text() joins them with newlines and adds no final newline.
class IdleLog {
public:
    // Waits 3 s, then writes the processor time of the next 5 s and the footprint now.
    void idle(const QString& label) {
        // The first 3 s let work started by the previous step finish, so only the quiet 5 s after
        // them are counted.
        BusyTime::pump(3.0);
        const double before = ProcessUsage::cpuSeconds();
        BusyTime::pump(5.0);
        const double used = ProcessUsage::cpuSeconds() - before;
        // The footprint is cut to whole MiB; an unknown footprint shows as -1 MB.
        lines_ << label + QStringLiteral(": ") + twoDecimals(used) + QStringLiteral(" CPU s in 5 s idle, ") +
                      QString::number(qint64(ProcessUsage::footprintMB())) + QStringLiteral(" MB");
    }
    void switched(const QString& section, double cpu) {
        lines_ << QStringLiteral("switch to ") + section + QStringLiteral(": ") + twoDecimals(cpu) +
                      QStringLiteral(" CPU s in the first second");
    }
    QByteArray text() const { return lines_.join(QLatin1Char('\n')).toUtf8(); }

private:
    QStringList lines_;
};

// Changes the selection with the table-is-selecting flag raised only around the change.
void selectAsTheTableDoes(AppState& state, const QString& id) {
    state.setTableIsSelecting(true);
    state.setSelectedSongIDs({id});
    state.setTableIsSelecting(false);
}

}  // namespace

void idlePhase(AppShell& app, const QString& path) {
    AppState& state = app.state();
    IdleLog log;
    BusyTime::pump(5.0);
    log.idle(QStringLiteral("library, nothing selected"));
    for (const AppSection section : visitedSections) {
        // Each switch is charged with the processor time of the 1 s pumped right after it; the
        // idle reading follows.
        const double before = ProcessUsage::cpuSeconds();
        state.setSection(section);
        BusyTime::pump(1.0);
        log.switched(appSectionTitle(section), ProcessUsage::cpuSeconds() - before);
        log.idle(QStringLiteral("in ") + appSectionTitle(section));
    }

    // Songs are told apart by whether a master is linked, not by their place in the list.
    QStringList withMaster, withoutMaster;
    // Splits the whole catalogue by whether the store has master audio for the song id.
    for (const Song& song : app.store().songs())
        (app.store().masterAudio(song.id) ? withMaster : withoutMaster) << song.id;
    // Selects the last song without a master and the first song with one; a catalogue lacking
    // either kind skips that reading.
    if (!withoutMaster.isEmpty()) {
        state.setSelectedSongIDs({withoutMaster.last()});
        log.idle(QStringLiteral("song without audio selected"));
    }
    if (!withMaster.isEmpty()) {
        state.setSelectedSongIDs({withMaster.first()});
        log.idle(QStringLiteral("song with WAV selected"));
    }
    if (!withMaster.isEmpty() || !withoutMaster.isEmpty()) {
        // Takes the last songsInARow ids. With 35 such songs the start is 35 − 20 = 15, giving ids
        // 15–34; with 8 the start is clamped to 0 and all 8 are visited.
        for (const QString& id : withoutMaster.mid(std::max<qsizetype>(0, withoutMaster.size() - songsInARow))) {
            selectAsTheTableDoes(state, id);
            // The 0.6 s between clicks lets each selection's work run before the next click.
            BusyTime::pump(0.6);
        }
        log.idle(QStringLiteral("after 20 songs without audio"));
        for (const QString& id : withMaster.mid(0, songsInARow)) {
            selectAsTheTableDoes(state, id);
            BusyTime::pump(0.6);
        }
        log.idle(QStringLiteral("after 20 songs with WAVs"));
    }
    for (const DetailTab tab : {DetailTab::credits, DetailTab::tags, DetailTab::files}) {
        state.setDetailTab(tab);
        log.idle(QStringLiteral("tab ") + detailTabTitle(tab));
    }
    // The selection is cleared before the last reading.
    state.setSelectedSongIDs({});
    state.setSection(AppSection::health);
    log.idle(QStringLiteral("health"));

    saveOutput(path, log.text());
}

}  // namespace PerfHarness
