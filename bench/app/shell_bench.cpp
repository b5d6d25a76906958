// The shell's main-thread work on a catalogue of 100,000 songs (5 credits, 2 royalty
// lines and a file link each), under the offscreen platform on a 1920 × 1080 screen:
//
// - StartToFirstPaint: opening the catalogue (loading every record), building the main
//   window and processing events until its content was first painted (the moment of the
//   paint; the health count the window starts right after is not part of it).
// - SectionSwitch/<n>: from the Library to the n-th section of the sidebar (its screen
//   built as the program builds it), with the layout and a full repaint of the window
//   that follow; the way back to the Library is not timed.
// - ToastShownAndDismissed: a toast appearing (view, layout, paint) and being closed.
// - BadgesAfterOneSave: the sidebar's figures recounted after one song's save (its
//   health recomputed, the badges and footer updated); the save itself is not timed.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>

#include "app/app_shell.h"
#include "app/core/app_state.h"
#include "app/core/catalog_figures.h"
#include "app/core/silent_services.h"
#include "app/core/toast_board.h"
#include "app/main_window.h"
#include "interface_registry.h"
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
    registerInterface(*app);  // the real screens, as the program has them
    return app;
}

void layoutAndPaint(QWidget& window) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    window.repaint();
}

// Processes events until `done` holds.
template <class Done>
void pumpUntil(Done done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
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
        window->figures().startHealth();
        window->figures().flush();  // the whole catalogue's health, once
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

void SectionSwitch(benchmark::State& state) {
    Shown& s = shown();
    AppState& appState = s.app->state();
    const AppSection section = kAllAppSections[size_t(state.range(0))];
    state.SetLabel(appSectionTitle(section).toStdString());
    for (auto _ : state) {
        appState.setSection(section);
        layoutAndPaint(*s.window);
        state.PauseTiming();
        // Back to the Library, the screen left deleted as the program deletes it.
        appState.setSection(AppSection::library);
        layoutAndPaint(*s.window);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(SectionSwitch)
    ->DenseRange(1, int(kAllAppSections.size()) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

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

}  // namespace
