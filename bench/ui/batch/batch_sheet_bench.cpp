// The batch sheet's main-thread work on a catalogue of 100,000 songs under the offscreen
// platform on a 1920 × 1080 screen, each step with the layout passes and repaint after it.
//
// - OpenSheet: the sheet built over 2,000 handed songs and shown.
// - ScopeCountAfterFilter: a filter picked (a genre, then the release year, then the MP3
//   format) and the count and list updated.
// - PreviewOf2000MP3s: "Preview Changes…" until the preview page is shown, for 2,000 songs
//   with MP3 masters (their tags read on the pool); counter longest_stall_ms is the longest
//   the main thread's event loop went without turning meanwhile (a 1 ms timer).
// - ScrollPreview / ScrollLog: one page down in the 2,000-row preview and in a 10,000-line
//   log, repaint included.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <memory>

#include "app/app_shell.h"
#include "app/core/app_state.h"
#include "app/core/job_runner.h"
#include "app/core/silent_services.h"
#include "audio/reader/bench_files.h"
#include "store/catalog_bench_data.h"
#include "store/catalog_store.h"
#include "ui/batch/batch_edit_sheet.h"
#include "ui/batch/batch_log_view.h"
#include "ui/batch/batch_preview_page.h"
#include "ui/batch/batch_result_page.h"
#include "ui/kit/audio_output.h"

