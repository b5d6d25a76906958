#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

class AppShell;
class MainWindow;
class QWidget;

// The performance harness: environment variables make the running program do one thing
// and quit, once launching has finished. In the order they are looked at:
//   CADENZO_PERF_SETUP  a song count: writes that many synthetic songs into the data folder;
//   CADENZO_PERF_IDLE   a text file: processor time and memory while idle in a series of states;
//   CADENZO_SHOTS       a folder: the screenshot set of the program's screens;
//   CADENZO_PERF_OUT    a JSON file: busy times of section, song and tab changes.
// The phases that write into the catalogue (setup, shots) run only in a data folder given by
// CADENZO_DATA_DIR (or the context's override), never in the user's own: without one they
// say so on standard error and end the program with status 1, before it has opened or
// written anything.
namespace PerfHarness {

enum class PhaseKind { none, setup, idle, shots, report };

struct Phase {
    PhaseKind kind = PhaseKind::none;
    qint64 songs = 0;  // setup: how many
    QString path;      // idle, shots, report: where the output goes
};

// The song count of a CADENZO_PERF_SETUP value: an optional sign and decimal digits only,
// within 64 bits; none otherwise.
std::optional<qint64> parseSongCount(const QString& text);

// The phase the environment asks for; the first match wins. A setup count that is empty,
// no number or negative is passed over (with a note), one above maxSongs is lowered to it
// (with a note). Notes are sentences for standard error.
Phase choosePhase(const QProcessEnvironment& environment, QStringList* notes = nullptr);

// What a phase that writes into the catalogue says when the environment gives it no data
// folder ("the screenshot tour does not run"); empty when the phase asked for may run.
QString startRefusal(const QProcessEnvironment& environment);
// Asked before the program opens or writes anything: with a refusal for the process's
// environment, writes "cadenzo: <refusal> without a data folder given by CADENZO_DATA_DIR;
// nothing was written." to standard error and returns the exit status 1; none otherwise.
std::optional<int> refuseStart();

// Reads the environment and starts the phase it asks for on the main thread, once the
// event loop runs; returns at once. Called once, when the main window has been painted
// with the catalogue's records in.
void startIfRequested(AppShell& app, MainWindow& window);

// Whether the catalogue open now lies in a data folder given for the run (it may be a
// temporary one when the given folder could not be opened). When not, says so as
// refuseStart() does and asks the application to exit with status 1.
bool writesIntoGivenFolder(AppShell& app, PhaseKind phase);

// Places the main window, the first visible QMainWindow, for the screenshot set: its frame
// at (40, 40), 1600 by 960, also on a screen that holds less (the pictures are taken of the
// window, not of the screen). Returns it; none when there is none.
QWidget* placeMainWindow();

// Saves a phase's output whole (SafeSave) and asks the application to quit; when the file
// cannot be saved, writes "cadenzo: <why>" to standard error and quits with status 1.
void saveOutput(const QString& path, const QByteArray& bytes);

// The phases, each ending with a request to quit. Main thread; each turns the event loop
// through its waits.
void setupPhase(AppShell& app, qint64 songs);
void idlePhase(AppShell& app, const QString& path);
void reportPhase(AppShell& app, const QString& path);
// The screenshot set into `folder`; an empty catalogue first gets the sample catalogue and
// a tagged master, so that every screen has something to show.
void shotsPhase(AppShell& app, const QString& folder);

}  // namespace PerfHarness
