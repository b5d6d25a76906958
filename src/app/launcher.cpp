#include "app/launcher.h"

#include <QApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <cstdio>
#include <optional>

#include "app/actions.h"
#include "app/app_shell.h"
#include "app/catalog_opening.h"
#include "app/core/data_dir.h"
#include "app/main_window.h"
#include "app/qt_services.h"
#include "app/single_instance.h"
#include "checks/health/health_check.h"
#include "platform/error.h"
#include "platform/parallel.h"
#include "platform/settings_file.h"
#include "store/catalog_store.h"

namespace Launcher {

namespace {

// Off unless asked for (QT_LOGGING_RULES="cadenzo.startup.info=true"): the moments of the
// start that a benchmark times from outside.
Q_LOGGING_CATEGORY(startupLog, "cadenzo.startup", QtWarningMsg)

QStringList argumentsOf(int argc, char** argv) {
    QStringList list;
    for (int i = 0; i < argc; ++i) list << QString::fromLocal8Bit(argv[i]);
    return list;
}

void tellUser(Services& services, const QString& message, const QString& informative) {
    services.confirm(Alert::failure(message, informative));
}

}  // namespace

bool wantsSelfTest(const QStringList& arguments) { return arguments.mid(1).contains(QStringLiteral("--selftest")); }

int run(int argc, char** argv, const Hooks& hooks) {
    if (wantsSelfTest(argumentsOf(argc, argv))) {
        if (hooks.selfTest) return hooks.selfTest(argc, argv);
        std::fputs("cadenzo: the self-test is not part of this build.\n", stderr);
        return 1;
    }
    if (hooks.refuseStart)
        if (const std::optional<int> status = hooks.refuseStart()) return *status;

    QApplication application(argc, argv);
    // Declared after the application and before everything else: once the context has
    // stopped its work and gone, the pool is drained before the application goes.
    const Parallel::DrainAtEnd drained;
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QCoreApplication::setApplicationName(QStringLiteral("Cadenzo"));
    SettingsFile::useByDefault();
    QCoreApplication::setApplicationVersion(QStringLiteral(CADENZO_VERSION));
    // No display name: Qt would add it to every window's title on Linux, and the titles already
    // say what they need ("Cadenzo · Vorlix" read "Cadenzo · Vorlix — Cadenzo").
    QGuiApplication::setDesktopFileName(QStringLiteral("cadenzo"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/cadenzo.svg")));

    // The single-instance check comes first; then the catalogue is opened (and brought up
    // to date) off the main thread, and its records read on the pool while the window is
    // built and shown: the store takes them in when they arrive (see CatalogStore::Loading).
    const QString folder = DataDir::choose();
    SingleInstance instance(folder);
    const SingleInstance::Outcome claimed = instance.claim();
    if (claimed == SingleInstance::Outcome::forwarded) return 0;  // the running window came forward
    // The end begins with the quit: no other copy is told that this one came forward from then
    // on, while the context's work is stopped and waited for (connected before the context is
    // made, so that this runs first), and a start meanwhile waits for this copy to be gone.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &instance, &SingleInstance::stopAnswering);

    AppShell::Options options;
    options.services = hooks.services ? hooks.services() : std::make_unique<QtServices>();
    AppShell app(std::move(options));

    if (claimed == SingleInstance::Outcome::elsewhere) {
        tellUser(app.services(),
                 QStringLiteral("Your catalog is open in another copy of Cadenzo, which doesn't respond."),
                 QStringLiteral("Two copies would overwrite each other's changes. Quit the other copy, and open "
                                "Cadenzo again."));
        return 1;
    }
    const auto cannotOpen = [&app](const QString& reason) {
        tellUser(app.services(), QStringLiteral("Cadenzo couldn't open a catalog."), reason);
        return 1;
    };
    if (claimed == SingleInstance::Outcome::first) {
        // A catalogue another program holds is waited for with a window that says so, never
        // with no window at all.
        try {
            std::optional<CatalogStore::Opened> opened = CatalogOpening::open(folder);
            if (!opened) return 0;  // the user closed the waiting window
            app.takeOpened(
                std::make_unique<CatalogStore>(std::move(*opened), HealthCheck::rules(), CatalogStore::Loading::onPool),
                folder);
        } catch (const std::exception& error) {
            return cannotOpen(errorText(error));
        }
    }
    CatalogStore* store = nullptr;
    try {
        store = &app.store();
    } catch (const std::exception& error) {
        return cannotOpen(errorText(error));
    }
    QObject::connect(store, &CatalogStore::loaded, &app, [] { qCInfo(startupLog, "the records are in"); });
    QObject::connect(store, &CatalogStore::judged, &app, [] { qCInfo(startupLog, "the catalogue is judged whole"); });
    if (hooks.registerInterface) hooks.registerInterface(app);

    MainWindow window(app);
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, [&window] {
        // Back from the task bar as it was left there: a maximised window stays maximised.
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        window.show();
        window.raise();
        window.activateWindow();
    });
    QObject::connect(&window, &MainWindow::opened, &window, [&] {
        app.actions().autoBackupIfDue();
        if (hooks.launched) hooks.launched(app, window);
    });
    window.show();
    return application.exec();
}

}  // namespace Launcher
