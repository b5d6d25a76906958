// The releases and rights screens' main-thread work on a catalogue of 100,000 songs (5
// credits each) and 10,000 releases of 10 tracks, in the main window under the offscreen
// platform on a 1920 × 1080 screen. Each timed step includes what the event loop does
// after it: zero-time timers, the layout passes and the repaint. Beside the wall time each
// step prints the main thread's processor time (main_cpu_ms) and context switches
// (main_waits: it waited for something; main_preempted: another process took its core).
//
// - SwitchToReleases: the releases screen built (cards and the first release's editor) and shown.
// - ReleasesSearchKeystroke: one character typed into the window's search.
// - OpenReleaseEditor: another card chosen; its editor built and shown.
// - TrackMove: "Move down" on a track, stored and redrawn.
// - PickerFilterKeystroke: one character typed into the song picker's filter.
// - SwitchToRights: the rights screen built and shown again, from the library, with the rows
//   the section kept (rows_ms: from the switch until they are in and painted). The first
//   switch of the run reads them, on the pool at 100,000 songs (first_switch_ms: its
//   switch; first_rows_ms: until the rows are in and painted).
// - CreditToRights: a credit saved elsewhere reaching its row and the tiles; with the
//   writers table shown, that table too (WithWriters; writers_switch_ms: the switch to the
//   writers the first time, writers_ms: until they are grouped on the pool and shown).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <memory>

#include "app/app_shell.h"
#include "app/core/app_state.h"
#include "app/core/silent_services.h"
#include "app/detail_area.h"
#include "app/main_window.h"
#include "store/catalog_bench_data.h"
#include "store/catalog_store.h"
#include "ui/kit/audio_output.h"
#include "ui/kit/buttons.h"
#include "ui/kit/form_fields.h"
#include "ui/releases/releases_cards.h"
#include "ui/releases/releases_editor.h"
#include "ui/releases/releases_picker.h"
#include "ui/releases/releases_screen.h"
#include "ui/releases/releases_tracklist.h"
#include "ui/rights/rights_screen.h"

namespace {

constexpr int kSongs = 100'000;
constexpr int kReleases = 10'000;
constexpr int kTracksEach = 10;
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The processor time of the calling (main) thread, in seconds.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The calling (main) thread's context switches: those where it waited for something
// (voluntary) and those where another process took its core (involuntary).
struct Switches {
    long waited = 0;
    long preempted = 0;
};
Switches threadSwitches() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {usage.ru_nvcsw, usage.ru_nivcsw};
}

// What the main thread did during the timed steps: processor time (seconds) and context
// switches, so a wall time far above the processor time tells a wait from a busy machine.
struct MainThread {
    double cpu = 0;
    Switches switches;
};

// Times one step: its wall time as the iteration's, and the main thread's part summed
// into `mainThread`.
template <class Step>
void timeStep(benchmark::State& state, MainThread& mainThread, Step step) {
    const Clock::time_point start = Clock::now();
    const double startCpu = threadSeconds();
    const Switches startSwitches = threadSwitches();
    step();
    state.SetIterationTime(seconds(Clock::now() - start));
    mainThread.cpu += threadSeconds() - startCpu;
    const Switches now = threadSwitches();
    mainThread.switches.waited += now.waited - startSwitches.waited;
    mainThread.switches.preempted += now.preempted - startSwitches.preempted;
}

void reportMainThread(benchmark::State& state, const MainThread& mainThread) {
    const double steps = double(state.iterations());
    state.counters["main_cpu_ms"] = 1000 * mainThread.cpu / steps;
    state.counters["main_waits"] = double(mainThread.switches.waited) / steps;
    state.counters["main_preempted"] = double(mainThread.switches.preempted) / steps;
}

// What the event loop does after a step before it is idle: the zero-time timers (item
// views lay out their items on one after a reset, coalesced work), layouts and repaints.
void layoutAndPaint() {
    for (int pass = 0; pass < 2; ++pass) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
}
void deleteReplaced() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

const QString& catalogue() {
    static QTemporaryDir dir;
    static const QString folder = [&] {
        const QString path = dir.filePath(QStringLiteral("catalog"));
        DeletedBundle bundle = benchdata::makeCatalogue(kSongs, dir.filePath(QStringLiteral("files")));
        for (int r = 0; r < kReleases; ++r) {
            Release release;
            release.title = QStringLiteral("Release %1").arg(r);
            release.artist = QStringLiteral("Artist %1").arg(r % 300);
            if (r % 3) release.releaseDate = Date{1.6e9 + r * 86400.0};
            for (int t = 0; t < kTracksEach; ++t) {
                ReleaseTrack track;
                track.releaseId = release.id;
                track.songId = bundle.songs[size_t(r * kTracksEach + t)].id;
                track.trackNumber = t + 1;
                bundle.tracks.push_back(track);
            }
            bundle.releases.push_back(release);
        }
        CatalogStore store(path);
        store.bundles().insert(bundle);
        return path;
    }();
    return folder;
}

struct Shown {
    FakeClock clock;
    std::unique_ptr<AppShell> app;
    std::unique_ptr<MainWindow> window;
    bool rightsShown = false;  // the rights section has shown, so it keeps its rows

