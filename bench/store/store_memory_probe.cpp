// The memory of a catalogue as a fresh process holds it: opens the catalogue in the folder
// given, as a start of the program does, builds its index, and prints the process's
// resident memory before opening, once loaded and once indexed, and the heap in use
// then, in bytes:
//   resident_before resident_loaded resident_indexed heap_indexed
// bench_store_catalog runs it beside its own figures, which are taken inside a process
// that has made and freed a lot before.
#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>

#include "catalog_bench_data.h"
#include "platform/parallel.h"
#include "store/catalog_store.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Declared after the application object, so work left on the pool ends before it goes.
    const Parallel::DrainAtEnd drained;
    if (argc != 2) return 2;
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QCoreApplication::setApplicationName(QStringLiteral("CadenzoBench"));
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    const long long before = benchdata::residentBytes();
    CatalogStore store(QString::fromLocal8Bit(argv[1]));
    const long long loaded = benchdata::residentBytes();
    store.index();
    const long long indexed = benchdata::residentBytes();
    std::printf("%lld %lld %lld %lld\n", before, loaded, indexed, benchdata::heapInUse());
    return store.openingFailure() ? 1 : 0;
}
