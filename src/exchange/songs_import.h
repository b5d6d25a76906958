#pragma once

#include <QList>
#include <QString>

#include "exchange/csv.h"
#include "model/credit.h"
#include "platform/date.h"
#include "platform/work.h"
#include "store/catalog_reader.h"
#include "store/deleted_bundle.h"

class CatalogStore;

// The songs import: a sheet of songs in the program's own layout or any other whose column
// names it recognises (by normalised name and aliases, never by position) is merged into
// the catalogue. Each data row updates the song it matches — by id, else by ISRC (clean
// form), else by title ignoring case (and the version when the row gives one), looked up in
// the catalogue as it was before the import — or becomes a new song with writer credits from
// its writers column. An empty or unreadable cell never clears a stored value.
//
// Planning (text → records and summary) reads the catalogue and changes nothing, on any
// thread; applying writes the plan in one transaction after a "before-import" backup.
namespace Importer {

struct Summary {
    int created = 0;
    int updated = 0;
    int skipped = 0;  // rows without a title
    // Lines (from 1) whose cell held no number the field can be (1e300, NaN, inf, -3, "fast",
    // a length of 99999999:00). Their songs are imported all the same: the tempo, energy and
    // rating stay as they were (empty for a new song), the duration is left empty.
    QList<int> unreadableBpm;
    QList<int> unreadableDuration;
    QList<int> unreadableEnergy;
    QList<int> unreadableRating;

    // "3 added, 2 updated", with ", 1 skipped" when rows were skipped, then each field that
    // could not be read: "; BPM unreadable on 2 lines (3, 7), not imported; duration
    // unreadable on 1 line (4), left empty".
    QString text() const;
};

struct SongsOptions {
    QString defaultArtist;  // the artist of new songs
    Date now;               // the update time of every imported song

    // The current default artist setting and the current time.
    static SongsOptions current();
};

struct SongsPlan {
    DeletedBundle bundle;  // the songs to write in row order, and the new writer credits
    Summary summary;
};

// Reads the sheet a row at a time (a file a block at a time), holding only the plan and the
// rows of one block. Throws AppError (data) naming the line when a quoted cell is never
// closed (the rest of the file would run into one cell), AppError (file) when the file
// cannot be read or is not UTF-8 text, and WorkStopped when asked to stop.
SongsPlan planSongs(CSVSheet sheet, const CatalogReader& catalog, const SongsOptions& options, const Work& work = {});
SongsPlan planSongs(const QString& text, const CatalogReader& catalog, const SongsOptions& options,
                    const Work& work = {});

// Plans against the store and writes the plan (ImportWriter). Main thread.
Summary songsCSV(const QString& text, CatalogStore& store);

// The writer credits of a writers cell, in the order written, without song and position:
// "Writer One (BMI, IPI 00123456789) 50%; Writer Two 50%". Writers are separated by
// semicolons only; a share is a number followed by "%"; between parentheses, an item with
// nine or more digits is the IPI and a society name is the society ("None" without one).
QList<Credit> parseWriters(const QString& text);

}  // namespace Importer