    Shown() {
        AppShell::Options options;
        options.services = std::make_unique<SilentServices>();
        options.dataFolder = catalogue();
        options.audioOutput = std::make_shared<NullAudioOutputFactory>(clock);
        app = std::make_unique<AppShell>(std::move(options));
        ReleasesUI::install(*app);
        RightsUI::install(*app);
        app->store();
        window = std::make_unique<MainWindow>(*app);
        window->resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
        window->show();
        layoutAndPaint();
    }
    QWidget* screen() { return window->detail()->screen(); }
    ReleasesScreen& releases() { return *qobject_cast<ReleasesScreen*>(screen()); }
    RightsScreen& rights() { return *qobject_cast<RightsScreen*>(screen()); }
    void show(AppSection section) {
        app->state().setSection(section);
        layoutAndPaint();
        deleteReplaced();
    }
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

void SwitchToReleases(benchmark::State& state) {
    Shown& s = shown();
    MainThread mainThread;
    for (auto _ : state) {
        s.show(AppSection::library);
        timeStep(state, mainThread, [&] {
            s.app->state().setSection(AppSection::releases);
            layoutAndPaint();
        });
    }
    reportMainThread(state, mainThread);
}
BENCHMARK(SwitchToReleases)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void ReleasesSearchKeystroke(benchmark::State& state) {
    Shown& s = shown();
    s.show(AppSection::releases);
    const QString phrase = QStringLiteral("release 12");
    int at = 0;
    MainThread mainThread;
    for (auto _ : state) {
        at = at % phrase.size() + 1;
        timeStep(state, mainThread, [&] {
            s.app->state().setSearch(phrase.left(at));
            s.releases().flush();
            layoutAndPaint();
        });
    }
    reportMainThread(state, mainThread);
    s.app->state().setSearch({});
}
BENCHMARK(ReleasesSearchKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void OpenReleaseEditor(benchmark::State& state) {
    Shown& s = shown();
    s.show(AppSection::releases);
    int row = 0;
    MainThread mainThread;
    for (auto _ : state) {
        const QString id = s.releases().cards()->idAt(++row % 50);
        timeStep(state, mainThread, [&] {
            s.app->state().setSelectedReleaseID(id);
            layoutAndPaint();
        });
        deleteReplaced();
    }
    reportMainThread(state, mainThread);
}
BENCHMARK(OpenReleaseEditor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void TrackMove(benchmark::State& state) {
    Shown& s = shown();
    s.show(AppSection::releases);
    int move = 0;
    MainThread mainThread;
    for (auto _ : state) {
        const auto& rows = s.releases().editor()->tracks()->rows();
        QAbstractButton* button = move++ % 2 ? rows[4]->upButton() : rows[3]->downButton();
        timeStep(state, mainThread, [&] {
            button->click();
            s.releases().flush();  // the cards follow once per turn of the event loop
            layoutAndPaint();
        });
    }
    reportMainThread(state, mainThread);
}
BENCHMARK(TrackMove)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void PickerFilterKeystroke(benchmark::State& state) {
    Shown& s = shown();
    s.show(AppSection::releases);
    ReleaseEditor* editor = s.releases().editor();
    const Clock::time_point opening = Clock::now();
    editor->openPicker();
    layoutAndPaint();
    state.counters["open_ms"] = 1000 * seconds(Clock::now() - opening);
    SongPickerSheet* sheet = editor->picker();
    const QString phrase = QStringLiteral("song 99");
    int at = 0;
    for (auto _ : state) {
        at = at % phrase.size() + 1;
        const Clock::time_point start = Clock::now();
        sheet->filter()->setText(phrase.left(at));
        emit sheet->filter()->textEdited(sheet->filter()->text());
        layoutAndPaint();
        state.SetIterationTime(seconds(Clock::now() - start));
    }
    sheet->close();
    deleteReplaced();
}
BENCHMARK(PickerFilterKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(28);

// Processes events until the rights screen's rows are in, then paints them.
void awaitRights(Shown& s) {
    while (s.rights().loading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    s.rights().flush();
    layoutAndPaint();
}

// Switches from the library to the rights screen; returns when it is shown, before its
// rows are in if they are being read.
void switchToRights(Shown& s) {
    s.app->state().setSection(AppSection::rights);
    layoutAndPaint();
    s.rights().flush();
    layoutAndPaint();
}

void SwitchToRights(benchmark::State& state) {
    Shown& s = shown();
    if (!s.rightsShown) {
        s.show(AppSection::library);
        const Clock::time_point start = Clock::now();
        switchToRights(s);
        state.counters["first_switch_ms"] = 1000 * seconds(Clock::now() - start);
        awaitRights(s);
        state.counters["first_rows_ms"] = 1000 * seconds(Clock::now() - start);
        s.rightsShown = true;
    }
    double rows = 0;
    MainThread mainThread;
    for (auto _ : state) {
        s.show(AppSection::library);
        const Clock::time_point start = Clock::now();
        timeStep(state, mainThread, [&] { switchToRights(s); });
        awaitRights(s);
        rows += seconds(Clock::now() - start);
    }
    reportMainThread(state, mainThread);
    state.counters["rows_ms"] = 1000 * rows / double(state.iterations());
}
BENCHMARK(SwitchToRights)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void CreditToRights(benchmark::State& state) {
    Shown& s = shown();
    s.show(AppSection::rights);
    awaitRights(s);
    s.rightsShown = true;
    if (state.range(0)) {
        // The writers grouped over every credit (on the pool), the first time they show.
        const Clock::time_point start = Clock::now();
        s.rights().setMode(1);
        layoutAndPaint();
        state.counters["writers_switch_ms"] = 1000 * seconds(Clock::now() - start);
        awaitRights(s);
        state.counters["writers_ms"] = 1000 * seconds(Clock::now() - start);
    }
    Credit credit = s.app->store().credits()[123];
    MainThread mainThread;
    for (auto _ : state) {
        credit.split = credit.split == 20 ? 25 : 20;
        timeStep(state, mainThread, [&] {
            s.app->store().save(credit);
            s.rights().flush();
            layoutAndPaint();
        });
    }
    reportMainThread(state, mainThread);
    s.rights().setMode(0);
}
BENCHMARK(CreditToRights)
    ->ArgName("WithWriters")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
