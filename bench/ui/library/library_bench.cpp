// The library's main-thread work on a catalogue of 100,000 songs (5 credits, 2 royalty
// lines and a file link each), in the main window under the offscreen platform on a
// 1920 × 1080 screen. Each timed step includes the layout passes and the repaint of the
// changed parts of the window that follow it (RepaintOnly: a full repaint, for scale).
//
// - FirstFill: the library screen built (every song formatted and ordered) and shown.
// - SearchKeystroke: one character typed into the search, over a phrase typed and cleared.
// - HeaderClickSort: a heading clicked (the sort flipped or moved to another column),
//   with search texts and ranks made beforehand in idle slices.
// - SongClick: a click on a row, the inspector showing that song (no model work).
// - AutosaveToRow: the inspected song's waiting edit saved and its row updated.
// - ResizeTierChange: the window resized across a column tier.
// - Memory: the heap in use and the resident size with the catalogue loaded and the
//   table shown (counters, not timed).
//
// The catalogue is made by a second run of this program, so that this process holds what
// opening it and showing the window take, as the program does, and not the leftovers of
// making 100,000 songs.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "app/app_shell.h"
#include "app/core/app_state.h"
#include "app/core/inspector_draft.h"
#include "app/core/silent_services.h"
#include "app/core/song_selection.h"
#include "app/detail_area.h"
#include "app/main_window.h"
#include "store/catalog_bench_data.h"
#include "store/catalog_store.h"
#include "support/bench_teardown.h"
#include "ui/inspector/inspector_ui.h"
#include "ui/kit/audio_output.h"
#include "ui/library/library_screen.h"
#include "ui/library/song_table_model.h"
#include "ui/library/song_table_view.h"

namespace {

constexpr int kSongs = 100'000;
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Names the folder to make the catalogue in, for the run that makes it.
constexpr char kMakeCatalogueIn[] = "CADENZO_BENCH_MAKE_CATALOGUE_IN";

// In the run asked to make the catalogue: its only benchmark does that.
const bool makeCatalogueRegistered = [] {
    if (!qEnvironmentVariableIsSet(kMakeCatalogueIn)) return false;
    benchmark::RegisterBenchmark("MakeCatalogue", [](benchmark::State& state) {
        const QString folder = qEnvironmentVariable(kMakeCatalogueIn);
        for (auto _ : state) {
            CatalogStore store(folder);
            store.bundles().insert(
                benchdata::makeCatalogue(kSongs, QFileInfo(folder).dir().filePath(QStringLiteral("files"))));
        }
    })->Iterations(1);
    return true;
}();

// The catalogue on disk, made once by a second run of this program.
const QString& catalogueMadeApart() {
    static QTemporaryDir dir;
    static const QString folder = [] {
        const QString path = dir.filePath(QStringLiteral("catalog"));
        QProcess maker;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kMakeCatalogueIn), path);
        maker.setProcessEnvironment(environment);
        maker.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--benchmark_filter=^MakeCatalogue/")});
        if (!maker.waitForFinished(-1) || maker.exitStatus() != QProcess::NormalExit || maker.exitCode() != 0 ||
            !QFileInfo::exists(path)) {
            std::fprintf(stderr, "Making the catalogue failed:\n%s\n", maker.readAllStandardError().constData());
            std::abort();
        }
        return path;
    }();
    return folder;
}