namespace {

// Catalogue size that `benchdata::catalogueOnDisk` writes to disk. Every benchmark here works over
// this one catalogue.
constexpr int kSongs = 100'000;
// Songs handed to the batch sheet. It is also the number of MP3 masters asked of `writeLibrary`,
// so each preview row can have a file whose tags are read.
constexpr int kHanded = 2'000;
using Clock = std::chrono::steady_clock;

// Turns a steady-clock span into fractional seconds, the unit `SetIterationTime` takes under
// `UseManualTime`. Counters in ms multiply the result by 1000.
double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Delivers posted layout requests, then update requests, twice over. A layout pass can post fresh
// layout or update requests that one pass would leave for a later loop turn. The timed spans thus
// include layout and repaint without running the event loop.
void layoutAndPaint() {
    for (int pass = 0; pass < 2; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
}

// One app shell over the on-disk catalogue, made once and shared by every benchmark. Each `open()`
// call builds a fresh sheet on top of it.
struct Catalogue {
    FakeClock clock;
    QTemporaryDir media;
    std::unique_ptr<AppShell> app;
    QSet<QString> handed;

    // Builds the shell, links MP3 masters to the first `kHanded` songs, then records those songs
    // as the batch set in the app state before any sheet exists.
    Catalogue() {
        AppShell::Options options;
        options.services = std::make_unique<SilentServices>();
        options.dataFolder = benchdata::catalogueOnDisk(kSongs);
        options.audioOutput = std::make_shared<NullAudioOutputFactory>(clock);
        app = std::make_unique<AppShell>(std::move(options));
        CatalogStore& store = app->store();
        // The first 2,000 songs get an MP3 master each.
        const benchfiles::Sources sources = benchfiles::makeSources(media.path());
        const QStringList mp3s =
            sources.ok ? benchfiles::writeLibrary(media.path(), sources, kHanded, 0, 0) : QStringList();
        for (int i = 0; i < kHanded; ++i) {
            const Song& song = store.songs()[size_t(i)];
            handed << song.id;
            // `writeLibrary` may return fewer paths than asked for. Songs past the last path get
            // no file link.
            if (i < mp3s.size()) {
                FileLink link;
                link.songId = song.id;
                link.path = mp3s[i];
                link.kind = QStringLiteral("Master Audio");
                store.save(link);
            }
        }
        app->state().openBatchEdit(handed);
        app->state().setShowBatchEdit(false);
    }

    // The caller owns the sheet; it is destroyed when the `unique_ptr` goes. Showing it and
    // flushing layout and paint here puts the first paint inside whatever span times `open()`.
    std::unique_ptr<BatchEditSheet> open() {
        auto sheet = std::make_unique<BatchEditSheet>(*app, nullptr, QSize(1920, 1080));
        sheet->show();
        layoutAndPaint();
        return sheet;
    }
};

// Built on the first call. Each benchmark calls this before its timed loop, so the catalogue's
// setup is never inside an iteration's time.
Catalogue& catalogue() {
    // Left to the process's end: its widgets must not outlive the application object.
    static Catalogue* made = new Catalogue;
    return *made;
}

// Sets only the genre and ticks both targets. With `toFiles` on, the preview also has to read each
// song's file tags.
BatchPreset genreEverywhere(const QString& genre) {
    BatchPreset preset;
    preset.name = QStringLiteral("Bench");
    preset.values["genre"] = genre;
    preset.toCatalog = true;
    preset.toFiles = true;
    return preset;
}

// Each iteration times `open()` alone. The sheet is destroyed at the end of the loop body, after
// `SetIterationTime`, so teardown is not counted.
void OpenSheet(benchmark::State& state) {
    Catalogue& c = catalogue();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        auto sheet = c.open();
        state.SetIterationTime(seconds(Clock::now() - start));
    }
}
BENCHMARK(OpenSheet)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void ScopeCountAfterFilter(benchmark::State& state) {
    Catalogue& c = catalogue();
    auto sheet = c.open();
    sheet->session().setScope(BatchScope::Kind::filter);
    layoutAndPaint();
    const QStringList genres = BatchScope::genres(c.app->store());
    const QList<int> years = BatchScope::years(c.app->store());
    // The first filter on year or format works out every song's year and format once.
    BatchScope::Filter first;
    // `QList::value` returns 0 when the catalogue has no years, so the filter still runs.
    first.year = years.value(0);
    const Clock::time_point factsStart = Clock::now();
    sheet->session().setFilter(first);
    layoutAndPaint();
    state.counters["first_year_filter_ms"] = 1000 * seconds(Clock::now() - factsStart);
    int round = 0;
    for (auto _ : state) {
        BatchScope::Filter filter;
        // `round` is incremented before the genre index is taken. The first iteration is step 0
        // (genre only) with `genres[1 % size]`. The second is step 1, adding `years[2 % size]`.
        // The third is step 2, adding the MP3 format, and then the cycle repeats.
        const int step = round++ % 3;
        // `max(1, size)` keeps the modulo from dividing by zero on an empty list. `value()` then
        // yields an empty genre.
        filter.genre = genres.value(round % std::max<qsizetype>(1, genres.size()));
        if (step >= 1) filter.year = years.value(round % std::max<qsizetype>(1, years.size()));
        if (step >= 2) filter.format = QStringLiteral("MP3");
        const Clock::time_point start = Clock::now();
        sheet->session().setFilter(filter);
        layoutAndPaint();
        state.SetIterationTime(seconds(Clock::now() - start));
    }
    // Target count left by the last filter of the loop.
    state.counters["last_count"] = double(sheet->session().targets().size());
}
BENCHMARK(ScopeCountAfterFilter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void PreviewOf2000MP3s(benchmark::State& state) {
    Catalogue& c = catalogue();
    double longestStall = 0;
    double rowsShown = 0;
    double paint = 0;
    int round = 0;
    for (auto _ : state) {
        auto sheet = c.open();
        // A different genre name every round, e.g. "Bench Genre 0", then "Bench Genre 1".
        sheet->session().setPreset(genreEverywhere(QStringLiteral("Bench Genre %1").arg(round++)));
        // `last` is set just before the ticker starts. Each timeout records the gap since the
        // previous tick, and `longestStall` keeps the maximum across all rounds.
        Clock::time_point last = Clock::now();
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const Clock::time_point now = Clock::now();
            longestStall = std::max(longestStall, 1000 * seconds(now - last));
            last = now;
        });
        Clock::time_point arrived;
        // `rowsChanged` stamps when the rows arrive. `pageChanged` then measures from that stamp,
        // giving the main thread's time to take the rows onto the page.
        QObject::connect(&sheet->session(), &BatchSession::rowsChanged, [&] { arrived = Clock::now(); });
        QObject::connect(&sheet->session(), &BatchSession::pageChanged,
                         [&] { rowsShown = std::max(rowsShown, 1000 * seconds(Clock::now() - arrived)); });
        const Clock::time_point start = Clock::now();
        ticker.start();
        sheet->session().makePreview();
        while (sheet->session().working()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const Clock::time_point painting = Clock::now();
        layoutAndPaint();
        paint = std::max(paint, 1000 * seconds(Clock::now() - painting));
        state.SetIterationTime(seconds(Clock::now() - start));
        ticker.stop();
        // Overwritten every round: the last round's figures are the ones reported.
        state.counters["rows"] = double(sheet->session().rows().size());
        state.counters["changing"] = double(sheet->session().changingCount());
    }
    state.counters["longest_stall_ms"] = longestStall;
    // The main thread's own share: taking the rows onto the page, and the first layout and paint.
    state.counters["rows_to_page_ms"] = rowsShown;
    state.counters["first_paint_ms"] = paint;
}
BENCHMARK(PreviewOf2000MP3s)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The preview is built once, outside the timed loop. Each iteration times only one page of
// scrolling and its paint.
void ScrollPreview(benchmark::State& state) {
    Catalogue& c = catalogue();
    auto sheet = c.open();
    sheet->session().setPreset(genreEverywhere(QStringLiteral("Scrolled")));
    sheet->session().makePreview();
    while (sheet->session().working()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    layoutAndPaint();
    QListView* list = sheet->previewPage()->list();
    QScrollBar* bar = list->verticalScrollBar();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        // Wraps to the top when one more page would pass the maximum. For example, with maximum
        // 50,000, page step 1,000 and value 49,500, the sum 50,500 exceeds 50,000, so the value
        // becomes 0.
        bar->setValue(bar->value() + bar->pageStep() > bar->maximum() ? 0 : bar->value() + bar->pageStep());
        // `repaint()` paints at once instead of posting an update, so the paint falls inside the
        // timed span.
        list->viewport()->repaint();
        state.SetIterationTime(seconds(Clock::now() - start));
    }
    state.counters["rows"] = double(list->model()->rowCount());
}
BENCHMARK(ScrollPreview)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

void ScrollLog(benchmark::State& state) {
    Catalogue& c = catalogue();
    auto sheet = c.open();
    BatchSummary record;
    record.id = QStringLiteral("batch-1700000000-ABCDEF");
    record.name = QStringLiteral("Long log");
    QStringList lines;
    // Every seventh line (i = 0, 7, 14, …) is a failure line: 1,429 of the 10,000.
    for (int i = 0; i < 10'000; ++i)
        lines << (i % 7 == 0 ? QStringLiteral("✗ File · song %1.mp3: the file could not be read").arg(i)
                             : QStringLiteral("✓ Catalog · Song %1: Genre “Pop” → “Synthwave”").arg(i));
    record.log = BatchLogLines(lines);
    // Timed once, outside the loop: `showLog` plus the layout and paint that follow it.
    const Clock::time_point shown = Clock::now();
    sheet->session().showLog(record);
    layoutAndPaint();
    state.counters["show_ms"] = 1000 * seconds(Clock::now() - shown);
    BatchLogView* log = sheet->resultPage()->logView();
    QScrollBar* bar = log->verticalScrollBar();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        // Same wrap-around as in `ScrollPreview`: one page down, or back to 0 at the end.
        bar->setValue(bar->value() + bar->pageStep() > bar->maximum() ? 0 : bar->value() + bar->pageStep());
        log->viewport()->repaint();
        state.SetIterationTime(seconds(Clock::now() - start));
    }
}
BENCHMARK(ScrollLog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
