// The health and tools screens' main-thread work on a catalogue of 100,000 songs (the
// library benchmark's catalogue: 5 credits, 2 royalty lines and a master link each, one
// master in ten on disk), in the main window under the offscreen platform. Each timed step
// includes the turn of the event loop that derives the figures and the layout and repaint
// that follow.
//
// - SwitchToHealth / SwitchToTools: the screen built and shown, from the library.
// - HealthFocusClick: a severity tile's focus set or cleared.
// - HealthSearchKeystroke: one character of a search typed.
// - SongSavedElsewhere: one song saved (its genre), reaching the score, tiles and cards.
// - BySongSearchKeystroke / BySongSavedElsewhere: the same in the song-by-song view, whose
//   list lays out 100,000 cards in slices of 2,000 per turn of the event loop: the figure is
//   the time to the first paint after the change (the rest of the layout follows in slices).
// - FindDuplicates: the duplicate search over the catalogue and its groups shown.
// - AudioCheckStall: an audio check of 200 one-second masters in a small catalogue with
//   the tools screen shown; the counter is the longest gap between two turns of the event
//   loop while it runs (a 1 ms timer ticks throughout).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <memory>

#include "app/app_shell.h"
#include "app/core/app_state.h"
#include "app/core/silent_services.h"
#include "app/detail_area.h"
#include "app/main_window.h"
#include "platform/media/media_test_support.h"
#include "store/catalog_bench_data.h"
#include "store/catalog_store.h"
#include "ui/health/health_runs.h"
#include "ui/health/health_screen.h"
#include "ui/health/tools_screen.h"
#include "ui/kit/audio_output.h"

namespace {

constexpr int kSongs = 100'000;
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// One turn of the event loop (the figures' zero-time timers), then layout and repaint.
void turnAndPaint() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    for (int pass = 0; pass < 2; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
}

void deleteReplaced() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

std::unique_ptr<AppShell> makeApp(FakeClock& clock, const QString& folder) {
    AppShell::Options options;
    options.services = std::make_unique<SilentServices>();
    options.dataFolder = folder;
    options.audioOutput = std::make_shared<NullAudioOutputFactory>(clock);
    auto app = std::make_unique<AppShell>(std::move(options));
    HealthUI::install(*app);
    return app;
}

struct Shown {
    FakeClock clock;
    std::unique_ptr<AppShell> app;
    std::unique_ptr<MainWindow> window;

