#pragma once

#include <QString>
#include <QStringList>

class CatalogStore;

// The files a random user has at hand when the program asks for one, made once per run in
// a folder of the run's own, each real and readable by the program: a sheet of songs, a
// royalty statement naming songs of the catalogue, a folder of small masters (one of them
// damaged, as folders from the wild are), a backup of the catalogue made by the store
// itself, the catalogue as a JSON export, and artwork as PNG and JPEG. Nothing outside the
// folder is ever named.
struct RandomFiles {
    // Makes every file from the catalogue as it is now. Throws AppError when one cannot be
    // written.
    RandomFiles(CatalogStore& store, const QString& folder);

    QString songsSheet;  // CSV: a few new songs and one the catalogue has
    QString statement;   // CSV: lines for songs of the catalogue, one unknown song, one unknown source
    QString catalogue;   // JSON, as File ▸ Export writes it
    QString backup;      // the catalogue as it was, as Back Up Now writes it
    QString artworkPng;
    QString artworkJpeg;
    QString mastersFolder;
    QStringList masters;  // the files in mastersFolder
    // A folder to save into; each folder handed out for writing is a new one inside it.
    QString outputFolder;

    // A new, empty folder in outputFolder.
    QString newOutputFolder() const;
    // Where a save panel's file goes: outputFolder and the suggested name's file name.
    QString savePath(const QString& suggestedName) const;
};

// The sample catalogue's records with real masters (see WholeWindow), or about a thousand
// synthetic songs with writers and royalty lines whose first twenty have small real masters
// and artwork, all in `mediaFolder`.
namespace RandomCatalogues {

void addThousandSongs(CatalogStore& store, const QString& mediaFolder);

}  // namespace RandomCatalogues
