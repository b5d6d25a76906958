/*
 * Works out which songs a batch covers and the choices for its filters, reading everything from
 * the CatalogReader. targets picks the songs by kind, calling passes for each song when a filter
 * is set. formatOf derives a song's format from its master file's path. years, genres and formats
 * feed the filter choices, and countLine and listLine give the text shown under them.
 */
#include "ui/batch/batch_scope.h"

#include <algorithm>
#include <set>

#include "model/fmt.h"
#include "model/song.h"
#include "model/text.h"

namespace BatchScope {

QString label(Kind kind) {
    switch (kind) {
        case Kind::selection:
            return QStringLiteral("Selected songs");
        case Kind::all:
            return QStringLiteral("All songs");
        case Kind::filter:
            return QStringLiteral("Songs matching a filter");
    }
    // Reached only for a value outside the enum.
    return {};
}

const QStringList& formats() {
    static const QStringList list = {QStringLiteral("Any"),  QStringLiteral("WAV"),  QStringLiteral("MP3"),
                                     QStringLiteral("AIFF"), QStringLiteral("FLAC"), QStringLiteral("M4A"),
                                     QStringLiteral("NONE")};
    return list;
}

QString formatLabel(const QString& format) {
    return format == QLatin1String("NONE") ? QStringLiteral("No file linked") : format;
}

QString formatOf(const CatalogReader& catalog, const QString& songId) {
    const std::optional<FileLink> master = catalog.masterAudio(songId);
    if (!master) return QStringLiteral("NONE");
    const QString& path = master->path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // The dot must come after the last slash, so that a dot in a folder's name is not taken as the
    // extension: "/a.b/song" gives an empty extension, which matches no format but "Any".
    const QString extension = dot > slash ? path.mid(dot + 1).toUpper() : QString();
    if (extension == QLatin1String("AIF")) return QStringLiteral("AIFF");
    if (extension == QLatin1String("WAVE")) return QStringLiteral("WAV");
    return extension;
}

bool passes(const CatalogReader& catalog, const Song& song, const Filter& filter, std::optional<int> year,
            const QString* format) {
    // The tests in the cheapest order: the result is the same in any order.
    if (!filter.genre.isEmpty() && song.genre != filter.genre) return false;
    if (!filter.releaseID.isEmpty() && !catalog.index().releaseIDsOf(song.id).contains(filter.releaseID)) return false;
    if (filter.year != 0) {
        // A handed year takes the place of the song's; 0, whether handed or worked out, fails any
        // year filter.
        const int known = year ? *year : song.releaseYear().value_or(0);
        if (known == 0 || known != filter.year) return false;
    }
    if (filter.format != Filter::any() && (format ? *format : formatOf(catalog, song.id)) != filter.format)
        return false;
    return true;
}

std::vector<RecordSlot> targets(const CatalogReader& catalog, Kind kind, const QSet<QString>& handed,
                                const Filter& filter) {
    const RecordList<Song>& songs = catalog.songs();
    std::vector<RecordSlot> out;
    if (kind == Kind::selection) {
        if (handed.isEmpty()) return out;
        // By the index when few were handed, so a small selection costs no pass.
        if (handed.size() * 8 < qsizetype(songs.size())) {
            for (const QString& id : handed)
                if (const auto slot = catalog.index().songPosition(id); slot && songs.contains(*slot))
                    out.push_back(*slot);
            // Sorted by slot, because the handed set gives no order.
            std::sort(out.begin(), out.end());
            return out;
        }
        for (auto it = songs.begin(); it != songs.end(); ++it)
            if (handed.contains(it->id)) out.push_back(it.slot());
        return out;
    }
    out.reserve(songs.size());
    // A filter left at its defaults passes every song, so the test is skipped for each of them.
    const bool everything = kind == Kind::all || filter == Filter();
    for (auto it = songs.begin(); it != songs.end(); ++it)
        if (everything || passes(catalog, *it, filter)) out.push_back(it.slot());
    return out;
}

QList<int> years(const CatalogReader& catalog) {
    // std::greater puts the newest year first, and the set drops repeats.
    std::set<int, std::greater<>> found;
    for (const Song& song : catalog.songs())
        if (const std::optional<int> year = song.releaseYear()) found.insert(*year);
    return QList<int>(found.begin(), found.end());
}

QStringList genres(const CatalogReader& catalog) {
    // std::set orders by QString's operator<, which compares code points and is case-sensitive.
    std::set<QString> found;
    for (const Song& song : catalog.songs())
        if (!song.genre.isEmpty()) found.insert(song.genre);
    return QStringList(found.begin(), found.end());
}

QString countLine(size_t count) {
    return Fmt::count(std::int64_t(count), QStringLiteral("song"), QStringLiteral("songs")) +
           QStringLiteral(" will be checked");
}

QString listLine(const Song& song) { return QStringLiteral("• ") + song.titleWithVersion(); }

}  // namespace BatchScope
