// The royalties screen's main-thread work on a catalogue of 100,000 songs with 600,000
// royalty lines (six per song over 36 months and all nine sources, one in twenty in EUR)
// and 5,000 sync deals, under the offscreen platform. Each timed step includes the layout
// passes and the repaint that follow it. The screens show inside one window, shown and
// exposed once, as the main window's detail area holds them (a window never exposed
// paints nothing); the royalties screens are made through the section registry, as the
// program makes them, so they share what the section keeps.
//
// - Analysis: RoyaltyAnalysis alone over every line ("Last 12 Months", no search).
// - SwitchToRoyalties: the screen built as the program builds it (on the tally and ledger
//   the section keeps between visits), laid out and painted. The first of the process,
//   which reads, sums and sorts every line, is reported apart (first_switch_ms); the anchor
//   in the same run is the window on that screen painted whole once more (repaint_ms, the
//   mean of five).
// - PeriodChange / SourceChange / SearchChange: one filter changed and everything redrawn.
// - LineSaved: one line's amount saved (the database write included), reaching tiles,
//   charts and ledger line by line.
// - LedgerSort: a header click sorting the ledger by source, then by period end again
//   (two and then three columns deciding).
// - SwitchToSync: the sync board built (painted card lists over 5,000 deals) and painted.
// - DealMoved: one deal dropped on another column, saved and the board redrawn.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <memory>

#include "app/app_shell.h"
#include "app/core/app_state.h"
#include "app/core/registries.h"
#include "app/core/silent_services.h"
#include "model/catalog_fixture.h"
#include "model/vocab.h"
#include "store/catalog_store.h"
#include "support/bench_teardown.h"
#include "ui/inspector/records/inspector_tabs.h"
#include "ui/kit/audio_output.h"
#include "ui/royalties/royalties_analysis.h"
#include "ui/royalties/royalties_screen.h"
#include "ui/sync/sync_board_screen.h"

