// The process's memory around one batch over a whole catalogue of 100,000 songs (5 credits,
// 2 royalty lines and a file link each, most files missing), in a process of its own as the
// user's program is: the sheet opened on "All songs", a preview of a new genre for the
// catalogue and the files, the apply, its undo, and the sheet closed and deleted.
//
// Counters, in MB (10^6 bytes): resident (after a trim) and heap in use before the sheet opens, the peak
// while it was open, resident and heap in use after the apply, after the undo, with the sheet
// still open once the memory the undo left was handed back (`open_after_undo_resident_MB`,
// and `open_after_undo_ratio` to the resident size before; the aim is at most 1.25), and once
// the sheet is closed; `closed_heap_in_use_MB` is what the allocator still hands out, so the distance to
// `closed_resident_MB` is memory freed but not given back; `closed_untrimmed_resident_MB` is
// the resident size once the sheet is deleted, before the trim it asks for has run; `close_ms`
// is the time from "Close" until the sheet is deleted, and `close_longest_stall_ms` the
// longest the main thread's event loop then went without turning while the memory was
// handed back (5 s watched). `apply_longest_turn_ms` and `undo_longest_turn_ms` are the longest
// the event loop went without turning while the apply, and then the undo, ran (from the click
// on the sheet's Apply button, and on Undo This Batch, to the result shown; both keep their slow
// work off the main thread (the room on the disks checked and the record saved before the
// batch starts, the record as it grows, the files), which gets its catalogue changes in short
// steps); `apply_start_longest_turn_ms` the same from the click until the batch has started
// (the bar's first row, `apply_start_s` after the click) and `apply_end_longest_turn_ms` from
// the bar's last move ("Done") until the result shows. `apply_first_progress_s` and
// `undo_first_progress_s` are the times from the press until the bar first moves, and `apply_s`
// and `undo_s` until the result shows; `apply_longest_repaint_gap_ms` and
// `undo_longest_repaint_gap_ms` the longest the sheet's progress bar and label went without a
// repaint meanwhile (from their first repaint after the press to the result shown), and
// `apply_first_repaint_ms` and `undo_first_repaint_ms` how long after the press they were first
// painted (until then nothing on the sheet showed that the press was heard).
// `load_average` is the machine's one-minute load when the run ended. Both runs go on beside two
// busy loops (two threads that spin, `busy_loops`), standing for the other programs of a busy
// machine; `cores` is how many the process may run on.
//
// `StopOverWholeCatalogue`, in the same process after it, presses Stop: `apply_stop_s` is the
// time from Stop, pressed once the apply over the 100,000 songs is half done, until its result
// shows; `undo_stop_reading_s` the same for the undo of that batch stopped while it reads the
// batch's record (a quarter of its bar), and `undo_stop_songs_s` for the next undo stopped
// while it puts the songs back (three quarters of its bar).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_shell.h"
#include "app/core/heap_trimmer.h"
#include "app/core/job_runner.h"
#include "app/core/silent_services.h"
#include "store/catalog_bench_data.h"
#include "store/catalog_store.h"
#include "ui/batch/batch_edit_sheet.h"
#include "ui/batch/batch_result_page.h"
#include "ui/batch/batch_session.h"
#include "ui/batch/main_thread_watch.h"
#include "ui/kit/audio_output.h"
#include "ui/kit/buttons.h"
#include "ui/kit/elided_note.h"

