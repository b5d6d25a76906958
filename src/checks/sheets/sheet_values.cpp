/*
 * Small helpers that turn one song, or a lookup through the catalogue reader, into the text of a
 * sheet cell. Each returns an empty string or none when there is nothing to show, so the sheets
 * can write the result as it is.
 */
#include "checks/sheets/sheet_values.h"

#include "model/code_check.h"
#include "model/fmt.h"

namespace sheet_values {

std::optional<Release> firstRelease(const CatalogReader& catalog, const QString& songId) {
    // The lowest position among the song's releases: one lookup per release of the song,
    // not a pass over every release per song.
    const CatalogIndex& index = catalog.index();
    std::optional<RecordSlot> first;
    // The song's releases are compared by position and the smallest is kept. Ids without a
    // position are skipped, and a song on no release gives none.
    for (const QString& releaseId : index.releaseIDsOf(songId)) {
        const auto position = index.releasePosition(releaseId);
        if (position && (!first || *position < *first)) first = position;
    }
    // A position that the release list does not contain gives none rather than an out-of-range
    // read.
    if (!first || !catalog.releases().contains(*first)) return std::nullopt;
    return catalog.releases()[*first];
}

QString releaseDate(const Song& song, const std::optional<Release>& first) {
    // A first release without a date falls back to the song's own date.
    if (first && first->releaseDate) return Fmt::day(first->releaseDate);
    return Fmt::day(song.dateReleased);
}

QString displayISRC(const QString& isrc) {
    // An invalid ISRC is shown unchanged, so the cell still shows what is stored.
    return CodeCheck::isrc(isrc).isValid() ? CodeCheck::formatISRC(isrc) : isrc;
}

QString version(const Song& song) { return song.version == QLatin1String("Original Mix") ? QString() : song.version; }

// A zero or negative duration counts as none and gives an empty cell.
QString duration(const Song& song) { return song.duration > 0 ? Fmt::duration(song.duration) : QString(); }

QString masterPath(const CatalogReader& catalog, const QString& songId) {
    const auto master = catalog.masterAudio(songId);
    return master ? master->path : QString();
}

QString fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

}  // namespace sheet_values
