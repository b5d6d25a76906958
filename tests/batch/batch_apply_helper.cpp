// Applies a batch to every song of a catalogue and stops dead at a given row: prints
// "paused" and waits there to be killed. The test that kills a batch half-way runs it.
//
// usage: batch_apply_helper <data folder> <tag backups folder> <batch log folder> <row>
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
    const size_t pauseAt = QByteArray(argv[4]).toULongLong();

    BatchPreset preset;
    preset.values = {{"artist", "Cut Short"}, {"copyright", "© {year} {title}"}, {"composer", "Ardenholt"}};
    preset.toCatalog = true;
    preset.toFiles = true;
    preset.addWriterIfMissing = true;
    const auto rows = BatchEngine::plan(store.songs(), preset, store);
    BatchEngine::apply(store, backups, log, rows, "Killed", [&](size_t index, size_t, const QString&) {
        if (index != pauseAt) return;
        std::puts("paused");
        std::fflush(stdout);
        for (;;) ::pause();
    });
    return 0;
}
