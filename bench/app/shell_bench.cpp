// The shell's main-thread work on a catalogue of 100,000 songs (5 credits, 2 royalty
// lines and a file link each), under the offscreen platform on a 1920 × 1080 screen:
//
// - StartToFirstPaint: opening the catalogue (loading every record), building the main
//   window and processing events until its content was first painted (the moment of the
//   paint; the health count the window starts right after is not part of it).
// - SectionSwitch/<n>: from the Library to the n-th section of the sidebar by its shortcut
//   (Ctrl+n's action), its screen built as the program builds it, until the section shows
//   its content: one turn of the event loop, the layout and the paint of what changed, and
//   when the switch started jobs (a list read on the pool), until they ended and their
//   results were painted. The first switch of the process to a section is reported apart
//   (first_switch_ms), as are the first paint (first_frame_ms), the main thread's
//   processor time (main_cpu_ms) and, of the switch, the deletion of the Library's screen
//   it replaced (library_deleted_ms), which the program's loop does in the same turn. The
//   anchor (repaint_ms) is the window on that section painted whole once more, in the same
//   run. The window waits for the catalogue's health to be in before the first switch; the
//   way back to the Library is not timed.
// - ToastShownAndDismissed: a toast appearing (view, layout, paint) and being closed.
// - BadgesAfterOneSave: the sidebar's figures recounted after one song's save (its
//   health recomputed, the badges and footer updated); the save itself is not timed.
// - TourFootprint/trim:0|1: a fresh window toured over the eight sections three times,
//   back in Library after each tour; the resident memory and the heap in use after each,
//   the longest trim and the longest the main thread was held up while the trim ran.
//   With trim:1 the shell gives the freed pages back once a screen has gone (as the
//   program does), with trim:0 it does not. Run each in a process of its own, as a user
//   starts the program: --benchmark_filter='TourFootprint/trim:0' (then 1).
//
// The sections are the program's own (program/program_interface).
#include <benchmark/benchmark.h>
#include <time.h>

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

#include "app/app_shell.h"
#include "app/commands.h"
#include "app/core/app_state.h"
#include "app/core/catalog_figures.h"
#include "app/core/heap_trimmer.h"
#include "app/core/job_runner.h"
#include "app/core/silent_services.h"
#include "app/core/toast_board.h"
#include "app/main_window.h"
#include "program/program_interface.h"
#include "store/catalog_bench_data.h"
#include "store/catalog_store.h"
#include "support/bench_teardown.h"
#include "ui/kit/audio_output.h"

namespace {

constexpr int kSongs = 100'000;

std::unique_ptr<AppShell> makeApp() {
    static FakeClock clock;
    AppShell::Options options;
    options.services = std::make_unique<SilentServices>();
    options.dataFolder = benchdata::catalogueOnDisk(kSongs);
    options.audioOutput = std::make_shared<NullAudioOutputFactory>(clock);
    auto app = std::make_unique<AppShell>(std::move(options));
    ProgramInterface::install(*app);
    return app;
}

void layoutAndPaint(QWidget& window) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    window.repaint();
}

