// Development program: the main window on the sample catalogue with the library shown,
// one picture per inspector tab at zoom 1 and 2, plus the multi-selection panel, the
// four column tiers and the empty catalogue. `make screenshots` runs it.
//
//     library-gallery [output folder]    (default: screenshots)
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>

#include "app/app_shell.h"
#include "app/core/app_state.h"
#include "app/core/section_info.h"
#include "app/core/song_selection.h"
#include "app/main_window.h"
#include "platform/parallel.h"
#include "store/catalog_backups.h"
#include "store/catalog_store.h"
#include "support/gallery.h"
#include "support/gallery_app.h"
#include "ui/inspector/credit_editor.h"
#include "ui/inspector/credits_tab.h"
#include "ui/inspector/inspector_ui.h"
#include "ui/inspector/song_inspector.h"
#include "ui/kit/application_look.h"
#include "ui/kit/audio_output.h"
#include "ui/kit/themed.h"
#include "ui/kit/thumbnail_cache.h"
#include "ui/kit/ui_state.h"
#include "ui/library/library_screen.h"

namespace {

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
    Gallery gallery(argc, argv, QStringLiteral("library"));
    QApplication application(argc, argv);
    // Declared after the application object, so work left on the pool ends before it goes.
    const Parallel::DrainAtEnd drained;

    GalleryApp app(gallery);
    LibraryUI::install(*app);
    InspectorUI::install(*app);

    const auto grab = [&](QWidget& window, const QString& name) {
        settle();
        gallery.save(window, name);
    };

    // The song with the most credits shows the tabs best.
    QString songId = app->store().songs().front().id;
    qsizetype most = -1;
    for (const Song& song : app->store().songs())
        if (const qsizetype n = app->store().creditsFor(song.id).size(); n > most) {
            most = n;
            songId = song.id;
        }

    for (double zoom : {1.0, 2.0}) {
        app->ui().setZoom(zoom);
        auto window = std::make_unique<MainWindow>(*app);
        window->resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
        window->show();
        const QString suffix = QStringLiteral("-zoom%1").arg(int(zoom));
        // The library's own tabs; the others have galleries of their own.
        for (DetailTab tab : kAllDetailTabs) {
            if (!app->inspectorTabs().has(tab)) continue;
            app->state().reveal(songId, tab);
            grab(*window, Gallery::fileName(detailTabTitle(tab)) + suffix);
        }
        // The credit editor on the song's first writer.
        app->state().reveal(songId, DetailTab::credits);
        settle();
        if (SongInspector* inspector = window->findChild<SongInspector*>())
            if (auto* tab = qobject_cast<CreditsTab*>(inspector->currentTab()); tab && !tab->writerRows().isEmpty()) {
                CreditEditor* sheet = tab->edit(tab->writerRows().front()->credit());
                grab(*sheet, QStringLiteral("credit-editor") + suffix);
                sheet->close();
            }
        QSet<QString> several;
        for (const Song& song : app->store().songs()) {
            several.insert(song.id);
            if (several.size() == 3) break;
        }
        app->state().setSelectedSongIDs(several);
        grab(*window, QStringLiteral("multi-selection") + suffix);
        app->state().setSearch(QStringLiteral("no song is called this"));
        grab(*window, QStringLiteral("no-matches") + suffix);
        app->state().setSearch({});
        app->state().setSelectedSongIDs({songId});
        // The four column tiers, from the widest window down.
        for (int width : {2400, 1700, 1400, 1280}) {
            window->resize(width, MainWindow::defaultHeight);
            grab(*window, QStringLiteral("width%1").arg(width) + suffix);
        }
    }
    app->ui().setZoom(1.0);
    app->store().backups().eraseEverything();
    {
        MainWindow window(*app);
        window.resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
        window.show();
        grab(window, QStringLiteral("empty-catalog"));
    }
    gallery.report("library");
    return 0;
}
