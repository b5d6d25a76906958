// Entry point for benchmarks that need a Qt application: settings go to a temporary
// folder so that no benchmark touches the user's own. Built a second time with
// CADENZO_BENCH_GUI for benchmarks that draw (fonts need a QGuiApplication).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#ifdef CADENZO_BENCH_GUI
#include <QGuiApplication>
#endif

#include "bench_teardown.h"
#include "platform/parallel.h"

int main(int argc, char** argv) {
#ifdef CADENZO_BENCH_GUI
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    // Declared after the application object, so work left on the pool ends before it goes.
    const Parallel::DrainAtEnd drained;
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QCoreApplication::setApplicationName(QStringLiteral("CadenzoBench"));
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    benchsupport::runEndWork();
    ::benchmark::Shutdown();
    return 0;
}
