// Development program: the releases and rights screens in the main window on the sample
// catalogue and on an empty one, at zoom 1 and 2, in two themes, plus the song picker
// sheet. `make screenshots` runs it.
//
//     screens-gallery [output folder]    (default: screenshots)
#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "app/app_shell.h"
#include "app/core/app_state.h"
#include "app/detail_area.h"
#include "app/main_window.h"
#include "platform/parallel.h"
#include "store/catalog_backups.h"
#include "store/catalog_store.h"
#include "support/gallery.h"
#include "support/gallery_app.h"
#include "ui/kit/thumbnail_cache.h"
#include "ui/kit/ui_state.h"
#include "ui/releases/releases_editor.h"
#include "ui/releases/releases_picker.h"
#include "ui/releases/releases_screen.h"
#include "ui/rights/rights_screen.h"

namespace {

// Layout requests are sent before and after a timed event loop, and in between it waits for the
// thumbnail cache to go idle; the second flush lays out whatever the loop or the arriving
// thumbnails posted.
void settle(int ms = 150) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    ThumbnailCache::shared().waitForIdle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

}  // namespace

int main(int argc, char** argv) {
    // The gallery takes the program's arguments before the QApplication does.
    Gallery gallery(argc, argv, QStringLiteral("screens"));
    QApplication application(argc, argv);
    // Declared after the application object, so work left on the pool ends before it goes.
    const Parallel::DrainAtEnd drained;

    GalleryApp app(gallery);
    // Both screens' UIs are installed once, before any window is built.
    ReleasesUI::install(*app);
    RightsUI::install(*app);
    // Each grab settles first so the saved image shows finished layout and loaded thumbnails.
    const auto grab = [&](QWidget& window, const QString& name) {
        settle();
        gallery.save(window, name);
    };

    for (const QString& catalogue : {QStringLiteral("sample"), QStringLiteral("empty")}) {
        // eraseEverything empties the store for every later pass, so the sample catalogue must be
        // captured first.
        if (catalogue == u"empty") app->store().backups().eraseEverything();
        for (const QString& theme : {QStringLiteral("neon"), QStringLiteral("solar")}) {
            app->ui().setThemeID(theme);
            for (double zoom : {1.0, 2.0}) {
                app->ui().setZoom(zoom);
                // No release is chosen when each window opens, so every shot starts from the same
                // state.
                app->state().setSelectedReleaseID(std::nullopt);
                // A new window is built for each theme and zoom and destroyed when the round ends.
                auto window = std::make_unique<MainWindow>(*app);
                window->resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
                window->show();
                // For example "-sample-neon-zoom2".
                const QString suffix = u'-' + catalogue + u'-' + theme + QStringLiteral("-zoom%1").arg(int(zoom));
                app->state().setSection(AppSection::releases);
                grab(*window, QStringLiteral("releases") + suffix);
                app->state().setSection(AppSection::rights);
                grab(*window, QStringLiteral("rights-songs") + suffix);
                // qobject_cast gives null when the detail area is not showing a RightsScreen, and
                // the writers shot is skipped.
                if (auto* rights = qobject_cast<RightsScreen*>(window->detail()->screen())) {
                    rights->setMode(1);
                    grab(*window, QStringLiteral("rights-writers") + suffix);
                }
                // The picker is captured only for the sample catalogue in one theme, at both
                // zooms.
                if (catalogue == u"sample" && theme == u"neon") {
                    app->state().setSection(AppSection::releases);
                    settle();
                    auto* releases = qobject_cast<ReleasesScreen*>(window->detail()->screen());
                    if (releases && releases->editor()) {
                        releases->editor()->openPicker();
                        SongPickerSheet* sheet = releases->editor()->picker();
                        const QModelIndex first = sheet->model()->index(0);
                        // The first candidate, if there is one, is ticked by the id stored under
                        // Qt::UserRole, so the button shows a count.
                        if (first.isValid()) sheet->model()->toggle(first.data(Qt::UserRole).toString());
                        grab(*sheet, QStringLiteral("song-picker") + suffix);
                        sheet->close();
                    }
                }
            }
        }
    }
    // The zoom goes back to 1 before the report is written.
    app->ui().setZoom(1.0);
    gallery.report("screens");
    return 0;
}
