// A user's session with the program's window on a catalogue, in a process of its own, for the
// test that runs it as an ordinary user over every state the catalogue's file can be in (a
// test process that runs as root starts it as another user: root writes through every
// permission).
//
//   catalogue_session_helper <data folder>
// starts the window on the catalogue in the data folder (three backups kept) and prints one
// line of JSON once its records are in; then for each line it reads, does as a user does and
// prints the same:
//   again          "Try Again" on the bar
//   backup         File ▸ Back Up Now
//   song           File ▸ New Song
//   restore <path> "Restore from Backup…" on the bar, or File ▸ Restore from Backup… where the
//                  bar offers none, the backup at <path> chosen and the restore confirmed
//   dismiss        "Dismiss" on the bar
// Each line holds: "fallback" (the temporary catalogue is open), "folder", "songs", "bar" (the
// bar's text; empty when it is hidden), "buttons" (the bar's buttons shown), "toast" and
// "error" and "provisional" (the notice shown, and whether it is an error, or says what
// lasts only for now), "said" (the alerts asked, in order,
// each its question and the text below it; and what the file panels said), "backedUp" (the
// status bar's item of the last backup; empty when it shows none), "counted" (the backups of
// the open catalogue, as the settings' backup pane counts them).
//
//   catalogue_session_helper --hold-lock <database>
// is another program holding the catalogue's write lock: it prints "held" (or "not held") and
// holds it until its input ends. A process of its own: a test process that read the file
// while holding the lock would let go of it (a lock of the system's belongs to the process,
// and goes with any of its descriptors of the file that is closed).
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/app_shell.h"
#include "app/core/app_state.h"
#include "app/core/job_runner.h"
#include "app/core/toast_board.h"
#include "app/fallback_bar.h"
#include "app/main_window.h"
#include "app/status_bar.h"
#include "menu_pick.h"
#include "platform/parallel.h"
#include "platform/settings_file.h"
#include "store/catalog_backups.h"
#include "store/catalog_store.h"
#include "store/prefs.h"
#include "support/scripted_services.h"
#include "support/write_lock.h"
#include "ui/kit/buttons.h"

namespace {

// A wait that runs out ends the session at once, saying what it waited for: the test then
// reads why instead of a state the session never reached.
void require(bool reached, const char* what) {
    if (reached) return;
    std::fprintf(stderr, "the session gave up waiting for %s\n", what);
    std::fflush(stderr);
    std::_Exit(3);
}

// Answers every panel with the backup to restore and every alert with its first button,
// keeping what they said.
class UserServices : public ScriptedServices {
public:
    bool confirm(const Alert& alert) override {
        said << alert.message + QLatin1Char(' ') + alert.informative;
        return true;
    }
    std::optional<QString> openFile(const OpenSpec& spec) override {
        said << spec.message;
        return chosen;
    }

    QString chosen;
    QStringList said;
};

class Session {
public:
    Session(const QString& folder, std::unique_ptr<UserServices> services)
        : services_(*services), app_(options(folder, std::move(services))), window_(app_) {
        window_.resize(MainWindow::minimumWidth, 800);
        window_.show();
        require(QTest::qWaitForWindowExposed(&window_), "the window to show");
        // Its records in, and its file judged: a damaged file falls back only then.
        require(QTest::qWaitFor([this] { return !app_.store().isLoading() && !app_.store().judging(); }, 60'000),
                "the catalogue to load and be checked (60 s)");
    }

    void run(const std::string& command) {
        if (command == "again") {
            click(QStringLiteral("Try Again"));
        } else if (command == "backup") {
            pick(QStringLiteral("Back Up Now"));
        } else if (command == "song") {
            pick(QStringLiteral("New Song"));
        } else if (command.rfind("restore ", 0) == 0) {
            services_.chosen = QString::fromStdString(command.substr(8));
            if (!click(QStringLiteral("Restore from Backup…"))) pick(QStringLiteral("Restore from Backup…"));
        } else if (command == "dismiss") {
            click(QStringLiteral("Dismiss"));
        }
        // Jobs end on the event loop, and so does the check of a catalogue opened again: the wait lets it run.
        require(QTest::qWaitFor([this] { return !app_.jobs().busy() && !app_.store().judging(); }, 60'000),
                "the jobs to end (60 s)");
    }

    QByteArray state() {
        const CatalogStore& store = app_.store();
        QJsonObject line;
        line[QStringLiteral("fallback")] = store.fallback().has_value();
        line[QStringLiteral("folder")] = store.folder();
        line[QStringLiteral("songs")] = qint64(store.songs().size());
        FallbackBar* bar = window_.fallbackBar();
        line[QStringLiteral("bar")] = bar->isVisible() ? bar->message().remove(QChar(0x200B)) : QString();
        QJsonArray buttons;
        if (bar->isVisible())
            for (const NeonButton* button : bar->findChildren<NeonButton*>())
                if (button->isVisibleTo(bar)) buttons.append(button->text());
        line[QStringLiteral("buttons")] = buttons;
        const std::optional<Toast>& toast = app_.toasts().toast();
        line[QStringLiteral("toast")] = toast ? toast->message : QString();
        line[QStringLiteral("error")] = toast && toast->isError;
        line[QStringLiteral("provisional")] = toast && toast->provisional;
        line[QStringLiteral("said")] = QJsonArray::fromStringList(services_.said);
        QString backedUp;
        for (const StatusBar::Item& item : window_.findChild<StatusBar*>()->trailingItems())
            if (item.text.startsWith(QStringLiteral("Backed up"))) backedUp = item.text;
        line[QStringLiteral("backedUp")] = backedUp;
        line[QStringLiteral("counted")] = qint64(store.backups().summary().count);
        services_.said.clear();
        return QJsonDocument(line).toJson(QJsonDocument::Compact);
    }

private:
    static AppShell::Options options(const QString& folder, std::unique_ptr<UserServices> services) {
        AppShell::Options made;
        made.services = std::move(services);
        made.dataFolder = folder;
        return made;
    }

    // Clicks the bar's button of that text, when the bar shows it.
    bool click(const QString& text) {
        FallbackBar* bar = window_.fallbackBar();
        for (NeonButton* button : bar->findChildren<NeonButton*>())
            if (bar->isVisible() && button->isVisibleTo(bar) && button->text() == text) {
                QTest::mouseClick(button, Qt::LeftButton);
                return true;
            }
        return false;
    }

    void pick(const QString& item) {
        const QString failed = MenuPick::pick(window_, {QStringLiteral("File"), item});
        if (!failed.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(failed));
    }

    UserServices& services_;
    AppShell app_;
    MainWindow window_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--hold-lock") {
        const testsupport::WriteLock lock(QFile::decodeName(argv[2]));
        std::puts(lock.held() ? "held" : "not held");
        std::fflush(stdout);
        for (std::string line; std::getline(std::cin, line);) {
        }
        return 0;
    }
    QApplication application(argc, argv);
    const Parallel::DrainAtEnd drained;
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QCoreApplication::setApplicationName(QStringLiteral("Cadenzo"));
    SettingsFile::useByDefault();
    if (argc != 2) return 2;
    Prefs::setBackupsToKeep(3);
    Session session(QFile::decodeName(argv[1]), std::make_unique<UserServices>());
    const auto say = [&session] {
        std::puts(session.state().constData());
        std::fflush(stdout);
    };
    say();
    for (std::string command; std::getline(std::cin, command);) {
        session.run(command);
        say();
    }
    return 0;
}
