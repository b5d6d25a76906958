#pragma once

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class AppShell;
class MainWindow;
class Services;

// The program's entry: the self-test when asked for, otherwise the desktop application
// with its main window on the user's catalogue.
namespace Launcher {

struct Hooks {
    // Runs the built-in self-test and returns the exit status; none: not in this build.
    std::function<int(int argc, char** argv)> selfTest;
    // Asked before anything is opened or written (the data folder, the catalogue, the
    // settings): an exit status ends the program at once, none lets it start.
    std::function<std::optional<int>()> refuseStart;
    // Registers the screens, inspector tabs and sheets of the interface folders.
    std::function<void(AppShell& app)> registerInterface;
    // Runs once the main window has been painted with the catalogue's records in (after
    // the launch backup started).
    std::function<void(AppShell& app, MainWindow& window)> launched;
    // The services the program runs on; none: the Qt ones (tests script them).
    std::function<std::unique_ptr<Services>()> services;
};

// Whether an argument (the program's own path aside) is exactly "--selftest".
bool wantsSelfTest(const QStringList& arguments);

// Runs the program and returns its exit status.
int run(int argc, char** argv, const Hooks& hooks);

}  // namespace Launcher
