// The Copyright Prep screen's main-thread work on a catalogue of 100,000 songs (5 writers,
// 2 royalty lines and a file link each; every song released and unregistered), in the main
// window under the offscreen platform on a 1920 × 1080 screen. Each timed step includes
// the layout passes and the repaint of what changed.
//
// - SwitchToCopyrightPrep: the section chosen, the screen built (every song picked) and
//   painted. The plan of 100,000 songs is then made as a job; `plan_ms` is how long
//   that took after the switch, off the main thread. `first_ms` is the process's first
//   switch, which also builds the store's catalogue index; `again_ms` the mean of the others,
//   `again_cpu_ms` the main thread's processor time in them (the wall time of a loaded
//   machine also counts the turns other programs took).
//   `plan_frame_cpu_ms` is the main thread's processor time in the turn of the event loop
//   that brought the plan, with its layout and paint (the frame the cards first show in);
//   `longest_turn_cpu_ms` the longest turn from the switch to the painted plan, the
//   switch's own included (a turn is one pass of the loop with deferred deletions, layout
//   and paint, as the program's own loop makes it).
// - FilterKeystroke: one character typed into the song filter, over a phrase.
// - TickSong/{20,100000}: a song's row clicked, until the new plan's cards and fees are
//   painted, with 20 songs picked and with every song picked; `click_ms` is the click's
//   own main-thread time, before the plan comes back; `cpu_ms` the main thread's processor
//   time from the click to the painted plan.
// - ExportTenWorks: a 10-work batch exported from the screen, each FLAC master converted to
//   a WAV deposit copy, against the ffmpeg program converting the same files one after
//   another (`ffmpeg_s`, `speedup`); `max_stall_ms` is the longest the main thread went
//   without running its event loop while the export ran.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <numeric>
#include <utility>
#include <vector>

#include "app/app_shell.h"
#include "app/core/app_state.h"
#include "app/core/job_runner.h"
#include "app/core/silent_services.h"
#include "app/detail_area.h"
#include "app/main_window.h"
#include "store/catalog_bench_data.h"
#include "store/catalog_store.h"
#include "store/store_edit.h"
#include "ui/kit/audio_output.h"
#include "ui/kit/buttons.h"
#include "ui/kit/form_fields.h"
#include "ui/registration/export_step.h"
#include "ui/registration/pick_list_model.h"
#include "ui/registration/pick_step.h"
#include "ui/registration/prep_session.h"
#include "ui/registration/registration_screen.h"

namespace {

constexpr int kSongs = 100'000;
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
double ms(Clock::duration d) { return 1000 * seconds(d); }

// The processor time the calling thread has used.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return 1000.0 * double(now.tv_sec) + double(now.tv_nsec) / 1e6;
}

void layoutAndPaint() {
    for (int pass = 0; pass < 2; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    }
}

void deleteReplaced() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Services that answer the folder panel with one folder and otherwise say nothing.
class FolderServices : public SilentServices {
public:
    QString folder;
    std::optional<QString> openFile(const OpenSpec&) override { return folder; }
};

struct Window {
    FakeClock clock;
    FolderServices* services = nullptr;
    std::unique_ptr<AppShell> app;
    std::unique_ptr<MainWindow> window;

