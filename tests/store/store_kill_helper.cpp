// A second program on a catalogue, for the tests that kill a backup or a restore half-way
// and then start again.
//
//   store_kill_helper backup <data folder>
//   store_kill_helper restore <data folder> <backup file>
// opens the catalogue, starts a backup (or a restore of the file) and, once the copy is
// being written, prints "copying" and waits there to be killed.
//
//   store_kill_helper open <data folder>
// opens the catalogue and prints its number of songs.
//
//   store_kill_helper start <data folder>
// the same, or prints "temporary" when the temporary catalogue took its place.
//
// Each opens the catalogue as a start of the program does: the temporary catalogue takes the
// place of one that cannot be opened.
#include <unistd.h>

#include <QCoreApplication>
#include <cstdio>
#include <memory>

#include "platform/parallel.h"
#include "store/catalog_backups.h"
#include "store/catalog_store.h"
#include "store/store_checkpoints.h"

namespace {

[[noreturn]] void waitToBeKilled(const QString&) {
    std::puts("copying");
    std::fflush(stdout);
    for (;;) ::pause();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Declared after the application object, so work left on the pool ends before it goes.
    const Parallel::DrainAtEnd drained;
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QCoreApplication::setApplicationName(QStringLiteral("Cadenzo"));
    const QStringList args = app.arguments();
    if (args.size() < 3) return 2;
    // As a start of the program opens it: a restore over a damaged catalogue goes through the
    // temporary catalogue, as the user's does.
    const std::unique_ptr<CatalogStore> opened = CatalogStore::openOrFallback(args[2]);
    CatalogStore& store = *opened;
    if (args[1] == QStringLiteral("start")) {
        if (store.fallback())
            std::puts("temporary");
        else
            std::printf("%zu\n", store.songs().size());
        return 0;
    }
    StoreCheckpoints checkpoints;
    checkpoints.copying = waitToBeKilled;
    if (args[1] == QStringLiteral("backup")) {
        std::optional<CatalogBackups::BackupTicket> ticket = store.backups().prepareBackup();
        if (!ticket) return 3;
        ticket->checkpoints = &checkpoints;
        CatalogBackups::writeBackup(*ticket);
        return 4;  // not killed
    }
    if (args[1] == QStringLiteral("restore") && args.size() == 4) {
        CatalogBackups::RestoreTicket ticket = store.backups().prepareRestore(args[3]);
        ticket.checkpoints = &checkpoints;
        CatalogBackups::readRestore(ticket);
        return 4;
    }
    if (args[1] == QStringLiteral("open")) {
        std::printf("%zu\n", store.songs().size());
        return 0;
    }
    return 2;
}
