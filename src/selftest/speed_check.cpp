// The speed check at the end of the layout self-test: song clicks, inspector tab switches
// and the inspector's automatic saving, on the main window the layout self-test shows.
#include <QDir>
#include <cstdio>
#include <vector>

#include "app/app_shell.h"
#include "app/core/app_state.h"
#include "app/core/inspector_draft.h"
#include "app/main_window.h"
#include "platform/parallel.h"
#include "selftest/busy_time.h"
#include "selftest/layout_self_test.h"
#include "selftest/perf_stats.h"
#include "selftest/synthetic_media.h"
#include "store/catalog_store.h"
#include "ui/kit/ui_state.h"

namespace LayoutSelfTest {

namespace {

// The first click is dropped, so 23 values are kept. That is more than 8, so edgeMedian takes the
// first 8 and the last 8 separately.
constexpr int speedSongs = 24;
constexpr double window = 0.45;  // seconds each action's busy time is gathered over

QString wholeMs(double value) { return QString::number(qint64(value)); }

// 24 songs with a 3000 px cover each (written first, on the pool) and a writer credit.
DeletedBundle speedSongsWithCovers(const QString& dataFolder) {
    // The result of mkpath is ignored. A failure leaves the covers unwritten and the songs
    // pointing at files that don't exist.
    const QString media = dataFolder + QStringLiteral("/speed-test-media");
    QDir().mkpath(media);
    // Maps a 0-based index to its file. The song loop counts from 1 and passes i − 1, so song 1
    // gets cover-0.jpg.
    const auto cover = [&media](int index) {
        return media + QStringLiteral("/cover-") + QString::number(index) + QStringLiteral(".jpg");
    };
    // A few at a time: each picture takes 36 MB while it is drawn.
    Parallel::forEach(speedSongs,
                      [&cover](size_t index) { PerfHarness::writeArtwork(cover(int(index)), qint64(index)); },
                      {.maxThreads = 4});

    // Songs and credits go in together as one bundle through bundles().insert.
    DeletedBundle bundle;
    bundle.label = QStringLiteral("speed test");
    for (int i = 1; i <= speedSongs; ++i) {
        Song song;
        song.title = QStringLiteral("Speed Test ") + QString::number(i);
        song.artist = QStringLiteral("DJ Testwave");
        song.genre = QStringLiteral("House");
        song.bpm = 124;
        song.duration = 200;
        song.artworkPath = cover(i - 1);
        Credit credit;
        // The credit takes the id the new Song already carries. The click loop later selects songs
        // by that same id, and the split of 100 gives the one writer the whole song.
        credit.songId = song.id;
        credit.name = QStringLiteral("Ardenholt");
        credit.split = 100;
        bundle.songs.push_back(song);
        bundle.credits.push_back(credit);
    }
    return bundle;
}

// The median of the first or last 8 values when there are more than 8, else of all.
double edgeMedian(const std::vector<double>& values, bool first) {
    // With 8 or fewer values, both edges give the same median m. In that case m < max(2.5m, 120)
    // holds for every m ≥ 0, so the growth check always passes.
    if (values.size() <= 8) return PerfStats::median(values);
    return first ? PerfStats::median({values.begin(), values.begin() + 8})
                 : PerfStats::median({values.end() - 8, values.end()});
}

void timingChecks(const SelfTestCheck& check, const CheckReport::Sink& print, const std::vector<double>& clicks,
                  const std::vector<double>& tabs, bool built) {
    // Medians keep a few slow clicks from deciding the checks. The slowest values are printed but
    // not judged.
    const double clickMedian = PerfStats::median(clicks);
    const double tabMedian = PerfStats::median(tabs);
    const double firstMedian = edgeMedian(clicks, true);
    const double lastMedian = edgeMedian(clicks, false);
    print(QStringLiteral("      speed: song click median ") + wholeMs(clickMedian) + QStringLiteral(" ms (slowest ") +
          wholeMs(PerfStats::max(clicks)) + QStringLiteral("), tab switch median ") + wholeMs(tabMedian) +
          QStringLiteral(" ms (slowest ") + wholeMs(PerfStats::max(tabs)) + QStringLiteral(")"));

    const QString clickLabel = QStringLiteral("Speed: selecting a song with a 3000 px cover takes under 200 ms");
    const QString tabLabel = QStringLiteral("Speed: switching inspector tabs takes under 200 ms");
    const QString slowerLabel = QStringLiteral("Speed: clicks do not get slower the longer the app is used");
    // The figures above are printed even here. When the library screen isn't registered, all three
    // checks fail, so such a build never reads as passing.
    if (!built) {
        for (const QString& label : {clickLabel, tabLabel, slowerLabel})
            check(label, false, QStringLiteral("not part of this build"));
        return;
    }
    check(clickLabel, clickMedian < 200,
          QStringLiteral("median ") + wholeMs(clickMedian) + QStringLiteral(" ms over ") +
              QString::number(clicks.size()) + QStringLiteral(" clicks"));
    check(tabLabel, tabMedian < 200,
          QStringLiteral("median ") + wholeMs(tabMedian) + QStringLiteral(" ms over ") + QString::number(tabs.size()) +
              QStringLiteral(" switches"));
    // The limit is 2.5 times the early median, with a floor of 120 ms. Early 20 ms and late 55 ms
    // passes against the 120 floor; early 60 ms and late 160 ms fails against a limit of 150.
    check(slowerLabel, lastMedian < std::max(2.5 * firstMedian, 120.0),
          QStringLiteral("first clicks ") + wholeMs(firstMedian) + QStringLiteral(" ms, last clicks ") +
              wholeMs(lastMedian) + QStringLiteral(" ms"));
}

// Gives the stored title as the check's detail, or "missing" when the store has no song with that
// id, as after a failed insert.
QString storedTitle(const CatalogStore& store, const QString& id) {
    const std::optional<Song> song = store.song(id);
    return song ? song->title : QStringLiteral("missing");
}

// The 0.2 s pump after switching songs is short, so the first check needs the save to happen on
// the switch. The 0.9 s pump is the pause the second check relies on.
void autosaveChecks(const SelfTestCheck& check, AppShell& app, const QString& a, const QString& b) {
    AppState& state = app.state();
    InspectorDraft& draft = app.draft();
    state.setSelectedSongIDs({a});
    BusyTime::pump(0.2);
    // Edits a copy of the draft's song and hands it back through setSong.
    Song edited = draft.song();
    edited.title = QStringLiteral("Edited In Inspector");
    draft.setSong(edited);
    state.setSelectedSongIDs({b});
    BusyTime::pump(0.2);
    const std::optional<Song> storedA = app.store().song(a);
    check(QStringLiteral("Inspector: an edit is kept when another song is clicked right away"),
          storedA && storedA->title == QStringLiteral("Edited In Inspector") && draft.songID() == b,
          storedTitle(app.store(), a));

    // The draft now holds b and the selection doesn't change again, so only the pause can store
    // this edit.
    edited = draft.song();
    edited.title = QStringLiteral("Edited Later");
    draft.setSong(edited);
    BusyTime::pump(0.9);
    const std::optional<Song> storedB = app.store().song(b);
    check(QStringLiteral("Inspector: edits save automatically after a short pause"),
          storedB && storedB->title == QStringLiteral("Edited Later"), storedTitle(app.store(), b));
}

}  // namespace

void speed(const SelfTestCheck& check, const CheckReport::Sink& print, AppShell& app, MainWindow& mainWindow) {
    // Fixes the zoom so the timings are taken at one scale.
    app.ui().setZoom(1.0);
    CatalogStore& store = app.store();
    const DeletedBundle bundle = speedSongsWithCovers(store.folder());
    try {
        store.bundles().insert(bundle);
    } catch (const std::exception&) {
        // The autosave checks then report the songs missing.
    }
    // Runs even after a failed insert, so the store is reloaded before any timing.
    store.reloadAll();

    AppState& state = app.state();
    state.setSection(AppSection::library);
    // Starts from no selection on the overview tab, so the first click loads a song from nothing.
    state.setSelectedSongIDs({});
    state.setDetailTab(DetailTab::overview);
    BusyTime::pump(1.0);

    const auto settle = [&mainWindow] { LayoutSelfTest::settle(mainWindow); };
    std::vector<double> clicks;
    for (size_t i = 0; i < bundle.songs.size(); ++i) {
        const QString id = bundle.songs[i].id;
        // Each click is wrapped in setTableIsSelecting(true/false). Its busy time is gathered over
        // the 0.45 s window, with settle passed to measure.
        const BusyTime::Result click = BusyTime::measure(
            window,
            [&state, &id] {
                state.setTableIsSelecting(true);
                state.setSelectedSongIDs({id});
                state.setTableIsSelecting(false);
            },
            settle);
        if (i > 0) clicks.push_back(click.busyMs);  // the first click warms up
    }
    std::vector<double> tabs;
    // Two passes over every tab. Every switch is kept, including the first one.
    for (int pass = 0; pass < 2; ++pass)
        for (const DetailTab tab : kAllDetailTabs)
            tabs.push_back(BusyTime::measure(
                               window, [&state, tab] { state.setDetailTab(tab); }, settle)
                               .busyMs);
    state.setDetailTab(DetailTab::overview);

    // The fallback note goes to stderr, not into the report, so it never counts as a check.
    if (const QString note = BusyTime::fallbackNote(); !note.isEmpty())
        std::fputs(qPrintable(note + QLatin1Char('\n')), stderr);
    timingChecks(check, print, clicks, tabs, app.screens().has(AppSection::library));
    // bundle.songs always holds 24 songs here, even when the insert failed. In that case these
    // checks report the songs as missing.
    autosaveChecks(check, app, bundle.songs[0].id, bundle.songs[1].id);
    state.setSelectedSongIDs({});
}

}  // namespace LayoutSelfTest