// The layout passes and the repaint of what changed, as the event loop does them next.
void layoutAndPaint(QWidget&) {
    for (int pass = 0; pass < 2; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
}

// What the event loop does when control returns to it: a replaced screen is deleted.
void deleteReplaced() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The main window on the catalogue, with the library shown and its idle work done.
struct Shown {
    FakeClock clock;
    std::unique_ptr<AppShell> app;
    std::unique_ptr<MainWindow> window;

    Shown() {
        AppShell::Options options;
        options.services = std::make_unique<SilentServices>();
        options.dataFolder = catalogueMadeApart();
        options.audioOutput = std::make_shared<NullAudioOutputFactory>(clock);
        app = std::make_unique<AppShell>(std::move(options));
        LibraryUI::install(*app);
        InspectorUI::install(*app);
        app->store();
        heapStore = benchdata::heapInUse();
        app->state().setSection(AppSection::releases);
        window = std::make_unique<MainWindow>(*app);
        window->resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
        window->show();
        layoutAndPaint(*window);
        settleIdle();
        deleteReplaced();
        heapShell = benchdata::heapInUse();
        app->state().setSection(AppSection::library);
        layoutAndPaint(*window);
        deleteReplaced();
        heapLibrary = benchdata::heapInUse();
        settleIdle();
        heapIdle = benchdata::heapInUse();
    }
    long long heapStore = 0, heapShell = 0, heapLibrary = 0, heapIdle = 0;
    LibraryScreen& screen() { return *qobject_cast<LibraryScreen*>(window->detail()->screen()); }
    // Lets the idle slices finish (search texts, ranks) and the health counts settle;
    // returns how long the slices took to finish.
    double settleIdle() {
        const Clock::time_point start = Clock::now();
        const Clock::time_point limit = start + std::chrono::seconds(60);
        std::optional<Clock::time_point> prepared;
        while (Clock::now() < limit) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            auto* library = qobject_cast<LibraryScreen*>(window ? window->detail()->screen() : nullptr);
            if (!prepared && (!library || library->model()->library().prepared())) prepared = Clock::now();
            if (prepared && Clock::now() - *prepared > std::chrono::milliseconds(500)) break;
        }
        return prepared ? 1000 * seconds(*prepared - start) : -1;
    }
};

// Made on first use; ended by the last benchmark, or left to the process's end when a
// filter skips it (widgets must not outlive the application object).
std::unique_ptr<Shown>& shownSlot() {
    static struct Holder {
        std::unique_ptr<Shown> shown;
        ~Holder() {
            if (!QCoreApplication::instance()) (void)shown.release();
        }
    } holder;
    return holder.shown;
}

Shown& shown() {
    if (!shownSlot()) {
        shownSlot() = std::make_unique<Shown>();
        benchsupport::atEnd([] { shownSlot().reset(); });
    }
    return *shownSlot();
}

