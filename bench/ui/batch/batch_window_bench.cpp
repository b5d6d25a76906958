// A batch over a whole catalogue as a user runs it in the program's own window: the catalogue of
// the performance harness (100,000 songs, a cover file each and a WAV master for the first
// twenty), written by the program itself (`CADENZO_PERF_SETUP`) in a process of its own, then
// opened in this one, fresh, with the main window on the Library. Batch Edit is opened by its
// shortcut, a new genre typed into its field and both targets ticked, and the preview and the
// apply are clicked; once the batch is done the sheet is left alone on its result, then its
// undo is clicked and the sheet left alone again. Two threads spin meanwhile, standing for the
// other programs of a busy machine (`busy_loops`).
//
// Counters: `<part>_longest_turn_ms`, the longest the main thread's event loop went without
// turning (a 1 ms timer's longest gap), and `<part>_turns_over_200ms`, how many such gaps passed
// 200 ms, for the apply (from the click on Apply to the result shown: `apply_s`), the result page
// left alone for 8 s (`result_idle`), the undo (from the click on Undo This Batch to its result:
// `undo_s`) and the undone batch's page left alone (`undone_idle`), a turn that spans two parts
// counted in both; `preview_s` from the
// click on Preview to the preview shown (not beside the loops); `songs` the batch's rows;
// `apply_songs`, `apply_files` and `undo_songs`, `undo_files` what the result shown names;
// `load_average` the machine's one-minute load when the run ended.
#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <tuple>

#include "app/app_shell.h"
#include "app/core/catalog_figures.h"
#include "app/core/job_runner.h"
#include "app/core/silent_services.h"
#include "app/main_window.h"
#include "program/program_interface.h"
#include "store/catalog_store.h"
#include "store/health_cache.h"
#include "ui/batch/batch_edit_page.h"
#include "ui/batch/batch_edit_sheet.h"
#include "ui/batch/batch_result_page.h"
#include "ui/batch/batch_session.h"
#include "ui/batch/field_editor.h"
#include "ui/batch/main_thread_watch.h"
#include "ui/kit/audio_output.h"
#include "ui/kit/buttons.h"
#include "ui/kit/form_fields.h"

namespace {

using batchbench::BusyLoops;
using batchbench::loadAverage;
using batchbench::TurnWatch;
using Clock = std::chrono::steady_clock;

constexpr int kSongs = 100'000;
// How long the sheet is left alone on a result: past the moment the batch's memory goes back.
constexpr int kIdleMs = 8'000;

// Says yes to the undo question; nothing else is asked.
class YesServices : public SilentServices {
public:
    bool confirm(const Alert&) override { return true; }
};

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Turns the event loop until `done` holds (it turns true on an event: a job's result, a paint).
void pumpUntil(const std::function<bool()>& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void idleFor(int ms) {
    QEventLoop idle;
    QTimer::singleShot(ms, &idle, &QEventLoop::quit);
    idle.exec();
}

// The harness's catalogue in a data folder of its own, written by the program.
bool writeCatalogue(const QString& dataFolder, const QString& settings, std::string* why) {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CADENZO_PERF_SETUP"), QString::number(kSongs));
    environment.insert(QStringLiteral("CADENZO_DATA_DIR"), dataFolder);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), settings);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(CADENZO_PROGRAM), {});
    if (!program.waitForFinished(10 * 60'000) || program.exitStatus() != QProcess::NormalExit ||
        program.exitCode() != 0) {
        *why = "the program could not write the catalogue";
        return false;
    }
    return true;
}

// Times a run of the sheet (the apply, the undo) from the click that starts it until its result
// shows, then the result page left alone. One watch covers every part: a turn that spans two
// parts (the one that shows the result) counts in both.
void timeRun(benchmark::State& state, const TurnWatch& watch, BatchEditSheet& sheet, const std::string& run,
             const std::string& idle, QAbstractButton* button) {
    const auto clicked = Clock::now();
    QTest::mouseClick(button, Qt::LeftButton);
    pumpUntil([&] { return !sheet.session().working(); });
    const auto shown = Clock::now();
    idleFor(kIdleMs);
    const auto idled = Clock::now();
    state.counters[run + "_s"] = std::chrono::duration<double>(shown - clicked).count();
    const auto& result = sheet.session().result();
    state.counters[run + "_songs"] = result ? double(result->songs) : 0;
    state.counters[run + "_files"] = result ? double(result->filesWritten.size()) : 0;
    for (const auto& [part, from, to] : {std::tuple(run, clicked, shown), std::tuple(idle, shown, idled)}) {
        state.counters[part + "_longest_turn_ms"] = watch.longestMs(from, to);
        state.counters[part + "_turns_over_200ms"] = watch.longerThan(200, from, to);
    }
}

void BatchInTheWindow(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir scratch;
        const QString dataFolder = scratch.filePath(QStringLiteral("data"));
        std::string why;
        if (!writeCatalogue(dataFolder, scratch.filePath(QStringLiteral("settings")), &why)) {
            state.SkipWithError(why.c_str());
            return;
        }
        FakeClock clock;
        AppShell::Options options;
        options.services = std::make_unique<YesServices>();
        options.dataFolder = dataFolder;
        options.audioOutput = std::make_shared<NullAudioOutputFactory>(clock);
        auto app = std::make_unique<AppShell>(std::move(options));
        ProgramInterface::install(*app);
        auto window = std::make_unique<MainWindow>(*app);
        bool painted = false;
        QObject::connect(window.get(), &MainWindow::firstPainted, [&] { painted = true; });
        window->resize(1600, 960);
        window->show();
        // The user turns to the batch once the catalogue's file is judged whole: until then a
        // batch is refused.
        pumpUntil([&] { return painted && !app->store().isLoading() && !app->store().judging(); });
        // The catalogue's health, worked out on the pool once the window is painted, is in
        // before the user turns to the batch.
        window->figures().startHealth();
        pumpUntil([&] { return app->store().health().ready(); });
        idleFor(2'000);

        QTest::keyClick(window.get(), Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
        BatchEditSheet* sheet = nullptr;
        pumpUntil([&] { return (sheet = window->findChild<BatchEditSheet*>()) && sheet->isVisible(); });
        FieldEditor* fields = sheet->editPage()->fieldEditor();
        QTest::keyClicks(fields->field(BatchField::genre), QStringLiteral("Window Genre"));
        for (QCheckBox* target : {fields->toCatalog(), fields->toFiles()})
            if (!target->isChecked()) QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(8, target->height() / 2));
        const auto previewing = Clock::now();
        QTest::mouseClick(sheet->primaryButton(), Qt::LeftButton);
        pumpUntil(
            [&] { return sheet->session().page() == BatchSession::Page::preview && !sheet->session().working(); });
        state.counters["preview_s"] = secondsSince(previewing);
        state.counters["songs"] = double(sheet->session().changingCount());
        state.ResumeTiming();
        {
            const BusyLoops load;
            const TurnWatch watch;
            timeRun(state, watch, *sheet, "apply", "result_idle", sheet->primaryButton());
            timeRun(state, watch, *sheet, "undo", "undone_idle", sheet->resultPage()->undoButton());
        }
        state.PauseTiming();
        state.counters["load_average"] = loadAverage();
        sheet->close();
        app->jobs().waitForAll();
        window.reset();
        app.reset();
        state.ResumeTiming();
    }
    BusyLoops::count(state);
}
BENCHMARK(BatchInTheWindow)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
