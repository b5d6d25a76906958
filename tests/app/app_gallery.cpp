// Development program: pictures of the application's windows for looking at the design.
// The main window on the sample catalogue in two themes at zoom 1 and 2, the settings
// window with each pane, the about window and the help window. `make screenshots` runs it.
//
//     app-gallery [output folder]    (default: screenshots)
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "app/about_dialog.h"
#include "app/app_context.h"
#include "app/core/app_state.h"
#include "app/help_window.h"
#include "app/main_window.h"
#include "app/settings_dialog.h"
#include "app/silent_services.h"
#include "store/catalog_store.h"
#include "store/sample_data.h"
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

bool save(QWidget& widget, const QString& folder, const QString& name) {
    settle();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (!widget.grab().save(path)) {
        std::fprintf(stderr, "app-gallery: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QCoreApplication::setApplicationName(QStringLiteral("CadenzoGallery"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path() + "/config");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home.path() + "/config");
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/cadenzo.svg")));
    kit::setAnimationsEnabled(false);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(folder);

    AppContext::Options options;
    options.services = std::make_unique<SilentServices>();
    options.dataFolder = home.path() + "/catalog";
    FakeClock clock;
    options.audioOutput = std::make_shared<NullAudioOutputFactory>(clock);
    AppContext app(std::move(options));
    app.store().insert(SampleData::build());
    app.store().setToast(std::nullopt);

    bool ok = true;
    {
        MainWindow window(app);
        window.show();
        for (const char* theme : {"neon", "aurora"}) {
            app.ui().setThemeID(QString::fromLatin1(theme));
            for (double zoom : {1.0, 2.0}) {
                app.ui().setZoom(zoom);
                ok = save(window, folder,
                          QStringLiteral("app-main-%1-zoom%2").arg(QLatin1String(theme)).arg(int(zoom))) &&
                     ok;
            }
        }
        app.ui().setZoom(1.0);
        app.ui().setThemeID(QStringLiteral("neon"));
        app.store().notify(QStringLiteral("Backup saved: Cadenzo_2026-03-07_10-00-00_manual.sqlite"));
        app.state().setBusy(QStringLiteral("Reading tags 3 of 12…"));
        app.state().setBusyProgress(0.25);
        app.state().setBusyCancellable(true);
        ok = save(window, folder, QStringLiteral("app-main-busy")) && ok;
        app.state().setBusy(std::nullopt);
    }

    {
        SettingsDialog settings(app);
        settings.show();
        const char* names[] = {"appearance", "catalog", "data"};
        for (int tab = 0; tab < 3; ++tab) {
            settings.setTab(tab);
            ok = save(settings, folder, QStringLiteral("app-settings-%1").arg(QLatin1String(names[tab]))) && ok;
        }
        app.ui().setZoom(2.0);
        settings.setTab(0);
        ok = save(settings, folder, QStringLiteral("app-settings-appearance-zoom2")) && ok;
        app.ui().setZoom(1.0);
    }
    {
        AboutDialog about([] {});
        about.show();
        ok = save(about, folder, QStringLiteral("app-about")) && ok;
    }
    {
        HelpWindow help(app.services());
        help.showAt(QStringLiteral("quickstart"));
        ok = save(help, folder, QStringLiteral("app-help")) && ok;
    }
    return ok ? 0 : 1;
}