// The reference for the steps below: a full repaint of the window, nothing changed.
void RepaintOnly(benchmark::State& state) {
    Shown& s = shown();
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        s.window->repaint();
        state.SetIterationTime(seconds(Clock::now() - start));
    }
}
BENCHMARK(RepaintOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void FirstFill(benchmark::State& state) {
    Shown& s = shown();
    for (auto _ : state) {
        s.app->state().setSection(AppSection::releases);
        layoutAndPaint(*s.window);
        deleteReplaced();
        const Clock::time_point start = Clock::now();
        s.app->state().setSection(AppSection::library);
        layoutAndPaint(*s.window);
        state.SetIterationTime(seconds(Clock::now() - start));
    }
    // Search texts and sort ranks, made in idle slices after the fill (wall time, with
    // the window's own idle work going on beside them).
    state.counters["idle_prepare_ms"] = s.settleIdle();
}
BENCHMARK(FirstFill)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void SearchKeystroke(benchmark::State& state) {
    Shown& s = shown();
    const QString phrase = QStringLiteral("writer 3 song 99");
    int at = 0;
    double filterMs = 0;
    for (auto _ : state) {
        const QString text = phrase.left(at % phrase.size() + 1);
        const Clock::time_point start = Clock::now();
        s.app->state().setSearch(text);
        const Clock::time_point filtered = Clock::now();
        layoutAndPaint(*s.window);
        state.SetIterationTime(seconds(Clock::now() - start));
        filterMs += 1000 * seconds(filtered - start);
        if (++at % phrase.size() == 0) {
            state.PauseTiming();
            s.app->state().setSearch({});
            layoutAndPaint(*s.window);
            state.ResumeTiming();
        }
    }
    s.app->state().setSearch({});
    // The part before the layout and paint: the search's signal and everything it updates.
    state.counters["search_ms"] = filterMs / double(state.iterations());
}
BENCHMARK(SearchKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(48);

void HeaderClickSort(benchmark::State& state) {
    Shown& s = shown();
    SongTableView& table = *s.screen().table();
    const LibraryColumn columns[] = {LibraryColumn::title,  LibraryColumn::title, LibraryColumn::bpm,
                                     LibraryColumn::artist, LibraryColumn::time,  LibraryColumn::genre};
    int i = 0;
    for (auto _ : state) {
        const int section = SongColumns::index(columns[i++ % std::size(columns)]);
        const Clock::time_point start = Clock::now();
        emit table.horizontalHeader()->sectionClicked(section);
        layoutAndPaint(*s.window);
        state.SetIterationTime(seconds(Clock::now() - start));
    }
}
BENCHMARK(HeaderClickSort)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(24);

void SongClick(benchmark::State& state) {
    Shown& s = shown();
    SongTableView& table = *s.screen().table();
    QSignalSpy resets(table.model(), &QAbstractItemModel::modelReset);
    int row = 0;
    for (auto _ : state) {
        const QPoint at = table.visualRect(table.model()->index(row++ % 12, 0)).center();
        const Clock::time_point start = Clock::now();
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, at);
        layoutAndPaint(*s.window);
        state.SetIterationTime(seconds(Clock::now() - start));
    }
    state.counters["model_resets"] = double(resets.count());
}
BENCHMARK(SongClick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void AutosaveToRow(benchmark::State& state) {
    Shown& s = shown();
    const QString id = s.screen().model()->idAt(3);
    s.app->selection().setIds({id});
    layoutAndPaint(*s.window);
    QSignalSpy resets(s.screen().model(), &QAbstractItemModel::modelReset);
    int n = 0;
    for (auto _ : state) {
        s.app->draft().edit([&](Song& song) { song.title = QStringLiteral("Edited %1").arg(n++); });
        const Clock::time_point start = Clock::now();
        s.app->draft().flush();
        layoutAndPaint(*s.window);
        state.SetIterationTime(seconds(Clock::now() - start));
    }
    state.counters["model_resets"] = double(resets.count());
}
BENCHMARK(AutosaveToRow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

void ResizeTierChange(benchmark::State& state) {
    Shown& s = shown();
    int i = 0;
    for (auto _ : state) {
        const int width = i++ % 2 == 0 ? 1900 : MainWindow::defaultWidth;
        const Clock::time_point start = Clock::now();
        s.window->resize(width, MainWindow::defaultHeight);
        layoutAndPaint(*s.window);
        state.SetIterationTime(seconds(Clock::now() - start));
    }
    s.window->resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
    state.counters["tier_at_1520"] = double(static_cast<int>(s.screen().table()->plan().tier));
}
BENCHMARK(ResizeTierChange)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

long long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLongLong();
    return 0;
}

void Memory(benchmark::State& state) {
    Shown& s = shown();
    for (auto _ : state) benchmark::DoNotOptimize(residentKiB());
    // The catalogue loaded; the window with its health counts; the library screen shown;
    // its search texts and ranks made.
    state.counters["store_MB"] = double(s.heapStore) / 1e6;
    state.counters["shell_MB"] = double(s.heapShell - s.heapStore) / 1e6;
    state.counters["library_MB"] = double(s.heapLibrary - s.heapShell) / 1e6;
    state.counters["idle_work_MB"] = double(s.heapIdle - s.heapLibrary) / 1e6;
    state.counters["heap_MB"] = double(benchdata::heapInUse()) / 1e6;
    state.counters["resident_MB"] = double(residentKiB()) * 1024 / 1e6;
    // What of it the allocator holds free (freed by the load and the fill, not given
    // back), and the resident size once it has given back what it can.
    state.counters["free_heap_MB"] = double(mallinfo2().fordblks) / 1e6;
    malloc_trim(0);
    state.counters["resident_trimmed_MB"] = double(residentKiB()) * 1024 / 1e6;
    shownSlot().reset();
}
BENCHMARK(Memory)->Iterations(1);

}  // namespace
