#include "ui/batch/batch_scope.h"

#include <algorithm>
#include <set>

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
    const QString extension = dot > slash ? path.mid(dot + 1).toUpper() : QString();
    if (extension == QLatin1String("AIF")) return QStringLiteral("AIFF");
    if (extension == QLatin1String("WAVE")) return QStringLiteral("WAV");
    return extension;
}

void Facts::refresh(const CatalogReader& catalog) {
    const RecordList<Song>& songs = catalog.songs();
    if (revision == catalog.revision() && years.size() == songs.size()) return;
    revision = catalog.revision();
    years.assign(songs.size(), 0);
    formats.assign(songs.size(), QString());
    size_t i = 0;
    for (const Song& song : songs) {
        years[i] = song.releaseYear().value_or(0);
        formats[i] = formatOf(catalog, song.id);
        ++i;
    }
}

namespace {

// The tests in the cheapest order: the result is the same in any order.
bool passes(const CatalogReader& catalog, const Song& song, const Filter& filter, const Facts* facts, size_t at) {
    if (!filter.genre.isEmpty() && song.genre != filter.genre) return false;
    if (!filter.releaseID.isEmpty() && !catalog.index().releaseIDsOf(song.id).contains(filter.releaseID)) return false;
    if (filter.year != 0) {
        const int year = facts ? facts->years[at] : song.releaseYear().value_or(0);
        if (year == 0 || year != filter.year) return false;
    }
    if (filter.format != Filter::any()) {
        const QString format = facts ? facts->formats[at] : formatOf(catalog, song.id);
        if (format != filter.format) return false;
    }
    return true;
}

}  // namespace

std::vector<qsizetype> targets(const CatalogReader& catalog, Kind kind, const QSet<QString>& handed,
                               const Filter& filter, Facts* facts) {
    const RecordList<Song>& songs = catalog.songs();
    std::vector<qsizetype> out;
    if (kind == Kind::selection) {
        if (handed.isEmpty()) return out;
        // By the index when few were handed, so a small selection costs no pass.
        if (handed.size() * 8 < qsizetype(songs.size())) {
            for (const QString& id : handed)
                if (const auto slot = catalog.index().songPosition(id); slot && songs.contains(*slot))
                    out.push_back(qsizetype(songs.indexOf(*slot)));
            std::sort(out.begin(), out.end());
            return out;
        }
        qsizetype i = 0;
        for (const Song& song : songs) {
            if (handed.contains(song.id)) out.push_back(i);
            ++i;
        }
        return out;
    }
    out.reserve(songs.size());
    const bool everything = kind == Kind::all || filter == Filter();
    const bool needsFacts = filter.year != 0 || filter.format != Filter::any();
    if (facts && !everything && needsFacts) facts->refresh(catalog);
    const Facts* known = facts && !everything && needsFacts ? facts : nullptr;
    qsizetype i = 0;
    for (const Song& song : songs) {
        if (everything || passes(catalog, song, filter, known, size_t(i))) out.push_back(i);
        ++i;
    }
    return out;
}

QList<int> years(const CatalogReader& catalog) {
    std::set<int, std::greater<>> found;
    for (const Song& song : catalog.songs())
        if (const std::optional<int> year = song.releaseYear()) found.insert(*year);
    return QList<int>(found.begin(), found.end());
}

QList<int> years(const Facts& facts) {
    std::set<int, std::greater<>> found(facts.years.begin(), facts.years.end());
    found.erase(0);
    return QList<int>(found.begin(), found.end());
}

QStringList genres(const CatalogReader& catalog) {
    std::set<QString> found;
    for (const Song& song : catalog.songs())
        if (!song.genre.isEmpty()) found.insert(song.genre);
    return QStringList(found.begin(), found.end());
}

QString countLine(size_t count) {
    return QString::number(count) + QStringLiteral(" song") + (count == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" will be checked");
}

QString listLine(const Song& song) {
    QString line = QStringLiteral("• ") + song.displayTitle();
    if (song.version != QLatin1String("Original Mix")) line += QStringLiteral(" (") + song.version + QLatin1Char(')');
    return line;
}

}  // namespace BatchScope