    explicit Window(const QString& dataFolder) {
        AppShell::Options options;
        auto services = std::make_unique<FolderServices>();
        this->services = services.get();
        options.services = std::move(services);
        options.dataFolder = dataFolder;
        options.audioOutput = std::make_shared<NullAudioOutputFactory>(clock);
        app = std::make_unique<AppShell>(std::move(options));
        RegistrationUI::install(*app);
        app->store();
        app->state().setSection(AppSection::releases);
        window = std::make_unique<MainWindow>(*app);
        window->resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
        window->show();
        // The window's first frame (and its background, built once the size has settled)
        // belongs to the start, not to the first switch timed.
        (void)QTest::qWaitForWindowExposed(window.get());
        QTest::qWait(300);
        layoutAndPaint();
    }
    ~Window() {
        if (app) app->jobs().waitForAll(600'000);
    }
    RegistrationScreen* screen() const { return qobject_cast<RegistrationScreen*>(window->detail()->screen()); }
    // Shows the screen and waits for its plan.
    RegistrationScreen& show() {
        app->state().setSection(AppSection::registration);
        layoutAndPaint();
        deleteReplaced();
        waitForPlan();
        return *screen();
    }
    void waitForPlan() {
        screen()->session().flushPlan();
        // Sleeps until the next event (the plan's end is one); a timed processEvents()
        // would spin and take a core from the plan job.
        while (screen()->session().planning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        layoutAndPaint();
    }
};

// The main thread's processor time per turn of the event loop, from a switch until its
// plan is painted.
struct Turns {
    double longestMs = 0;
    double planMs = 0;  // the turn that brought the plan
};

// Turns the event loop as the program's own does (deferred deletions, layout, paint) until
// the screen's plan is painted, timing each turn.
Turns turnUntilPlanned(Window& w) {
    Turns turns;
    const PrepSession& session = w.screen()->session();
    while (session.planning()) {
        const double start = threadCpuMs();
        // Sleeps until the next event: a timed wait would spin and take a core from the jobs.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        deleteReplaced();
        layoutAndPaint();
        const double took = threadCpuMs() - start;
        turns.longestMs = std::max(turns.longestMs, took);
        if (!session.planning()) turns.planMs = took;
    }
    return turns;
}

// Made on first use; the window goes before the application object does.
std::unique_ptr<Window>& large() {
    static struct Holder {
        std::unique_ptr<Window> window;
        ~Holder() {
            if (!QCoreApplication::instance()) (void)window.release();
        }
    } holder;
    if (!holder.window) holder.window = std::make_unique<Window>(benchdata::catalogueOnDisk(kSongs));
    return holder.window;
}

void SwitchToCopyrightPrep(benchmark::State& state) {
    Window& w = *large();
    double planMs = 0;
    double planFrameCpuMs = 0;
    double longestTurnCpuMs = 0;
    std::vector<double> switchMs;
    std::vector<double> switchCpuMs;
    for (auto _ : state) {
        state.PauseTiming();
        w.app->state().setSection(AppSection::releases);
        layoutAndPaint();
        deleteReplaced();
        w.app->jobs().waitForAll(600'000);  // a plan left behind by the last screen
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        const double cpuStart = threadCpuMs();
        w.app->state().setSection(AppSection::registration);
        layoutAndPaint();
        state.SetIterationTime(seconds(Clock::now() - start));
        switchMs.push_back(ms(Clock::now() - start));
        switchCpuMs.push_back(threadCpuMs() - cpuStart);
        state.PauseTiming();
        const Turns turns = turnUntilPlanned(w);
        planMs += ms(Clock::now() - start);
        planFrameCpuMs += turns.planMs;
        longestTurnCpuMs += std::max(turns.longestMs, switchCpuMs.back());
        state.ResumeTiming();
    }
    state.counters["picked"] = double(w.screen()->session().picked().size());
    state.counters["applications"] = double(w.screen()->session().plan().batches.size());
    state.counters["plan_ms"] = planMs / double(state.iterations());
    state.counters["plan_frame_cpu_ms"] = planFrameCpuMs / double(state.iterations());
    state.counters["longest_turn_cpu_ms"] = longestTurnCpuMs / double(state.iterations());
    // The first switch of a process also builds the store's catalogue index (once, for every
    // reader of snapshots); the later ones show what each visit costs.
    static bool firstOfProcess = true;
    if (std::exchange(firstOfProcess, false)) {
        state.counters["first_ms"] = switchMs.front();
        switchMs.erase(switchMs.begin());
        switchCpuMs.erase(switchCpuMs.begin());
    }
    const auto mean = [](const std::vector<double>& values) {
        return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
    };
    if (!switchMs.empty()) {
        state.counters["again_ms"] = mean(switchMs);
        state.counters["again_cpu_ms"] = mean(switchCpuMs);
    }
}
BENCHMARK(SwitchToCopyrightPrep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void FilterKeystroke(benchmark::State& state) {
    Window& w = *large();
    if (!w.screen()) w.show();
    CadenzoTextField* field = w.screen()->pickStep()->filterField();
    const QString phrase = QStringLiteral("song number 12");
    int at = 0;
    for (auto _ : state) {
        const QChar next = phrase.at(at % phrase.size());
        const Clock::time_point start = Clock::now();
        QTest::keyClick(field, next.toLatin1());
        layoutAndPaint();
        state.SetIterationTime(seconds(Clock::now() - start));
        if (++at % phrase.size() == 0) {
            state.PauseTiming();
            field->clear();
            emit field->textEdited({});
            layoutAndPaint();
            state.ResumeTiming();
        }
    }
    state.counters["rows_last"] = double(w.screen()->pickStep()->model()->rowCount());
    field->clear();
    emit field->textEdited({});
}
BENCHMARK(FilterKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(42);

void TickSong(benchmark::State& state) {
    Window& w = *large();
    RegistrationScreen& screen = w.screen() ? *w.screen() : w.show();
    PrepSession& session = screen.session();
    const RecordList<Song>& songs = w.app->store().songs();
    QSet<QString> picked;
    for (int i = 0; i < state.range(0); ++i) picked.insert(songs[size_t(i)].id);
    session.setPicked(picked);
    w.waitForPlan();
    PickList* list = screen.pickStep()->list();
    screen.ensureWidgetVisible(list);
    layoutAndPaint();
    double clickMs = 0;
    double cpuMs = 0;
    for (auto _ : state) {
        const QPoint at = list->visualRect(list->model()->index(1, 0)).center();
        const Clock::time_point start = Clock::now();
        const double cpuStart = threadCpuMs();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        layoutAndPaint();
        clickMs += ms(Clock::now() - start);
        w.waitForPlan();
        state.SetIterationTime(seconds(Clock::now() - start));
        cpuMs += threadCpuMs() - cpuStart;
    }
    state.counters["click_ms"] = clickMs / double(state.iterations());
    state.counters["cpu_ms"] = cpuMs / double(state.iterations());
    state.counters["applications"] = double(session.plan().batches.size());
}
// The iteration count belongs to a registration, not to an argument: one registration each.
BENCHMARK(TickSong)->Arg(20)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TickSong)->Arg(kSongs)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- The export --------------------------------------------------------------------------

constexpr int kWorks = 10;
constexpr int kMasterSeconds = 120;

bool ffmpeg(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-nostdin", "-y"} + args);
    return p.waitForFinished(600'000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void ExportTenWorks(benchmark::State& state) {
    large().reset();  // one application at a time
    QTemporaryDir dir;
    const QString master = dir.filePath(QStringLiteral("source.flac"));
    const QString duration = QString::number(kMasterSeconds);
    if (!ffmpeg({"-f", "lavfi", "-i", "anoisesrc=color=pink:sample_rate=48000:amplitude=0.25:duration=" + duration,
                 "-ac", "2", "-c:a", "flac", "-sample_fmt", "s32", master})) {
        state.SkipWithError("ffmpeg could not make the master");
        return;
    }
    Window w(dir.filePath(QStringLiteral("catalog")));
    QStringList masters;
    w.app->store().edit([&](StoreEdit& edit) {
        for (int i = 0; i < kWorks; ++i) {
            Song song;
            song.title = QStringLiteral("Demo %1").arg(i + 1);
            song = edit.save(song);
            Credit writer;
            writer.songId = song.id;
            writer.name = QStringLiteral("Ardenholt");
            edit.save(writer);
            const QString path = dir.filePath(QStringLiteral("master-%1.flac").arg(i));
            QFile::copy(master, path);
            masters.append(path);
            FileLink link;
            link.songId = song.id;
            link.path = path;
            edit.save(link);
        }
    });
    RegistrationScreen& screen = w.show();
    double stallMs = 0;
    double exportS = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString out = dir.filePath(QStringLiteral("out"));
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        w.services->folder = out;
        state.ResumeTiming();
        // The main thread's event loop keeps turning; the longest gap between turns.
        QElapsedTimer beat;
        qint64 longest = 0;
        QTimer ticker;
        ticker.setInterval(2);
        QObject::connect(&ticker, &QTimer::timeout, [&] { longest = std::max(longest, beat.restart()); });
        const Clock::time_point start = Clock::now();
        beat.start();
        ticker.start();
        screen.exportStep()->exportButton()->click();
        while (screen.exportStep()->exporting()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        const double took = seconds(Clock::now() - start);
        state.SetIterationTime(took);
        exportS += took;
        ticker.stop();
        stallMs = std::max(stallMs, double(longest));
    }
    // The same conversions by the ffmpeg program, one after another.
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kWorks; ++i)
        ffmpeg({"-i", masters[i], "-c:a", "pcm_s24le", dir.filePath(QStringLiteral("ffmpeg-%1.wav").arg(i))});
    const double ffmpegS = seconds(Clock::now() - start);
    state.counters["ffmpeg_s"] = ffmpegS;
    state.counters["speedup"] = ffmpegS / (exportS / double(state.iterations()));
    state.counters["max_stall_ms"] = stallMs;
    state.counters["works"] = kWorks;
    state.counters["master_s"] = kMasterSeconds;
}
BENCHMARK(ExportTenWorks)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace
