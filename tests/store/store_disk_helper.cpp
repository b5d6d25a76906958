// A second program on a catalogue on a small disk, for the tests of a disk that fills
// while the catalogue is written: a crash (SIGBUS) there ends this process, not the test.
//
//   store_disk_helper prepare <data folder> <songs>
// makes a catalogue of that many songs with long lyrics in one transaction, copies the
// journal into the database and writes once more (so the journal starts again from its
// beginning, keeping its length), then ends without closing the catalogue, as a killed
// program does: the journal file stays, as long as the large write made it.
//
//   store_disk_helper write <data folder> each|all quits|killed
// opens the catalogue (or says "not opened: <reason>" and stops), says "opened", waits for
// a line on its input (the test fills the disk meanwhile), then saves new songs one by one,
// each in a transaction of its own (`each`), or changes the lyrics of every song in one
// transaction (`all`), until a write fails or all are saved. It says how many transactions
// it was told were saved ("saved: <n>"), then how it ended ("failed: <the user's text>" or
// "saved"), and closes the catalogue as a quit does (`quits`) or ends without closing it,
// as a killed program does (`killed`).
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/error.h"
#include "platform/parallel.h"
#include "store/catalog_store.h"
#include "store/sqlite_db.h"
#include "store/store_edit.h"

namespace {

Song withLyrics(const QString& title, QChar letter) {
    Song song;
    song.title = title;
    song.lyrics = QString(3000, letter);
    return song;
}

int prepare(const QString& folder, int songs) {
    CatalogStore store(folder);
    store.edit([&](StoreEdit& edit) {
        for (int i = 0; i < songs; ++i) edit.save(withLyrics(QStringLiteral("Song %1").arg(i), QLatin1Char('a')));
    });
    store.db().exec("PRAGMA wal_checkpoint(FULL);");
    store.save(withLyrics(QStringLiteral("Last"), QLatin1Char('a')));
    std::fflush(stdout);
    std::_Exit(0);  // no close: the journal is neither copied nor removed
}

// Ends as `ending` says, after what was said is out.
int end(const QString& ending) {
    std::fflush(stdout);
    if (ending == QStringLiteral("killed")) std::_Exit(0);
    return 0;
}

int write(const QString& folder, const QString& how, const QString& ending) {
    std::unique_ptr<CatalogStore> store;
    try {
        store = std::make_unique<CatalogStore>(folder);
    } catch (const std::exception& error) {
        std::printf("not opened: %s\n", errorText(error).toUtf8().constData());
        return 0;
    }
    std::puts("opened");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    int saved = 0;
    try {
        if (how == QStringLiteral("all")) {
            const std::vector<Song> songs = store->songs().toVector();
            store->edit([&](StoreEdit& edit) {
                for (Song song : songs) {
                    song.lyrics = QString(3000, QLatin1Char('b'));
                    edit.save(song);
                }
            });
            ++saved;
        } else {
            for (int i = 0; i < 2000; ++i, ++saved)
                store->edit([&](StoreEdit& edit) { edit.save(withLyrics(QStringLiteral("New %1").arg(i), 'n')); });
        }
    } catch (const std::exception& error) {
        std::printf("saved: %d\nfailed: %s\n", saved, errorText(error).toUtf8().constData());
        return end(ending);
    }
    std::printf("saved: %d\nsaved\n", saved);
    return end(ending);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Declared after the application object, so work left on the pool ends before it goes.
    const Parallel::DrainAtEnd drained;
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QCoreApplication::setApplicationName(QStringLiteral("Cadenzo"));
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QStringLiteral("prepare")) return prepare(args[2], args[3].toInt());
    if (args.size() == 5 && args[1] == QStringLiteral("write")) return write(args[2], args[3], args[4]);
    return 2;
}
