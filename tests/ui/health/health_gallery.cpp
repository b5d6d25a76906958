// Development program: the main window on the sample catalogue with the Catalog Health
// screen (by problem with a card open, by song) and the Catalog Tools screen, at zoom 1 and
// 2 in two themes, plus both screens on the empty catalogue. `make screenshots` runs it.
//
//     health-gallery [output folder]    (default: screenshots)
#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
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
#include "ui/health/health_screen.h"
#include "ui/health/problem_card_model.h"
#include "ui/kit/ui_state.h"

namespace {

void settle(int ms = 150) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void waitForHealth(CatalogStore& store) {
    store.health().warm();
    for (QDeadlineTimer deadline(20000); !store.health().ready() && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

}  // namespace

int main(int argc, char** argv) {
    Gallery gallery(argc, argv, QStringLiteral("health"));
    QApplication application(argc, argv);
    // Declared after the application object, so work left on the pool ends before it goes.
    const Parallel::DrainAtEnd drained;
    GalleryApp app(gallery);
    HealthUI::install(*app);
    waitForHealth(app->store());

    const auto grab = [&](QWidget& window, const QString& name) {
        settle();
        gallery.save(window, name);
    };

    for (const char* theme : {"neon", "aurora"}) {
        app->ui().setThemeID(QString::fromLatin1(theme));
        for (double zoom : {1.0, 2.0}) {
            app->ui().setZoom(zoom);
            auto window = std::make_unique<MainWindow>(*app);
            window->resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
            window->show();
            const QString suffix = QStringLiteral("-%1-zoom%2").arg(QLatin1String(theme)).arg(int(zoom));
            app->state().setSection(AppSection::health);
            settle();
            if (auto* screen = window->findChild<HealthScreen*>()) {
                grab(*window, QStringLiteral("health-by-problem") + suffix);
                if (screen->problemModel()->rowCount() > 0) screen->toggleCard(screen->problemModel()->key(0));
                // Where the list is when the rows above scroll away (large zooms).
                const auto scrollToList = [&] {
                    settle();
                    QScrollBar* bar = screen->pageArea()->verticalScrollBar();
                    bar->setValue(bar->maximum());
                };
                scrollToList();
                grab(*window, QStringLiteral("health-card-open") + suffix);
                screen->setByProblem(false);
                scrollToList();
                grab(*window, QStringLiteral("health-by-song") + suffix);
                app->state().setHealthFocus(HealthIssue::Severity::warning);
                grab(*window, QStringLiteral("health-warnings") + suffix);
                app->state().setHealthFocus(std::nullopt);
            }
            app->state().setSection(AppSection::tools);
            grab(*window, QStringLiteral("tools") + suffix);
        }
    }
    app->ui().setZoom(1.0);
    app->ui().setThemeID(QStringLiteral("neon"));
    app->store().backups().eraseEverything();
    {
        MainWindow window(*app);
        window.resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
        window.show();
        app->state().setSection(AppSection::health);
        grab(window, QStringLiteral("health-empty"));
        app->state().setSection(AppSection::tools);
        grab(window, QStringLiteral("tools-empty"));
    }
    gallery.report("health");
    return 0;
}