namespace {

constexpr int kSongs = 100'000;
constexpr int kLinesPerSong = 6;
constexpr int kDeals = 5'000;
const Date kNow{1'780'000'000};

void layoutAndPaint() {
    for (int pass = 0; pass < 2; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
}

DeletedBundle makeBundle() {
    DeletedBundle b;
    b.label = QStringLiteral("benchmark");
    b.songs = benchdata::makeSongs(kSongs);
    const QStringList& sources = Vocab::royaltySources();
    const QStringList payers{"Distributor", "ASCAP", "The MLC", "SoundExchange", "YouTube"};
    b.royalties.reserve(size_t(kSongs) * kLinesPerSong);
    int n = 0;
    for (const Song& song : b.songs) {
        for (int k = 0; k < kLinesPerSong; ++k, ++n) {
            RoyaltyEntry line;
            line.songId = song.id;
            line.source = sources[n % sources.size()];
            line.payer = payers[n % payers.size()];
            line.amount = 0.5 + (n % 997) * 0.25;
            line.units = n % 5000;
            line.currency = n % 20 == 0 ? QStringLiteral("EUR") : QStringLiteral("USD");
            line.periodEnd = kNow.addingSeconds(-86400.0 * double(n % (36 * 30)));
            line.periodStart = line.periodEnd.addingSeconds(-86400.0 * 30);
            line.statementRef = QStringLiteral("ST-%1").arg(n % 400);
            b.royalties.push_back(std::move(line));
        }
    }
    const QStringList& stages = Vocab::syncStages();
    for (int i = 0; i < kDeals; ++i) {
        SyncDeal deal;
        deal.songId = b.songs[size_t(i * 17 % kSongs)].id;
        deal.licensee = QStringLiteral("Licensee %1").arg(i % 300);
        deal.project = QStringLiteral("Project %1").arg(i);
        deal.stage = stages[i % stages.size()];
        deal.fee = 500 + i % 50 * 100;
        b.syncDeals.push_back(std::move(deal));
    }
    return b;
}

struct Catalogue {
    QTemporaryDir dir;
    FakeClock clock;
    std::unique_ptr<AppShell> app;
    std::unique_ptr<QWidget> window;  // the screens' place: goes before the application

    Catalogue() {
        const QString folder = dir.filePath(QStringLiteral("catalog"));
        { CatalogStore(folder).bundles().insert(makeBundle()); }
        AppShell::Options options;
        options.services = std::make_unique<SilentServices>();
        options.dataFolder = folder;
        options.audioOutput = std::make_shared<NullAudioOutputFactory>(clock);
        app = std::make_unique<AppShell>(std::move(options));
        RecordTabsUI::install(*app);
        RoyaltiesUI::install(*app);
        app->store().index();
        window = std::make_unique<QWidget>();
        window->resize(1300, 900);
        window->show();
        // A window never exposed paints nothing: every paint below would be skipped.
        if (!QTest::qWaitForWindowExposed(window.get())) qFatal("the benchmark's window was not exposed");
    }
};

Catalogue& catalogue() {
    static std::unique_ptr<Catalogue> shared;
    if (!shared) {
        shared = std::make_unique<Catalogue>();
        benchsupport::atEnd([] { shared.reset(); });  // the window goes before the application
    }
    return *shared;
}

// A screen placed in the window, shown, laid out and painted.
template <class Screen>
std::unique_ptr<Screen> shown(std::unique_ptr<Screen> screen) {
    screen->setGeometry(catalogue().window->rect());
    screen->show();
    layoutAndPaint();
    return screen;
}

std::unique_ptr<RoyaltiesScreen> showScreen() {
    AppShell& app = *catalogue().app;
    return shown(std::unique_ptr<RoyaltiesScreen>(qobject_cast<RoyaltiesScreen*>(
        app.screens().make(app, AppSection::royalties, catalogue().window.get()))));
}

std::unique_ptr<SyncBoardScreen> showBoard() {
    return shown(std::make_unique<SyncBoardScreen>(*catalogue().app, catalogue().window.get()));
}

// A screen goes, and the window paints the place it left (outside the timing: a switch
// paints the next screen there).
template <class Screen>
void away(std::unique_ptr<Screen>& screen) {
    screen.reset();
    layoutAndPaint();
}

void Analysis(benchmark::State& state) {
    CatalogStore& store = catalogue().app->store();
    const RoyaltyFilter filter;
    for (auto _ : state) {
        RoyaltyFigures figures = RoyaltyAnalysis::analyse(store, filter, RoyaltyClock::current(kNow));
        benchmark::DoNotOptimize(figures.total);
        state.counters["linesInView"] = double(figures.lines.size());
    }
}

void SwitchToRoyalties(benchmark::State& state) {
    catalogue();
    QElapsedTimer first;
    first.start();
    auto screen = showScreen();
    state.counters["first_switch_ms"] = double(first.nsecsElapsed()) / 1e6;
    away(screen);
    for (auto _ : state) {
        screen = showScreen();
        benchmark::DoNotOptimize(screen.get());
        state.PauseTiming();
        away(screen);
        state.ResumeTiming();
    }
    // The anchor, in the same run: the window as a switch leaves it, painted whole again.
    screen = showScreen();
    QElapsedTimer painting;
    painting.start();
    for (int i = 0; i < 5; ++i) catalogue().window->repaint();
    state.counters["repaint_ms"] = double(painting.nsecsElapsed()) / 1e6 / 5;
    away(screen);
}

void PeriodChange(benchmark::State& state) {
    auto screen = showScreen();
    int i = 0;
    for (auto _ : state) {
        screen->periodPicker()->setCurrentIndex(++i % 2 == 0 ? 0 : 2);  // "Last 12 Months" ↔ "This Year"
        layoutAndPaint();
    }
}

void SourceChange(benchmark::State& state) {
    auto screen = showScreen();
    int i = 0;
    for (auto _ : state) {
        screen->sourcePicker()->setCurrentIndex(++i % 2 == 0 ? 0 : 1);  // "All Sources" ↔ "Streaming"
        layoutAndPaint();
    }
}

void SearchChange(benchmark::State& state) {
    auto screen = showScreen();
    int i = 0;
    for (auto _ : state) {
        catalogue().app->state().setSearch(++i % 2 == 0 ? QString() : QStringLiteral("mlc"));
        layoutAndPaint();
    }
    catalogue().app->state().setSearch({});
}

void LineSaved(benchmark::State& state) {
    auto screen = showScreen();
    CatalogStore& store = catalogue().app->store();
    RoyaltyEntry line = store.royalties()[1];
    for (auto _ : state) {
        line.amount += 1;
        store.save(line);
        screen->flush();
        layoutAndPaint();
    }
}

void LedgerSort(benchmark::State& state) {
    auto screen = showScreen();
    int i = 0;
    for (auto _ : state) {
        screen->ledger()->sortByColumn(++i % 2 == 0 ? 0 : 2, Qt::AscendingOrder);  // period end ↔ source
        layoutAndPaint();
    }
}

void SwitchToSync(benchmark::State& state) {
    catalogue();
    for (auto _ : state) {
        auto board = showBoard();
        state.PauseTiming();
        away(board);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

void DealMoved(benchmark::State& state) {
    auto board = showBoard();
    const QString id = catalogue().app->store().syncDeals().front().id;
    int i = 0;
    for (auto _ : state) {
        board->dropped(++i % 2 == 0 ? QStringLiteral("Pitched") : QStringLiteral("Quoted"), id);
        board->flush();
        layoutAndPaint();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace

BENCHMARK(Analysis)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(SwitchToRoyalties)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(PeriodChange)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();
BENCHMARK(SourceChange)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();
BENCHMARK(SearchChange)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();
BENCHMARK(LineSaved)->Unit(benchmark::kMillisecond)->Iterations(6)->UseRealTime();
BENCHMARK(LedgerSort)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();
BENCHMARK(SwitchToSync)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(DealMoved)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();
