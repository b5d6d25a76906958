// Writes the benchmarks' catalogue of a given number of songs (5 credits, 2 royalty lines
// and a file link each) into a data folder, for timing the program itself on it as a
// fresh process (bench/startup/time_first_window.py --catalogue).
//
//     write_bench_catalogue <data folder> [songs, 100000 unless given]
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "platform/parallel.h"
#include "store/catalog_bench_data.h"
#include "store/catalog_store.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Declared after the application object, so work left on the pool ends before it goes.
    const Parallel::DrainAtEnd drained;
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: write_bench_catalogue <data folder> [songs]\n");
        return 2;
    }
    const QString folder = QDir(args[1]).absolutePath();
    const int songs = args.size() > 2 ? args[2].toInt() : 100'000;
    if (songs <= 0 || QDir(folder).exists()) {
        std::fprintf(stderr, "give a positive number of songs and a folder that does not exist yet\n");
        return 2;
    }
    CatalogStore store(folder);
    store.bundles().insert(benchdata::makeCatalogue(songs, QDir(folder).filePath(QStringLiteral("files"))));
    std::printf("%d songs written to %s\n", songs, qPrintable(folder));
    return 0;
}
