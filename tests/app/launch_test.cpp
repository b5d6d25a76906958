// The whole program, started and quit in this process: each run makes and destroys its
// own QApplication, so this executable has a main of its own that makes none.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>

#include "app/app_shell.h"
#include "app/catalog_opening.h"
#include "app/core/app_state.h"
#include "app/core/job_runner.h"
#include "app/core/toast_board.h"
#include "app/fallback_bar.h"
#include "app/launcher.h"
#include "app/main_window.h"
#include "platform/data_folder.h"
#include "platform/parallel.h"
#include "song_bundles.h"
#include "store/catalog_backups.h"
#include "store/catalog_store.h"
#include "support/broken_catalogue.h"
#include "support/read_only.h"
#include "support/scripted_services.h"
#include "support/temp_env.h"
#include "support/write_lock.h"
#include "ui/filetags/file_tags_tab.h"
#include "ui/inspector/inspector_ui.h"
#include "ui/inspector/records/inspector_tabs.h"
#include "ui/kit/buttons.h"
#include "ui/library/library_heading.h"
#include "ui/library/library_screen.h"

namespace {

// A catalogue of `songs` songs with their writers, as the program's data folder from now on.
QString useLargeCatalogue(int songs) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("catalog"));
    CatalogStore(folder, QStringLiteral("Cadenzo.sqlite")).bundles().insert(songsWithWriters(songs));
    qputenv("CADENZO_DATA_DIR", folder.toUtf8());
    return folder;
}

void installScreens(AppShell& app) {
    LibraryUI::install(app);
    InspectorUI::install(app);
    RecordTabsUI::install(app);
    FileTagsUI::install(app);
}

int launch(const Launcher::Hooks& hooks) {
    char name[] = "cadenzo";
    char* argv[] = {name, nullptr};
    return Launcher::run(1, argv, hooks);
}

