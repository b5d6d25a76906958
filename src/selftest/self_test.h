#pragma once

#include <QString>
#include <chrono>
#include <functional>

#include "selftest/check_report.h"

// The program's built-in self-test: `cadenzo --selftest` runs a fixed sequence of checks
// against the real catalogue, tag and interface code in a scratch folder, prints one line per
// check and a summary, and ends with status 0 when every check passed, else 1.
namespace SelfTest {

// The parts of the run that come after the theme checks.
struct Stages {
    // The layout self-test of the main window, which ends with the speed check; given the
    // check callback and the run's "layout" folder (the data folder the process was pointed
    // at before it started). Absent: neither is part of this build, and the run reports each
    // as a failed check saying so, so a build without them never reads as passing.
    std::function<void(const SelfTestCheck& check, const QString& folder)> layout;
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

// The --selftest entry of the program: points the settings and the data folder at a scratch
// folder of its own before anything starts (no thread runs yet), uses the offscreen platform
// unless one is set, runs the checks, and returns the status once the application and
// everything it started are gone and the scratch folder is removed.
int main(int argc, char** argv);

}  // namespace SelfTest