    Shown() {
        app = makeApp(clock, benchdata::catalogueOnDisk(kSongs));
        CatalogStore& store = app->store();
        window = std::make_unique<MainWindow>(*app);
        window->resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
        window->show();
        turnAndPaint();
        // The first health pass runs on the pool; the screens read its results.
        store.health().warm();
        while (!store.health().ready()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        turnAndPaint();
    }
    void show(AppSection section) {
        app->state().setSection(section);
        turnAndPaint();
        deleteReplaced();
    }
    HealthScreen* health() { return qobject_cast<HealthScreen*>(window->detail()->screen()); }
    ToolsScreen* tools() { return qobject_cast<ToolsScreen*>(window->detail()->screen()); }
};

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
    if (!shownSlot()) shownSlot() = std::make_unique<Shown>();
    return *shownSlot();
}

void timedSwitch(benchmark::State& state, AppSection section) {
    Shown& s = shown();
    for (auto _ : state) {
        s.show(AppSection::library);
        const Clock::time_point start = Clock::now();
        s.app->state().setSection(section);
        turnAndPaint();
        state.SetIterationTime(seconds(Clock::now() - start));
    }
}

void SwitchToHealth(benchmark::State& state) { timedSwitch(state, AppSection::health); }
BENCHMARK(SwitchToHealth)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void HealthFocusClick(benchmark::State& state) {
    Shown& s = shown();
    s.show(AppSection::health);
    bool on = false;
    for (auto _ : state) {
        on = !on;
        const Clock::time_point start = Clock::now();
        s.app->state().setHealthFocus(on ? std::optional(HealthIssue::Severity::warning) : std::nullopt);
        turnAndPaint();
        state.SetIterationTime(seconds(Clock::now() - start));
    }
    s.app->state().setHealthFocus(std::nullopt);
}
BENCHMARK(HealthFocusClick)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The health screen shown in one of its views (by problem, or song by song).
Shown& showHealthBy(bool byProblem) {
    Shown& s = shown();
    s.show(AppSection::health);
    s.health()->setByProblem(byProblem);
    turnAndPaint();
    return s;
}

void searchKeystrokes(benchmark::State& state, bool byProblem) {
    Shown& s = showHealthBy(byProblem);
    const QString phrase = QStringLiteral("song 99");
    int at = 0;
    for (auto _ : state) {
        const QString text = phrase.left(at++ % phrase.size() + 1);
        const Clock::time_point start = Clock::now();
        s.app->state().setSearch(text);
        turnAndPaint();
        state.SetIterationTime(seconds(Clock::now() - start));
    }
    s.app->state().setSearch({});
    s.health()->setByProblem(true);
    turnAndPaint();
}

// `offset` picks other songs than another run's.
void savesElsewhere(benchmark::State& state, bool byProblem, int offset) {
    Shown& s = showHealthBy(byProblem);
    CatalogStore& store = s.app->store();
    int n = 0;
    for (auto _ : state) {
        Song song = store.songs()[size_t((n * 7919 + offset) % kSongs)];
        song.genre = song.genre.isEmpty() ? QStringLiteral("House") : QString();
        ++n;
        const Clock::time_point start = Clock::now();
        store.save(song);
        turnAndPaint();
        state.SetIterationTime(seconds(Clock::now() - start));
    }
    s.health()->setByProblem(true);
    turnAndPaint();
}

void HealthSearchKeystroke(benchmark::State& state) { searchKeystrokes(state, true); }
BENCHMARK(HealthSearchKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(14);

void SongSavedElsewhere(benchmark::State& state) { savesElsewhere(state, true, 0); }
BENCHMARK(SongSavedElsewhere)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BySongSearchKeystroke(benchmark::State& state) { searchKeystrokes(state, false); }
BENCHMARK(BySongSearchKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(14);

void BySongSavedElsewhere(benchmark::State& state) { savesElsewhere(state, false, 13); }
BENCHMARK(BySongSavedElsewhere)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void SwitchToTools(benchmark::State& state) { timedSwitch(state, AppSection::tools); }
BENCHMARK(SwitchToTools)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void FindDuplicates(benchmark::State& state) {
    Shown& s = shown();
    s.show(AppSection::tools);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        s.tools()->findDuplicates();
        turnAndPaint();
        state.SetIterationTime(seconds(Clock::now() - start));
    }
    state.counters["groups"] = double(s.tools()->dupes().size());
}
BENCHMARK(FindDuplicates)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void AudioCheckStall(benchmark::State& state) {
    // The big window goes first: this one has a catalogue of its own.
    shownSlot().reset();
    QTemporaryDir dir;
    const QString masters = dir.filePath(QStringLiteral("masters"));
    QDir().mkpath(masters);
    FakeClock clock;
    auto app = makeApp(clock, dir.filePath(QStringLiteral("data")));
    DeletedBundle bundle;
    for (int i = 0; i < 200; ++i) {
        Song song;
        song.title = QStringLiteral("Master %1").arg(i);
        const QString path = masters + QStringLiteral("/m%1.wav").arg(i);
        media_test::Planar audio(2, std::vector<float>(44100));
        for (auto& channel : audio)
            for (size_t k = 0; k < channel.size(); ++k)
                channel[k] = float(0.3 * std::sin(2 * M_PI * (200 + i) * double(k) / 44100));
        media_test::writeWav(path, audio, 44100, media_test::WavSample::Int16);
        FileLink link;
        link.songId = song.id;
        link.path = path;
        bundle.songs.push_back(song);
        bundle.files.push_back(link);
    }
    app->store().bundles().insert(bundle);
    MainWindow window(*app);
    window.resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
    window.show();
    app->state().setSection(AppSection::tools);
    turnAndPaint();
    HealthRuns& runs = HealthRuns::of(*app);
    const std::vector<Song> songs = app->store().songs().toVector();
    for (auto _ : state) {
        auto* tools = qobject_cast<ToolsScreen*>(window.detail()->screen());
        QTimer tick;
        tick.setInterval(1);
        QElapsedTimer since;
        qint64 longest = 0;
        QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, since.restart()); });
        QEventLoop loop;
        QObject::connect(&runs, &HealthRuns::checkFinished, &loop, &QEventLoop::quit);
        const Clock::time_point start = Clock::now();
        since.start();
        tick.start();
        runs.startCheck(songs, {.loudness = true, .onlyMissing = false});
        loop.exec();
        tick.stop();
        state.SetIterationTime(seconds(Clock::now() - start));
        state.counters["longest_stall_ms"] = double(longest);
        Q_UNUSED(tools);
    }
}
BENCHMARK(AudioCheckStall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
