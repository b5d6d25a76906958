// Development program: pictures of the application's windows for looking at the design.
// The main window on the sample catalogue in two themes at zoom 1 and 2 (with the inspector
// on a song with accented names, and a drop-down list open), the settings
// window with each pane, the about window and the help window. `make screenshots` runs it.
//
//     app-gallery [output folder]    (default: screenshots)
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>
#include <cstdio>

#include "app/about_dialog.h"
#include "app/app_shell.h"
#include "app/core/app_state.h"
#include "app/core/catalog_figures.h"
#include "app/core/song_selection.h"
#include "app/core/toast_board.h"
#include "app/help_window.h"
#include "app/main_window.h"
#include "app/settings_dialog.h"
#include "platform/parallel.h"
#include "program/program_interface.h"
#include "store/catalog_store.h"
#include "support/gallery.h"
#include "support/gallery_app.h"
#include "ui/kit/audio_output.h"
#include "ui/kit/themed.h"
#include "ui/kit/ui_state.h"

namespace {

void settle(int ms = 150) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
    Gallery gallery(argc, argv, QStringLiteral("app"));
    QApplication application(argc, argv);
    // Declared after the application object, so work left on the pool ends before it goes.
    const Parallel::DrainAtEnd drained;
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/cadenzo.svg")));
    const auto save = [&](QWidget& widget, const QString& name) {
        settle();
        gallery.save(widget, name);
    };

    GalleryApp galleryApp(gallery);
    AppShell& app = *galleryApp;
    ProgramInterface::install(app);

    {
        MainWindow window(app);
        window.show();
        // The pictures show the sidebar's health card with its score, once the first pass is in.
        for (QDeadlineTimer deadline(10000); !window.figures().healthKnown() && !deadline.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        for (const char* theme : {"neon", "aurora"}) {
            app.ui().setThemeID(QString::fromLatin1(theme));
            for (double zoom : {1.0, 2.0}) {
                app.ui().setZoom(zoom);
                save(window, QStringLiteral("main-%1-zoom%2").arg(QLatin1String(theme)).arg(int(zoom)));
            }
        }
        // A song whose names carry marks above capitals, in the inspector; and a drop-down
        // list open over the window.
        Song marked = app.store().songs().front();
        marked.title = QStringLiteral("Ö Ünal");
        marked.artist = QStringLiteral("Ünal Özdemir");
        app.store().save(marked);
        app.selection().setIds({marked.id});
        for (const char* theme : {"neon", "aurora"}) {
            app.ui().setThemeID(QString::fromLatin1(theme));
            for (double zoom : {1.0, 2.0}) {
                app.ui().setZoom(zoom);
                const QString suffix = QStringLiteral("-%1-zoom%2").arg(QLatin1String(theme)).arg(int(zoom));
                save(window, QStringLiteral("main-inspector") + suffix);
                if (QComboBox* menu = window.findChild<QComboBox*>()) {
                    menu->showPopup();
                    save(*menu->view()->window(), QStringLiteral("main-drop-down") + suffix);
                    menu->hidePopup();
                }
            }
        }
        app.selection().clear();
        app.ui().setZoom(1.0);
        app.ui().setThemeID(QStringLiteral("neon"));
        // The notice of what lasts only for now: the temporary catalogue's backup.
        app.toasts().notifyProvisional(
            QStringLiteral("Temporary backup saved: “Cadenzo_2026-03-07_10-00-00_manual.sqlite”. It is in the "
                           "temporary catalog's folder, and is deleted when the temporary catalog closes."));
        for (double zoom : {1.0, 2.0}) {
            app.ui().setZoom(zoom);
            save(window, QStringLiteral("main-temporary-backup-zoom%1").arg(int(zoom)));
        }
        app.ui().setZoom(1.0);
        app.toasts().notify(QStringLiteral("Backup saved: Cadenzo_2026-03-07_10-00-00_manual.sqlite"));
        app.state().setBusy(QStringLiteral("Reading tags 3 of 12…"));
        app.state().setBusyProgress(0.25);
        app.state().setBusyCancellable(true);
        save(window, QStringLiteral("main-busy"));
        app.state().setBusy(std::nullopt);
        // The smallest window the program allows, at the largest zoom.
        app.ui().setZoom(2.0);
        window.resize(MainWindow::minimumWidth, MainWindow::minimumHeight);
        save(window, QStringLiteral("main-smallest-zoom2"));
        // Every section in a laptop's window at the largest zoom: no figure cut, the sidebar
        // as wide in each.
        window.resize(1280, 800);
        for (const AppSection section : kAllAppSections) {
            app.state().setSection(section);
            const QString name = appSectionTitle(section).toLower().replace(QRegularExpression(QStringLiteral("\\W+")),
                                                                            QStringLiteral("-"));
            save(window, QStringLiteral("section-%1-1280x800-zoom2").arg(name));
        }
        app.state().setSection(AppSection::library);
        app.ui().setZoom(1.0);
    }

    {
        SettingsDialog settings(app);
        settings.show();
        const char* names[] = {"appearance", "catalog", "data"};
        for (int tab = 0; tab < 3; ++tab) {
            settings.setTab(tab);
            save(settings, QStringLiteral("settings-%1").arg(QLatin1String(names[tab])));
        }
        app.ui().setZoom(2.0);
        for (int tab = 0; tab < 3; ++tab) {
            settings.setTab(tab);
            save(settings, QStringLiteral("settings-%1-zoom2").arg(QLatin1String(names[tab])));
        }
        app.ui().setZoom(1.0);
    }
    for (double zoom : {1.0, 2.0}) {
        app.ui().setZoom(zoom);
        const QString suffix = zoom == 1.0 ? QString() : QStringLiteral("-zoom2");
        {
            AboutDialog about([] {});
            about.show();
            save(about, QStringLiteral("about") + suffix);
        }
        {
            HelpWindow help(app.services());
            help.showAt(QStringLiteral("quickstart"));
            save(help, QStringLiteral("help") + suffix);
        }
    }
    app.ui().setZoom(1.0);
    gallery.report("application");
    return 0;
}