namespace {

using batchbench::BusyLoops;
using batchbench::loadAverage;
using batchbench::TurnWatch;

constexpr int kSongs = 100'000;

// Says yes to the undo question; nothing else is asked.
class YesServices : public SilentServices {
public:
    bool confirm(const Alert&) override { return true; }
};

double megabytes(long long bytes) { return double(bytes) / 1e6; }

long long statusBytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// Starts the peak over from the resident size now.
void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

void waitWhileWorking(const BatchEditSheet& sheet) {
    while (sheet.session().working()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::processEvents();
}

// Turns the event loop until the session has handed back what its last run left (at most 60 s).
void waitForMemoryReturned(BatchEditSheet& sheet) {
    QEventLoop loop;
    QObject::connect(&sheet.session(), &BatchSession::memoryReturned, &loop, &QEventLoop::quit);
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the deferred deletes and queued calls a closed sheet leaves behind.
void settleEvents() {
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

// The longest time between two repaints of the watched widgets while this watch lives, from
// their first repaint on.
class RepaintWatch : public QObject {
public:
    explicit RepaintWatch(std::initializer_list<QWidget*> widgets) {
        for (QWidget* widget : widgets) widget->installEventFilter(this);
    }
    double longestMs() const { return longest_; }
    const std::optional<std::chrono::steady_clock::time_point>& first() const { return first_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const auto now = std::chrono::steady_clock::now();
            if (last_) longest_ = std::max(longest_, std::chrono::duration<double, std::milli>(now - *last_).count());
            if (!first_) first_ = now;
            last_ = now;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::optional<std::chrono::steady_clock::time_point> first_;
    std::optional<std::chrono::steady_clock::time_point> last_;
    double longest_ = 0;
};

// Runs `start` (the apply, the undo) and waits for it to end, into the counters `<run>_s` (from
// the press until the result shows), `<run>_first_progress_s` (until the bar first moves),
// `<run>_longest_turn_ms`, `<run>_longest_repaint_gap_ms` and `<run>_first_repaint_ms` (from the
// press until the bar or its label is first painted); for the apply also
// `apply_start_s`, `apply_start_longest_turn_ms` and `apply_end_longest_turn_ms`.
void timeRun(benchmark::State& state, const BatchEditSheet& sheet, const std::string& run,
             const std::function<void()>& start) {
    using Clock = TurnWatch::Clock;
    const TurnWatch watch;
    const RepaintWatch repaints{sheet.resultPage()->progressBar(), sheet.resultPage()->progressLabel()};
    const auto pressed = Clock::now();
    std::optional<Clock::time_point> firstProgress;
    std::optional<Clock::time_point> started;   // the apply's batch began (its first row shows)
    std::optional<Clock::time_point> lastMove;  // the bar reached its end
    const QMetaObject::Connection progressed = QObject::connect(&sheet.session(), &BatchSession::progressChanged, [&] {
        const double fraction = sheet.session().progressFraction();
        if (!firstProgress && fraction > 0) firstProgress = Clock::now();
        if (!lastMove && fraction >= 1) lastMove = Clock::now();
    });
    const QMetaObject::Connection began = QObject::connect(&sheet.session(), &BatchSession::runChanged, [&] {
        if (!started && sheet.session().run() == BatchSession::Run::applying) started = Clock::now();
    });
    start();
    waitWhileWorking(sheet);
    const auto ended = Clock::now();
    QObject::disconnect(progressed);
    QObject::disconnect(began);
    const auto secondsSince = [&](Clock::time_point at) { return std::chrono::duration<double>(at - pressed).count(); };
    state.counters[run + "_s"] = secondsSince(ended);
    state.counters[run + "_first_progress_s"] = firstProgress ? secondsSince(*firstProgress) : -1;
    state.counters[run + "_longest_turn_ms"] = watch.longestMs();
    state.counters[run + "_longest_repaint_gap_ms"] = repaints.longestMs();
    state.counters[run + "_first_repaint_ms"] =
        repaints.first() ? std::chrono::duration<double, std::milli>(*repaints.first() - pressed).count() : -1;
    if (started) {
        state.counters[run + "_start_s"] = secondsSince(*started);
        state.counters[run + "_start_longest_turn_ms"] = watch.longestMs(pressed, *started);
    }
    if (lastMove) state.counters[run + "_end_longest_turn_ms"] = watch.longestMs(*lastMove, ended);
}

// Runs `start` (the apply, the undo), presses Stop once the bar passes `share`, and waits for it
// to end: the seconds from Stop until the result shows, into the counter `<run>_s`.
void timeStop(benchmark::State& state, BatchEditSheet& sheet, const std::string& run, double share,
              const std::function<void()>& start) {
    std::optional<std::chrono::steady_clock::time_point> stopped;
    const QMetaObject::Connection progressed = QObject::connect(&sheet.session(), &BatchSession::progressChanged, [&] {
        if (stopped || !sheet.session().working() || sheet.session().progressFraction() < share) return;
        stopped = std::chrono::steady_clock::now();
        sheet.session().stop();
    });
    start();
    waitWhileWorking(sheet);
    QObject::disconnect(progressed);
    state.counters[run + "_s"] =
        stopped ? std::chrono::duration<double>(std::chrono::steady_clock::now() - *stopped).count() : -1;
}

// The 100,000 songs of a catalogue on disk in an application of their own.
struct WholeCatalogue {
    FakeClock clock;
    std::unique_ptr<AppShell> app;

    WholeCatalogue() {
        AppShell::Options options;
        options.services = std::make_unique<YesServices>();
        options.dataFolder = benchdata::catalogueOnDisk(kSongs);
        options.audioOutput = std::make_shared<NullAudioOutputFactory>(clock);
        app = std::make_unique<AppShell>(std::move(options));
        app->store().index();
        // A batch is refused until the catalogue's file is judged whole, as the program opens it.
        while (app->store().judging()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        settleEvents();
    }
};

// A new genre for the catalogue and the files.
BatchPreset newGenre(const QString& genre) {
    BatchPreset preset;
    preset.name = QStringLiteral("Whole catalogue");
    preset.values["genre"] = genre;
    preset.toCatalog = true;
    preset.toFiles = true;
    return preset;
}

void BatchOverWholeCatalogue(benchmark::State& state) {
    WholeCatalogue catalogue;
    AppShell& app = *catalogue.app;
    const BatchPreset preset = newGenre(QStringLiteral("Memory Genre"));

    for (auto _ : state) {
        const BusyLoops load;
        // Measured as the program would stand: what building the catalogue left is handed back
        // first, as the shell hands it back once the user pauses.
        HeapTrimmer::trimNow();
        const long long before = statusBytes("VmRSS:");
        state.counters["before_heap_in_use_MB"] = megabytes(benchdata::heapInUse());
        resetPeak();
        auto* sheet = new BatchEditSheet(app, nullptr, QSize(1920, 1080));
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->show();
        sheet->session().setPreset(preset);
        sheet->session().makePreview();
        waitWhileWorking(*sheet);
        state.counters["rows"] = double(sheet->session().rows().size());
        // Clicked as the user clicks it: the footer's button on the preview.
        timeRun(state, *sheet, "apply", [&] { sheet->primaryButton()->click(); });
        state.counters["applied_resident_MB"] = megabytes(statusBytes("VmRSS:"));
        state.counters["applied_heap_in_use_MB"] = megabytes(benchdata::heapInUse());
        waitForMemoryReturned(*sheet);
        state.counters["applied_returned_resident_MB"] = megabytes(statusBytes("VmRSS:"));
        timeRun(state, *sheet, "undo", [&] { sheet->resultPage()->undoButton()->click(); });
        state.counters["undone_resident_MB"] = megabytes(statusBytes("VmRSS:"));
        state.counters["songs_back"] = double(sheet->session().result() ? sheet->session().result()->songs : 0);
        // The sheet stays open on the undone batch's log; what the undo left goes back.
        waitForMemoryReturned(*sheet);
        QCoreApplication::processEvents();
        const long long openAfterUndo = statusBytes("VmRSS:");
        state.counters["open_after_undo_resident_MB"] = megabytes(openAfterUndo);
        state.counters["open_after_undo_heap_in_use_MB"] = megabytes(benchdata::heapInUse());
        state.counters["open_after_undo_ratio"] = double(openAfterUndo) / double(std::max(before, 1LL));
        const auto closing = std::chrono::steady_clock::now();
        sheet->close();
        // Deleted, before the trim the sheet leaves queued: what the allocator keeps.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.counters["close_ms"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - closing).count();
        state.counters["closed_untrimmed_resident_MB"] = megabytes(statusBytes("VmRSS:"));
        // The memory goes back on the pool: the main thread keeps turning meanwhile (a 1 ms
        // timer, as long as the trim may take under load).
        {
            const TurnWatch watch;
            QEventLoop idle;
            QTimer::singleShot(5000, &idle, &QEventLoop::quit);
            idle.exec();
            state.counters["close_longest_stall_ms"] = watch.longestMs();
        }
        app.jobs().waitForAll();
        settleEvents();
        state.counters["before_resident_MB"] = megabytes(before);
        state.counters["peak_resident_MB"] = megabytes(statusBytes("VmHWM:"));
        state.counters["closed_resident_MB"] = megabytes(statusBytes("VmRSS:"));
        state.counters["closed_heap_in_use_MB"] = megabytes(benchdata::heapInUse());
    }
    state.counters["load_average"] = loadAverage();
    BusyLoops::count(state);
}
BENCHMARK(BatchOverWholeCatalogue)->Unit(benchmark::kSecond)->Iterations(1);

void StopOverWholeCatalogue(benchmark::State& state) {
    WholeCatalogue catalogue;
    AppShell& app = *catalogue.app;
    for (auto _ : state) {
        const BusyLoops load;
        auto* sheet = new BatchEditSheet(app, nullptr, QSize(1920, 1080));
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        sheet->show();
        sheet->session().setPreset(newGenre(QStringLiteral("Stopped Genre")));
        sheet->session().makePreview();
        waitWhileWorking(*sheet);
        timeStop(state, *sheet, "apply_stop", 0.5, [&] { sheet->session().apply(); });
        state.counters["applied_songs"] = double(sheet->session().result() ? sheet->session().result()->songs : 0);
        const auto undo = [&] {
            if (sheet->session().result()) sheet->session().undo(*sheet->session().result());
        };
        timeStop(state, *sheet, "undo_stop_reading", 0.25, undo);
        timeStop(state, *sheet, "undo_stop_songs", 0.75, undo);
        sheet->close();
        settleEvents();
        app.jobs().waitForAll();
        settleEvents();
    }
    state.counters["load_average"] = loadAverage();
    BusyLoops::count(state);
}
BENCHMARK(StopOverWholeCatalogue)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
