// Writes the benchmarks' catalogue of a given number of songs (5 credits, 2 royalty lines
// and a file link each) into a data folder, for timing the program itself on it as a
// fresh process (bench/startup/time_first_window.py --catalogue,
// bench/app/switch_keypress_to_paint.py). With more royalty lines per song, the lines
// beyond the two are in US dollars over the 36 months before now, of every royalty source
// in turn, as the royalties screen's benchmark has them.
//
//     write_bench_catalogue <data folder> [songs, 100000 unless given] [royalty lines per song, 2 unless given]
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "model/vocab.h"
#include "platform/parallel.h"
#include "store/catalog_bench_data.h"
#include "store/catalog_store.h"

namespace {

// The lines beyond the two of the benchmarks' catalogue.
DeletedBundle moreLines(const std::vector<Song>& songs, int perSong) {
    DeletedBundle b;
    b.label = QStringLiteral("benchmark lines");
    const QStringList& sources = Vocab::royaltySources();
    const Date now = Date::now();
    int n = 0;
    for (const Song& song : songs)
        for (int k = 0; k < perSong; ++k, ++n) {
            RoyaltyEntry line;
            line.songId = song.id;
            line.source = sources[n % sources.size()];
            line.payer = QStringLiteral("Distributor");
            line.amount = 0.5 + (n % 997) * 0.25;
            line.units = n % 5000;
            line.currency = QStringLiteral("USD");
            line.periodEnd = now.addingSeconds(-86400.0 * double(n % (36 * 30)));
            line.periodStart = line.periodEnd.addingSeconds(-86400.0 * 30);
            b.royalties.push_back(std::move(line));
        }
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Declared after the application object, so work left on the pool ends before it goes.
    const Parallel::DrainAtEnd drained;
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: write_bench_catalogue <data folder> [songs] [royalty lines per song]\n");
        return 2;
    }
    const QString folder = QDir(args[1]).absolutePath();
    const int songs = args.size() > 2 ? args[2].toInt() : 100'000;
    const int linesPerSong = args.size() > 3 ? args[3].toInt() : 2;
    if (songs <= 0 || linesPerSong < 2 || QDir(folder).exists()) {
        std::fprintf(stderr,
                     "give a positive number of songs, at least 2 lines per song and a folder that does not exist yet\n");
        return 2;
    }
    CatalogStore store(folder);
    const DeletedBundle catalogue = benchdata::makeCatalogue(songs, QDir(folder).filePath(QStringLiteral("files")));
    store.bundles().insert(catalogue);
    if (linesPerSong > 2) store.bundles().insert(moreLines(catalogue.songs, linesPerSong - 2));
    std::printf("%d songs with %d royalty lines each written to %s\n", songs, linesPerSong, qPrintable(folder));
    return 0;
}
