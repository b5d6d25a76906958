// Applies a batch to every song of a catalogue and stops dead as soon as the catalogue holds
// at least the given number of changed songs: prints "paused" and waits there, inside the
// store's change notice, to be killed. The test that kills a batch half-way runs it.
//
// usage: batch_apply_helper <data folder> <tag backups folder> <batch log folder> <songs>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>

#include "batch/batch_apply.h"
#include "batch/batch_plan.h"
#include "store/catalog_store.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 5) return 2;
    CatalogStore store(QString::fromLocal8Bit(argv[1]));
    const TagBackupStore backups(QString::fromLocal8Bit(argv[2]));
    const BatchLog log(QString::fromLocal8Bit(argv[3]));
    const qsizetype pauseAt = QByteArray(argv[4]).toLongLong();
    QObject::connect(&store, &CatalogStore::changed, [&] {
        qsizetype changed = 0;
        for (const Song& song : store.songs()) changed += song.artist == QLatin1String("Cut Short") ? 1 : 0;
        if (changed < pauseAt) return;
        std::puts("paused");
        std::fflush(stdout);
        for (;;) ::pause();
    });

    BatchPreset preset;
    preset.values = {{"artist", "Cut Short"}, {"copyright", "© {year} {title}"}, {"composer", "Ardenholt"}};
    preset.toCatalog = true;
    preset.toFiles = true;
    preset.addWriterIfMissing = true;
    const auto rows = BatchEngine::plan(store.songs().toVector(), preset, store);
    BatchEngine::apply(store, backups, log, rows, "Killed");
    return 0;
}
