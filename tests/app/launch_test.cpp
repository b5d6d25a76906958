// The whole program, started and quit in this process: each run makes and destroys its
// own QApplication, so this executable has a main of its own that makes none.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeySequence>

#include "app/app_shell.h"
#include "app/launcher.h"
#include "app/main_window.h"
#include "song_bundles.h"
#include "store/catalog_store.h"
#include "support/temp_env.h"
#include "ui/filetags/file_tags_tab.h"
#include "ui/inspector/inspector_ui.h"
#include "ui/inspector/records/inspector_tabs.h"
#include "ui/library/library_screen.h"

namespace {

void storeLargeCatalogue(const QString& folder, int songs) {
    CatalogStore(folder, QStringLiteral("Cadenzo.sqlite")).bundles().insert(songsWithWriters(songs));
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
    const QString folder = testsupport::makeTempDir(QStringLiteral("catalog"));
    storeLargeCatalogue(folder, 20'000);
    qputenv("CADENZO_DATA_DIR", folder.toUtf8());
    for (int run = 0; run < 6; ++run) {
        Launcher::Hooks hooks;
        hooks.registerInterface = [](AppShell& app) {
            LibraryUI::install(app);
            InspectorUI::install(app);
            RecordTabsUI::install(app);
            FileTagsUI::install(app);
        };
        int songsShown = -1;
        hooks.launched = [&](AppShell& app, MainWindow& window) {
            songsShown = int(app.store().songs().size());
            // The window starts the pass over the whole catalogue's health once painted;
            // start it now, so that the quit certainly finds it under way.
            app.store().health().warm();
            QAction* quit = quitAction(window);
            ASSERT_NE(quit, nullptr);
            quit->trigger();
        };
        char name[] = "cadenzo";
        char* argv[] = {name, nullptr};
        EXPECT_EQ(Launcher::run(1, argv, hooks), 0);
        EXPECT_GE(songsShown, 20'000) << "run " << run;
    }
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::isolateEnvironment();
    qputenv("QT_QPA_PLATFORM",
            ("offscreen:configfile=" + testsupport::sourceDir() + "/tests/screen-1920x1080.json").toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    return RUN_ALL_TESTS();
}
