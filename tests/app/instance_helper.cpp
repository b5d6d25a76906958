// The program started and ended as a user does, in a process of its own, for the tests of one
// copy per catalogue between real processes.
//
//   instance_helper [--hold-end]
// runs the program as its start does (Launcher::run: the one copy per data folder, the
// catalogue, the window) on the data folder CADENZO_DATA_DIR names, and prints "opened" once
// its window shows the catalogue's records. Then, for each line of its input:
//   minimise   sends the window to the task bar, and prints "minimised"
//   freeze     prints "frozen" and keeps the main thread from its events until the next line,
//              then quits (Ctrl+Q) at once, as a copy stuck in a long step and then quit
//   quit       Ctrl+Q on the window
// It prints "came forward" when its minimised window comes back, and ends with the program's
// exit status. With --hold-end, background work holds the end, as a backup's check could: once
// the end asks it to stop, it prints "ending" and waits for the input to end.
#include <unistd.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTest>
#include <QWindowStateChangeEvent>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>

#include "app/app_shell.h"
#include "app/core/job_runner.h"
#include "app/launcher.h"
#include "app/main_window.h"
#include "platform/parallel.h"
#include "support/scripted_services.h"

namespace {

void say(const char* line) {
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    std::puts(line);
    std::fflush(stdout);
}

// The next line of the input, read a byte at a time so that nothing beyond it is taken from
// the pipe; empty once the input ends.
std::string nextLine() {
    std::string line;
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) == 1) {
        if (byte == '\n') return line.empty() ? std::string(" ") : line;
        line += byte;
    }
    return line;
}

// Makes the window the active one, as a click on it would, letting its events run meanwhile.
void activate(MainWindow& window) {
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) say("the window did not become active");
}

// Tells when the minimised window comes back.
class ComingForward : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange) {
            const auto* change = static_cast<QWindowStateChangeEvent*>(event);
            const bool minimised = static_cast<QWidget*>(watched)->windowState() & Qt::WindowMinimized;
            if ((change->oldState() & Qt::WindowMinimized) && !minimised) say("came forward");
        }
        return false;
    }
};

// Acts on a line of the input on the main thread; the commands that end the program end
// the reading too.
void act(MainWindow& window, const std::string& command, QSocketNotifier& input) {
    if (command == "minimise") {
        window.showMinimized();
        say("minimised");
    } else if (command == "freeze") {
        say("frozen");
        nextLine();
        // Still the active window: no event runs between the thaw and the quit.
        input.setEnabled(false);
        QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    } else if (command == "quit") {
        input.setEnabled(false);
        activate(window);
        QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool holdEnd = argc > 1 && std::string(argv[1]) == "--hold-end";
    ComingForward comingForward;
    Launcher::Hooks hooks;
    hooks.services = [] { return std::make_unique<ScriptedServices>(); };
    hooks.launched = [&](AppShell& app, MainWindow& window) {
        window.installEventFilter(&comingForward);
        auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &window);
        QObject::connect(input, &QSocketNotifier::activated, &window, [&window, input] {
            const std::string command = nextLine();
            if (command.empty()) {
                input->setEnabled(false);  // the input ended
                return;
            }
            act(window, command, *input);
        });
        if (holdEnd)
            app.jobs().run(
                JobRunner::Spec{QStringLiteral("Held end"), {}, nullptr},
                [](const JobContext& job) {
                    std::mutex mutex;
                    std::condition_variable_any asked;
                    std::unique_lock lock(mutex);
                    asked.wait(lock, job.stop, [] { return false; });
                    say("ending");
                    while (!nextLine().empty()) {
                    }
                },
                [] {});
        activate(window);
        say("opened");
    };
    const int status = Launcher::run(argc, argv, hooks);
    Parallel::end();
    return status;
}