QAction* quitAction(MainWindow& window) {
    for (QAction* action : window.findChildren<QAction*>())
        if (action->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+Q")))) return action;
    return nullptr;
}

// Quitting the moment the window first shows meets the background work the opening
// started (the whole-catalogue health pass among it) still running: it must be stopped
// and waited for before the window, the catalogue and the application go. Run under
// AddressSanitizer, a pass that outlived them shows as a use after free.
TEST(Launch, QuitRightAfterOpeningALargeCatalogueEndsCleanly) {
    useLargeCatalogue(20'000);
    for (int run = 0; run < 6; ++run) {
        Launcher::Hooks hooks;
        hooks.registerInterface = installScreens;
        int songsShown = -1;
        hooks.launched = [&](AppShell& app, MainWindow& window) {
            // The window may show before the records are in; this runs only once they are.
            EXPECT_FALSE(app.store().isLoading());
            songsShown = int(app.store().songs().size());
            // The window starts the pass over the whole catalogue's health once painted;
            // start it now, so that the quit certainly finds it under way.
            app.store().health().warm();
            QAction* quit = quitAction(window);
            ASSERT_NE(quit, nullptr);
            quit->trigger();
        };
        EXPECT_EQ(launch(hooks), 0);
        EXPECT_GE(songsShown, 20'000) << "run " << run;
    }
}

// The window is built and shown while the records are read: a quit at the event loop's
// first turn meets the read still under way (or its arrival queued), and ends cleanly.
TEST(Launch, QuitWhileTheRecordsAreStillReadEndsCleanly) {
    useLargeCatalogue(20'000);
    for (int run = 0; run < 6; ++run) {
        Launcher::Hooks hooks;
        hooks.registerInterface = [](AppShell& app) {
            installScreens(app);
            QTimer::singleShot(0, &app, [] { QCoreApplication::quit(); });
        };
        EXPECT_EQ(launch(hooks), 0) << "run " << run;
    }
}

// Services that keep what the alerts said, for after the program (and they) have gone.
class RecordingServices : public ScriptedServices {
public:
    explicit RecordingServices(QStringList& said) : said_(said) {}
    bool confirm(const Alert& alert) override {
        said_ << alert.message << alert.informative;
        return ScriptedServices::confirm(alert);
    }

private:
    QStringList& said_;
};

// The keys a user presses on the main window, once it is the active window.
void pressOn(MainWindow& window, int key, Qt::KeyboardModifiers modifiers) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key(key), modifiers);
}

// Ctrl+Q while the automatic backup of the user's catalogue is under way ends the backup with
// the program: no backup and no part of one is left, and the backup is due at the next start.
TEST(Launch, QuitDuringTheAutomaticBackupLeavesNothingAndTheBackupStaysDue) {
    // The user's own catalogue: a folder named by CADENZO_DATA_DIR gets no automatic backup.
    qunsetenv("CADENZO_DATA_DIR");
    const QString folder = DataFolder::defaultFolder();
    CatalogStore(folder, QStringLiteral("Cadenzo.sqlite")).bundles().insert(songsWithWriters(300));
    bool backingUp = false;
    Launcher::Hooks hooks;
    hooks.registerInterface = [](AppShell& app) {
        installScreens(app);
        // The backup's work waits for the end, as a long copy or check would still run then.
        app.jobs().setBeforeWork([](const QString& title, std::stop_token stop) {
            if (title != QStringLiteral("Automatic backup")) return;
            std::mutex mutex;
            std::condition_variable_any ended;
            std::unique_lock lock(mutex);
            ended.wait(lock, stop, [] { return false; });
        });
    };
    hooks.launched = [&](AppShell& app, MainWindow& window) {
        for (const JobRunner::Info& job : app.jobs().jobs())
            if (job.title == QStringLiteral("Automatic backup")) backingUp = true;
        pressOn(window, Qt::Key_Q, Qt::ControlModifier);
    };
    EXPECT_EQ(launch(hooks), 0);
    ASSERT_TRUE(backingUp);
    const auto everything = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot;
    const QStringList left = QDir(CatalogBackups::backupsFolderOf(folder)).entryList(everything);
    EXPECT_TRUE(left.isEmpty()) << left.join(QStringLiteral(", ")).toStdString();
    CatalogStore again(folder, QStringLiteral("Cadenzo.sqlite"));
    EXPECT_TRUE(again.backups().autoBackupDue());
}

// Records that turn out unreadable after the window showed make the catalogue one that
// could not be opened: the window goes on with the temporary catalogue, the bar says why
// and shows the way to the catalogue's backups, and no alert ends the program. From the
// bar, a backup brings the user's catalogue back in place of the temporary one.
TEST(Launch, RecordsThatCannotBeReadShowTheBarWithTheWayToTheBackups) {
    const QString folder = useLargeCatalogue(2'000);
    QString backup;
    {
        CatalogStore store(folder, QStringLiteral("Cadenzo.sqlite"));
        backup = *store.backups().backupNow();
    }
    ASSERT_TRUE(testsupport::breakTable(folder + "/Cadenzo.sqlite", "songs"));
    const QString restoreQuestion = QStringLiteral("Restore “") + QFileInfo(backup).fileName() + QStringLiteral("”?");
    QStringList said;
    std::optional<QString> error;
    struct Seen {
        QString bar;
        QString heading;
        bool restoreShown = false;
        QString panelFolder;
        bool fallbackAfterRestore = true;
        int songsAfterRestore = -1;
    } seen;
    Launcher::Hooks hooks;
    hooks.registerInterface = [&](AppShell& app) {
        installScreens(app);
        QObject::connect(&app.toasts(), &ToastBoard::changed, &app, [&] {
            const std::optional<Toast>& toast = app.toasts().toast();
            if (toast && toast->isError && !error) error = toast->message;
        });
        // A window left with records it cannot read would never open: it ends here.
        QObject::connect(
            &app.store(), &CatalogStore::loadFailed, &app,
            [&app] {
                if (app.store().recordsUnreadable()) QCoreApplication::quit();
            },
            Qt::QueuedConnection);
    };
    hooks.services = [&]() -> std::unique_ptr<Services> {
        auto services = std::make_unique<RecordingServices>(said);
        services->expectOpen(QStringLiteral("Choose a Cadenzo backup to restore."), backup);
        services->expectConfirm(restoreQuestion, true);
        return services;
    };
    hooks.launched = [&](AppShell& app, MainWindow& window) {
        FallbackBar* bar = window.fallbackBar();
        if (bar->isVisible()) seen.bar = bar->message().remove(QChar(0x200B));
        if (const auto* library = window.findChild<LibraryScreen*>()) seen.heading = library->heading()->subtitle();
        NeonButton* restore = nullptr;
        for (NeonButton* button : bar->findChildren<NeonButton*>())
            if (button->text() == QStringLiteral("Restore from Backup…")) restore = button;
        seen.restoreShown = restore && restore->isVisible();
        if (seen.restoreShown) {
            QTest::mouseClick(restore, Qt::LeftButton);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !app.store().fallback() && !app.state().isBusy(); }, 60'000));
            const auto& services = static_cast<const ScriptedServices&>(app.services());
            if (!services.opens.isEmpty()) seen.panelFolder = services.opens.first().startFolder;
            seen.fallbackAfterRestore = app.store().fallback().has_value() || bar->isVisible();
            seen.songsAfterRestore = int(app.store().songs().size());
        }
        pressOn(window, Qt::Key_Q, Qt::ControlModifier);
    };
    EXPECT_EQ(launch(hooks), 0);
    EXPECT_EQ(error, QStringLiteral("Couldn't open your catalog (The catalog's database file is damaged). Using a "
                                    "temporary catalog."));
    EXPECT_EQ(seen.bar, QStringLiteral("Cadenzo is using a temporary catalog, and nothing you change now is kept. "
                                       "Your catalog “") +
                            folder +
                            QStringLiteral("/Cadenzo.sqlite” couldn't be opened: the catalog's database "
                                           "file is damaged. It is left as it is: you can restore it from "
                                           "one of its backups."));
    EXPECT_EQ(seen.heading.toStdString(), "0 songs in your catalog");  // no longer "Opening your catalog…"
    ASSERT_TRUE(seen.restoreShown);
    EXPECT_EQ(seen.panelFolder, folder + QStringLiteral("/Backups"));
    EXPECT_FALSE(seen.fallbackAfterRestore);
    EXPECT_EQ(seen.songsAfterRestore, 2'000);
    ASSERT_FALSE(said.isEmpty());
    EXPECT_EQ(said.first(), restoreQuestion) << said.join(QStringLiteral(" / ")).toStdString();
}

// A start on a catalogue that cannot be opened uses a temporary catalogue, whose bar says
// nothing changed in it is kept: the next such start shows none of what was typed into the
// last one.
TEST(Launch, EveryStartOnTheTemporaryCatalogStartsItEmpty) {
    const QString folder = useLargeCatalogue(3);
    testsupport::ReadOnlyPath readOnly(folder);
    if (!readOnly.ready()) GTEST_SKIP() << readOnly.skipReason().toStdString();
    struct Start {
        bool fallback = false;
        int songsAtStart = -1;
        int songsAfterCtrlN = -1;
        QString bar;
    };
    const auto start = [](bool typeASong) {
        Start seen;
        Launcher::Hooks hooks;
        hooks.registerInterface = installScreens;
        hooks.services = [typeASong]() -> std::unique_ptr<Services> {
            auto services = std::make_unique<ScriptedServices>();
            if (typeASong) services->expectConfirm(QStringLiteral("Close the temporary catalog?"), true);
            return services;
        };
        hooks.launched = [&seen, typeASong](AppShell& app, MainWindow& window) {
            seen.fallback = app.store().fallback().has_value();
            seen.songsAtStart = int(app.store().songs().size());
            seen.bar = window.fallbackBar()->isVisible() ? window.fallbackBar()->message() : QString();
            if (typeASong) {
                pressOn(window, Qt::Key_N, Qt::ControlModifier);
                seen.songsAfterCtrlN = int(app.store().songs().size());
            }
            pressOn(window, Qt::Key_Q, Qt::ControlModifier);
        };
        EXPECT_EQ(launch(hooks), 0);
        return seen;
    };
    const Start first = start(true);
    ASSERT_TRUE(first.fallback);
    EXPECT_EQ(first.songsAtStart, 0);
    EXPECT_EQ(first.songsAfterCtrlN, 1);
    EXPECT_TRUE(first.bar.contains(QStringLiteral("nothing you change now is kept"))) << first.bar.toStdString();

    const Start second = start(false);
    ASSERT_TRUE(second.fallback);
    EXPECT_EQ(second.songsAtStart, 0) << "the song typed into the last temporary catalog came back";
    EXPECT_TRUE(second.bar.contains(QStringLiteral("nothing you change now is kept"))) << second.bar.toStdString();
}

// Watches the windows the start shows: the waiting window's text while it shows, and
// whether the main window had shown by then.
class StartWindows : public QObject {
public:
    QStringList waitingTexts;
    bool waitingShownBeforeTheMainWindow = false;
    bool mainWindowShown = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow()) return false;
        if (qobject_cast<MainWindow*>(widget)) mainWindowShown = true;
        if (widget->objectName() == QLatin1String(CatalogOpening::windowName)) {
            waitingShownBeforeTheMainWindow = !mainWindowShown;
            for (const QLabel* label : widget->findChildren<QLabel*>()) waitingTexts << label->text();
        }
        return false;
    }
};

// A catalogue another program holds at start is waited for a few seconds before the
// temporary one is used; meanwhile a window says what the start waits for, instead of no
// window at all, and it goes when the main window comes.
TEST(Launch, ACatalogLockedAtStartShowsAWindowThatSaysItWaits) {
    const QString folder = useLargeCatalogue(3);
    testsupport::WriteLock lock(folder + QStringLiteral("/Cadenzo.sqlite"));
    ASSERT_TRUE(lock.held());
    StartWindows windows;
    std::optional<QString> reason;
    bool waitingGone = false;
    Launcher::Hooks hooks;
    hooks.registerInterface = installScreens;
    hooks.services = [&windows]() -> std::unique_ptr<Services> {
        qApp->installEventFilter(&windows);  // the application exists, the opening has not begun
        return std::make_unique<ScriptedServices>();
    };
    hooks.launched = [&](AppShell& app, MainWindow& window) {
        if (app.store().fallback()) reason = app.store().fallback()->reason;
        waitingGone = true;
        for (QWidget* shown : QApplication::topLevelWidgets())
            if (shown->objectName() == QLatin1String(CatalogOpening::windowName) && shown->isVisible())
                waitingGone = false;
        pressOn(window, Qt::Key_Q, Qt::ControlModifier);
    };
    EXPECT_EQ(launch(hooks), 0);
    EXPECT_EQ(windows.waitingTexts, QStringList{CatalogOpening::waitingText()});
    EXPECT_EQ(CatalogOpening::waitingText(), QStringLiteral("Waiting for another program to let go of the catalog…"));
    EXPECT_TRUE(windows.waitingShownBeforeTheMainWindow);
    EXPECT_TRUE(waitingGone);
    EXPECT_EQ(reason, QStringLiteral("Another program is using the catalog."));
}

}  // namespace

int main(int argc, char** argv) {
    // Work left on the pool ends before the statics go.
    const Parallel::DrainAtEnd drained;
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::isolateEnvironment();
    qputenv("QT_QPA_PLATFORM",
            ("offscreen:configfile=" + testsupport::sourceDir() + "/tests/screen-1920x1080.json").toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    return RUN_ALL_TESTS();
}