// Processes events until `done` holds, sleeping while none come: `done` must turn true
// on an event (a paint, a job's result, a queued signal, a timer). (The overload with a
// time limit would not sleep: it spins the main thread against the pool.)
template <class Done>
void pumpUntil(Done done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void StartToFirstPaint(benchmark::State& state) {
    benchdata::catalogueOnDisk(kSongs);
    using Clock = std::chrono::steady_clock;
    double openMs = 0, buildMs = 0, paintMs = 0;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        std::unique_ptr<AppShell> app = makeApp();
        app->store();
        const Clock::time_point opened = Clock::now();
        std::optional<Clock::time_point> painted;
        auto window = std::make_unique<MainWindow>(*app);
        // The moment of the paint; what the window does next (counting health) is not start-up.
        QObject::connect(window.get(), &MainWindow::firstPainted, [&] { painted = Clock::now(); });
        const Clock::time_point built = Clock::now();
        window->show();
        pumpUntil([&] { return painted.has_value(); });
        state.SetIterationTime(seconds(*painted - start));
        openMs += 1000 * seconds(opened - start);
        buildMs += 1000 * seconds(built - opened);
        paintMs += 1000 * seconds(*painted - built);
        window.reset();
        app.reset();
    }
    // Where the time goes, per start, in milliseconds.
    const double n = double(state.iterations());
    state.counters["open_ms"] = openMs / n;
    state.counters["window_ms"] = buildMs / n;
    state.counters["paint_ms"] = paintMs / n;
}
BENCHMARK(StartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// One application with its window, shared by the benchmarks below.
struct Shown {
    std::unique_ptr<AppShell> app = makeApp();
    std::unique_ptr<MainWindow> window;
    Shown() {
        window = std::make_unique<MainWindow>(*app);
        bool painted = false;
        QObject::connect(window.get(), &MainWindow::firstPainted, [&] { painted = true; });
        window->show();
        pumpUntil([&] { return painted; });
        // The whole catalogue's health, worked out on the pool once after the first paint:
        // wait until it is in, as it is a moment after start, so that no switch shares the
        // processors with it.
        window->figures().startHealth();
        window->figures().flush();
        pumpUntil([&] { return app->store().health().ready(); });
        window->figures().flush();
    }
};

Shown& shown() {
    static std::unique_ptr<Shown> instance;
    if (!instance) {
        instance = std::make_unique<Shown>();
        benchsupport::atEnd([] { instance.reset(); });  // the window goes before the application
    }
    return *instance;
}

// The jobs a change started have ended and their results are in (each job's result is a
// posted event).
void untilJobsEnd(AppShell& app) {
    pumpUntil([&] { return app.jobs().jobs().empty(); });
}

// The wall time the deferred deletions of turnAndPaint() took since it was last reset: the
// share of a switch that goes to deleting the screen it replaced.
double deletionsMs = 0;

// What follows a change as the program's own loop does it: one turn of the event loop
// (the screens' zero-time timers), then the layout and the paint of what became dirty.
void turnAndPaint() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QElapsedTimer deleting;
    deleting.start();
    // The screen a switch replaced goes as the program's loop deletes it, at this turn:
    // without an event loop running, processEvents() leaves deferred deletions waiting, and
    // the Library's screen went on preparing its rows in idle slices through the next
    // section's switch, counted as that section's work.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    deletionsMs += double(deleting.nsecsElapsed()) / 1e6;
    for (int pass = 0; pass < 2; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// One switch from the Library, as a user makes it: the section's shortcut, then what the
// user waits for until the section shows its content.
struct SwitchTimes {
    double firstFrameMs = 0;  // to the first paint after the shortcut
    double contentMs = 0;     // to the paint after the jobs the switch started brought their results
    double mainCpuMs = 0;     // the main thread's processor time over the whole
    double deletionMs = 0;    // of contentMs, deleting the Library's screen the switch replaced
};

SwitchTimes switchFromLibrary(Shown& s, size_t index) {
    // Back to the Library, quiet, the screen left deleted as the program deletes it.
    s.app->state().setSection(AppSection::library);
    turnAndPaint();
    untilJobsEnd(*s.app);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QAction* shortcut = s.window->commands().action(Commands::Id(int(Commands::Id::section1) + int(index)));

    QElapsedTimer took;
    const double cpuBefore = threadCpuMs();
    took.start();
    deletionsMs = 0;
    shortcut->trigger();
    turnAndPaint();
    SwitchTimes times;
    times.firstFrameMs = double(took.nsecsElapsed()) / 1e6;
    // A job's result may start the next (a list read, then a plan made of it).
    while (!s.app->jobs().jobs().empty()) {
        untilJobsEnd(*s.app);
        turnAndPaint();
    }
    times.contentMs = double(took.nsecsElapsed()) / 1e6;
    times.mainCpuMs = threadCpuMs() - cpuBefore;
    times.deletionMs = deletionsMs;
    return times;
}

void SectionSwitch(benchmark::State& state) {
    Shown& s = shown();
    const size_t index = size_t(state.range(0));
    const AppSection section = kAllAppSections[index];
    state.SetLabel(appSectionTitle(section).toStdString());
    // The first switch of the process to this section (one-time work shows here), apart.
    const SwitchTimes first = switchFromLibrary(s, index);
    if (s.app->state().section() != section) state.SkipWithError("the shortcut showed another section");
    SwitchTimes sum;
    for (auto _ : state) {
        const SwitchTimes times = switchFromLibrary(s, index);
        state.SetIterationTime(times.contentMs / 1e3);
        sum.firstFrameMs += times.firstFrameMs;
        sum.mainCpuMs += times.mainCpuMs;
        sum.deletionMs += times.deletionMs;
    }
    // The anchor, in the same run: the window as the switch left it, painted whole again (the
    // paint a switch cannot do without), the mean of five.
    QElapsedTimer painting;
    painting.start();
    for (int i = 0; i < 5; ++i) s.window->repaint();
    state.counters["repaint_ms"] = double(painting.nsecsElapsed()) / 1e6 / 5;
    const double n = double(state.iterations());
    state.counters["first_switch_ms"] = first.contentMs;
    state.counters["first_frame_ms"] = sum.firstFrameMs / n;
    state.counters["main_cpu_ms"] = sum.mainCpuMs / n;
    state.counters["library_deleted_ms"] = sum.deletionMs / n;
}
BENCHMARK(SectionSwitch)
    ->DenseRange(1, int(kAllAppSections.size()) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

void ToastShownAndDismissed(benchmark::State& state) {
    Shown& s = shown();
    ToastBoard& toasts = s.app->toasts();
    for (auto _ : state) {
        toasts.notify(QStringLiteral("Backup saved: Cadenzo_2026-03-07_10-00-00_manual.sqlite"));
        layoutAndPaint(*s.window);
        toasts.clear();
        layoutAndPaint(*s.window);
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(ToastShownAndDismissed)->Unit(benchmark::kMillisecond);

void BadgesAfterOneSave(benchmark::State& state) {
    Shown& s = shown();
    CatalogStore& store = s.app->store();
    CatalogFigures& figures = s.window->figures();
    Song song = store.songs()[size_t(kSongs / 2)];
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        song.title = QStringLiteral("Edited %1").arg(++n);
        store.save(song);
        state.ResumeTiming();
        figures.flush();
    }
    state.counters["critical"] = figures.criticalIssues();
}
BENCHMARK(BadgesAfterOneSave)->Unit(benchmark::kMicrosecond);

// Shows the chosen section until it is laid out and painted and its jobs have ended; the
// screen left is deleted.
void showSection(AppShell& app, MainWindow& window, AppSection section) {
    app.state().setSection(section);
    do {
        layoutAndPaint(window);
        untilJobsEnd(app);
        QCoreApplication::processEvents();
    } while (!app.jobs().jobs().empty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TourFootprint(benchmark::State& state) {
    const bool trim = state.range(0) != 0;
    benchdata::catalogueOnDisk(kSongs);
    for (auto _ : state) {
        std::unique_ptr<AppShell> app = makeApp();
        // The trim's own time on the main thread, the longest of the tours.
        double longestTrimMs = 0, longestTrimCpuMs = 0, longestGapMs = 0;
        if (trim)
            app->heapTrimmer().setTrim([&] {
                QElapsedTimer took;
                timespec cpuBefore{}, cpuAfter{};
                clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuBefore);
                took.start();
                HeapTrimmer::trimNow();
                longestTrimMs = std::max(longestTrimMs, double(took.nsecsElapsed()) / 1e6);
                clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuAfter);
                longestTrimCpuMs = std::max(longestTrimCpuMs, (cpuAfter.tv_sec - cpuBefore.tv_sec) * 1e3 +
                                                                  (cpuAfter.tv_nsec - cpuBefore.tv_nsec) / 1e6);
            });
        else
            app->heapTrimmer().setTrim([] {});
        auto window = std::make_unique<MainWindow>(*app);
        bool painted = false;
        QObject::connect(window.get(), &MainWindow::firstPainted, [&] { painted = true; });
        window->show();
        pumpUntil([&] { return painted; });
        state.counters["start_rss_mb"] = double(benchdata::residentBytes()) / 1e6;
        for (int tour = 1; tour <= 3; ++tour) {
            for (AppSection section : kAllAppSections) showSection(*app, *window, section);
            showSection(*app, *window, AppSection::library);
            // The trimmer waits for a quiet moment after the last screen went, then trims on
            // the pool; both variants wait as long. Meanwhile a timer on the main thread
            // ticks every 5 ms: its longest gap is how long the main thread was held up.
            QElapsedTimer quiet, sinceTick;
            quiet.start();
            sinceTick.start();
            QTimer ticks;
            QObject::connect(&ticks, &QTimer::timeout, [&] {
                longestGapMs = std::max(longestGapMs, double(sinceTick.nsecsElapsed()) / 1e6);
                sinceTick.restart();
            });
            ticks.start(5);
            pumpUntil([&] { return quiet.elapsed() >= 3000 && !app->heapTrimmer().pending(); });
            const std::string n = std::to_string(tour);
            state.counters["tour" + n + "_rss_mb"] = double(benchdata::residentBytes()) / 1e6;
            state.counters["tour" + n + "_heap_mb"] = double(benchdata::heapInUse()) / 1e6;
        }
        state.counters["longest_trim_ms"] = longestTrimMs;
        state.counters["longest_trim_cpu_ms"] = longestTrimCpuMs;
        state.counters["longest_main_gap_ms"] = longestGapMs;
        window.reset();
        app.reset();
    }
}
BENCHMARK(TourFootprint)->ArgName("trim")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
