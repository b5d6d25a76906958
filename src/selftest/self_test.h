#pragma once

#include <QString>
#include <chrono>
#include <functional>

#include "selftest/check_report.h"

class AppShell;

// The program's built-in self-test: `cadenzo --selftest` runs a fixed sequence of checks
// against the real catalogue, tag and interface code in a scratch folder, prints one line per
// check and a summary, and ends with status 0 when every check passed, else 1.
namespace SelfTest {

// What a stage of the run is handed.
struct StageContext {
    SelfTestCheck check;      // reports one check
    CheckReport::Sink print;  // writes a line of its own (the speed check's figures)
    QString folder;           // the run's "layout" folder: the data folder the process was pointed at
};

// The parts of the run that come after the theme checks.
struct Stages {
    // The layout self-test of the main window, which ends with the speed check. Absent:
    // neither is part of this build, and the run reports each as a failed check saying so
    // ("layout self-test", "speed check": "not part of this build"), so a build without them
    // never reads as passing.
    std::function<void(const StageContext& stage)> layout;
};

struct Options {
    QString folder;  // the run's scratch folder; its subfolders hold every catalogue of the run
    Stages stages;
    // How long any one piece of work the run waits for may take before it counts as failed.
    std::chrono::seconds waitLimit{120};
};

// The subfolder of the run's folder that the layout self-test gets as its data folder.
QString layoutFolder(const QString& runFolder);

// Prints the banner, runs the runner's checks, the tag round trip, the catalogue self-test,
// the theme checks and the stages, then the summary. 0 when no check failed, else 1. Main
// thread, with a QApplication. The folder is left for the caller to remove once the
// application is gone (nothing of the run writes there after that).
int run(CheckReport& report, const Options& options);

// The platform the self-test runs on when QT_QPA_PLATFORM asks for `asked` (empty: not
// set): the offscreen one with the screen of `screensFile` when none or the offscreen one
// without a screen of its own is asked for; any other as asked.
QString platformFor(const QString& asked, const QString& screensFile);

// The --selftest entry of the program: points the settings and the data folder at a scratch
// folder of its own before anything starts (no thread runs yet), uses the offscreen platform
// on its own 1920 × 1080 screen unless another platform or screen is asked for (see
// platformFor), runs the checks (the layout self-test on the main window with the
// screens `registerInterface` gives it), and returns the status once the application and
// everything it started are gone and the scratch folder is removed.
int main(int argc, char** argv, const std::function<void(AppShell& app)>& registerInterface = {});

// Runs `body` with the self-test's application object (named as the program's, settings in
// its own format) and returns what it returns. Before the application object goes, the pool
// is drained: work the checks left running (a flush after a tag write, records let go of)
// ends while everything it may reach is still there, and before the scratch folder goes.
int inApplication(int& argc, char** argv, const std::function<int()>& body);

}  // namespace SelfTest
