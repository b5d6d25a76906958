// Development program: the Copyright Prep screen in the main window, on the sample
// catalogue and on an empty one, at zoom 1 and 2, in two themes; each page from the top
// to the bottom, one picture per screenful, with the first application card opened.
// `make screenshots` runs it.
//
//     registration-gallery [output folder]    (default: screenshots)
#include <QApplication>
#include <QEventLoop>
#include <QScrollBar>
#include <QTimer>

#include "app/app_shell.h"
#include "app/core/app_state.h"
#include "app/core/job_runner.h"
#include "app/core/toast_board.h"
#include "app/detail_area.h"
#include "app/main_window.h"
#include "platform/parallel.h"
#include "store/catalog_backups.h"
#include "store/catalog_store.h"
#include "support/gallery.h"
#include "support/gallery_app.h"
#include "ui/kit/ui_state.h"
#include "ui/registration/prep_session.h"
#include "ui/registration/registration_screen.h"

namespace {

void settle(AppShell& app, int ms = 150) {
    app.jobs().waitForAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    app.jobs().waitForAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// The page from top to bottom, a screenful at a time (at most `most` pictures).
void savePages(Gallery& gallery, AppShell& app, MainWindow& window, const QString& name, int most) {
    app.state().setSection(AppSection::library);
    settle(app, 50);
    app.state().setSection(AppSection::registration);
    settle(app);
    auto* screen = qobject_cast<RegistrationScreen*>(window.detail()->screen());
    if (!screen) return;
    // The first application shows its works.
    if (!screen->session().plan().batches.empty()) {
        screen->session().toggleExpanded(screen->session().plan().batches.front().id());
        settle(app);
    }
    QScrollBar* bar = screen->verticalScrollBar();
    for (int page = 0; page < most; ++page) {
        bar->setValue(page * bar->pageStep());
        settle(app, 60);
        gallery.save(window, name + QStringLiteral("-%1").arg(page + 1));
        if (bar->value() >= bar->maximum()) break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    Gallery gallery(argc, argv, QStringLiteral("registration"));
    QApplication application(argc, argv);
    // Declared after the application object, so work left on the pool ends before it goes.
    const Parallel::DrainAtEnd drained;

    GalleryApp galleryApp(gallery);
    AppShell& app = *galleryApp;
    RegistrationUI::install(app);

    for (const bool empty : {false, true}) {
        if (empty) app.store().backups().eraseEverything();
        app.toasts().clear();
        for (const char* theme : {"neon", "aurora"}) {
            app.ui().setThemeID(QString::fromLatin1(theme));
            for (const double zoom : {1.0, 2.0}) {
                app.ui().setZoom(zoom);
                MainWindow window(app);
                window.resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
                window.show();
                const QString name = QStringLiteral("%1-%2-zoom%3")
                                         .arg(empty ? QStringLiteral("empty") : QStringLiteral("sample"))
                                         .arg(QLatin1String(theme))
                                         .arg(int(zoom));
                savePages(gallery, app, window, name, empty ? 3 : 12);
            }
        }
    }
    app.ui().setZoom(1.0);
    app.ui().setThemeID(QStringLiteral("neon"));
    gallery.report("registration");
    return 0;
}
