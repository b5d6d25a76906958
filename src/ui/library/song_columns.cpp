/*
 * Maps each LibraryColumn to the heading shown over it and tells which columns the table may sort
 * by.
 */
#include "ui/library/song_columns.h"

namespace SongColumns {

QString heading(LibraryColumn column) {
    switch (column) {
        case LibraryColumn::title:
            return QStringLiteral("Title");
        case LibraryColumn::artist:
            return QStringLiteral("Artist");
        case LibraryColumn::version:
            return QStringLiteral("Version");
        case LibraryColumn::bpm:
            return QStringLiteral("BPM");
        case LibraryColumn::key:
            return QStringLiteral("Key");
        case LibraryColumn::time:
            return QStringLiteral("Time");
        case LibraryColumn::genre:
            return QStringLiteral("Genre");
        case LibraryColumn::energy:
            return QStringLiteral("Energy");
        case LibraryColumn::earned:
            return QStringLiteral("Earned");
        case LibraryColumn::health:
            return QStringLiteral("Health");
    }
    // Reached only for a value outside the enumerators, such as one cast from an out-of-range int,
    // and gives an empty heading.
    return {};
}

bool sortable(LibraryColumn column) { return column != LibraryColumn::health; }

}  // namespace SongColumns
