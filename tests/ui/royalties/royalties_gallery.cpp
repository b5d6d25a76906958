// Development program: the main window on the sample catalogue showing the royalties
// screen and the sync board, at zoom 1 and 2 in two themes, with its line editor, and on an empty
// catalogue. `make screenshots` runs it.
//
//     royalties-gallery [output folder]    (default: screenshots)
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "app/app_shell.h"
#include "app/core/app_state.h"
#include "app/main_window.h"
#include "platform/parallel.h"
#include "store/catalog_backups.h"
#include "store/catalog_store.h"
#include "support/gallery.h"
#include "support/gallery_app.h"
#include "ui/inspector/records/inspector_tabs.h"
#include "ui/kit/ui_state.h"
#include "ui/royalties/royalties_screen.h"
#include "ui/sync/sync_board_screen.h"
#include "ui/sync/sync_column.h"

namespace {

void settle(int ms = 150) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

}  // namespace

int main(int argc, char** argv) {
    Gallery gallery(argc, argv, QStringLiteral("screens"));
    QApplication application(argc, argv);
    // Declared after the application object, so work left on the pool ends before it goes.
    const Parallel::DrainAtEnd drained;

    GalleryApp app(gallery);
    RecordTabsUI::install(*app);
    RoyaltiesUI::install(*app);
    SyncBoardUI::install(*app);
    app->state().setSection(AppSection::royalties);

    const auto grab = [&](QWidget& widget, const QString& name) {
        settle();
        gallery.save(widget, name);
    };
    for (const QString& theme : {QStringLiteral("black"), QStringLiteral("graphite")}) {
        app->ui().setThemeID(theme);
        for (double zoom : {1.0, 2.0}) {
            app->ui().setZoom(zoom);
            MainWindow window(*app);
            window.resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
            window.show();
            const QString suffix = QStringLiteral("-%1-zoom%2").arg(theme).arg(int(zoom));
            app->state().setSection(AppSection::royalties);
            grab(window, QStringLiteral("royalties") + suffix);
            // The ledger at the foot of the screen, scrolled to.
            if (auto* screen = window.findChild<RoyaltiesScreen*>())
                if (auto* scroll = screen->findChild<QScrollArea*>()) {
                    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                    grab(window, QStringLiteral("royalties-ledger") + suffix);
                }
            if (zoom == 1.0 && theme == QLatin1String("black"))
                if (auto* screen = window.findChild<RoyaltiesScreen*>()) {
                    screen->addEntry();
                    if (QDialog* editor = screen->editor()) {
                        grab(*editor, QStringLiteral("royalty-editor") + suffix);
                        editor->close();
                    }
                }
            app->state().setSection(AppSection::sync);
            grab(window, QStringLiteral("sync") + suffix);
            if (auto* board = window.findChild<SyncBoardScreen*>()) {
                // A drag hovering over "Quoted", and the label a dragged card shows.
                board->hoverEntered(QStringLiteral("Quoted"));
                grab(window, QStringLiteral("sync-dragover") + suffix);
                board->hoverLeft(QStringLiteral("Quoted"));
                QLabel label;
                label.setAttribute(Qt::WA_TranslucentBackground);
                label.setPixmap(SyncCardList::dragImage(QStringLiteral("Midnight Run — Trailer"), app->ui().theme(),
                                                        label.devicePixelRatioF()));
                label.adjustSize();
                label.show();
                grab(label, QStringLiteral("sync-drag-image") + suffix);
            }
        }
    }
    app->ui().setZoom(1.0);
    app->ui().setThemeID(QStringLiteral("black"));
    app->store().backups().eraseEverything();
    {
        MainWindow window(*app);
        window.resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
        window.show();
        // The section the loop above left is the sync board: each picture names its own.
        app->state().setSection(AppSection::royalties);
        settle();
        const auto* royalties = window.findChild<RoyaltiesScreen*>();
        Gallery::require(royalties && royalties->isVisible() && royalties->showsEmptyState(),
                         QStringLiteral("royalties-empty shows the Royalties screen's empty state"));
        grab(window, QStringLiteral("royalties-empty"));
        app->state().setSection(AppSection::sync);
        settle();
        const auto* board = window.findChild<SyncBoardScreen*>();
        Gallery::require(board && board->isVisible() && board->showsEmptyState(),
                         QStringLiteral("sync-empty shows the sync board's empty state"));
        grab(window, QStringLiteral("sync-empty"));
    }
    gallery.report("screens");
    return 0;
}
