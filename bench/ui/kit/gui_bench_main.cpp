// Entry point for interface benchmarks: the offscreen platform on a 1920 × 1080 screen
// (unless a platform is set), settings in a temporary folder, no animations, the kit's
// fonts, style and palette.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "platform/parallel.h"
#include "support/bench_teardown.h"
#include "ui/kit/application_look.h"
#include "ui/kit/themed.h"
#include "ui/kit/ui_state.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM",
                QByteArray("offscreen:configfile=") + CADENZO_SOURCE_DIR + "/tests/screen-1920x1080.json");
    QApplication app(argc, argv);
    // Declared after the application object, so work left on the pool ends before it goes.
    const Parallel::DrainAtEnd drained;
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QCoreApplication::setApplicationName(QStringLiteral("CadenzoBench"));
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    kit::setAnimationsEnabled(false);
    kit::installApplicationLook(app, UIState::shared());
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    benchsupport::runEndWork();
    ::benchmark::Shutdown();
    return 0;
}
