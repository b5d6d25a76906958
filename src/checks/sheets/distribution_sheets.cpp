// The sheets for outside parties: the distributor sheet and the society work sheet.
#include <QList>
#include <cmath>

#include "checks/sheets/sheet_values.h"
#include "checks/sheets/tool_sheets.h"
#include "exchange/csv.h"
#include "model/fmt.h"

namespace CatalogTools {

namespace {

// The chosen songs, or every song of the catalogue, in order.
std::vector<const Song*> chosen(const CatalogReader& catalog, const std::optional<std::vector<Song>>& songs) {
    // Without a selection every catalogue song is used. Otherwise the pointers point into the
    // caller's vector, which must outlive the returned list.
    if (!songs) return catalog.songs().pointers();
    std::vector<const Song*> out;
    out.reserve(songs->size());
    for (const Song& song : *songs) out.push_back(&song);
    return out;
}

QString explicitFlag(const QString& advisory) {
    if (advisory == QLatin1String("Explicit")) return QStringLiteral("Yes");
    if (advisory == QLatin1String("Clean")) return QStringLiteral("Clean");
    // Any other advisory, empty included, counts as not explicit.
    return QStringLiteral("No");
}

bool isLyricist(const QString& role) {
    return role == QLatin1String("Lyricist") || role == QLatin1String("Composer & Lyricist");
}

// The track number of the song on the release, from the first track row that places it there.
QString trackNumber(const CatalogReader& catalog, const std::optional<Release>& release, const QString& songId) {
    // Empty when the song has no release. Also empty when no track row of that release names the
    // song.
    if (!release) return {};
    for (const ReleaseTrack& track : catalog.tracksFor(release->id))
        if (track.songId == songId) return QString::number(track.trackNumber);
    return {};
}

QStringList distributorRow(const CatalogReader& catalog, const Song& song) {
    const std::optional<Release> release = sheet_values::firstRelease(catalog, song.id);
    QStringList composers, lyricists;
    for (const Credit& writer : catalog.writersFor(song.id)) {
        // Every role except exactly "Lyricist" counts as a composer. A "Composer & Lyricist"
        // therefore appears in both lists.
        if (writer.role != QLatin1String("Lyricist")) composers << writer.name;
        if (isLyricist(writer.role)) lyricists << writer.name;
    }
    // The 26 values must stay in the order of distributorHeader's 26 columns. The UPC is the
    // release's when it is set, else the song's, and BPM is left empty unless positive.
    return {song.title,
            sheet_values::version(song),
            song.artist,
            song.featuring,
            sheet_values::displayISRC(song.isrc),
            release ? release->title : QString(),
            release ? release->type : QString(),
            release && !release->upc.isEmpty() ? release->upc : song.upc,
            trackNumber(catalog, release, song.id),
            sheet_values::releaseDate(song, release),
            song.label,
            song.phonogramLine,
            song.copyrightLine,
            song.genre,
            song.subgenre,
            explicitFlag(song.advisory),
            song.language,
            composers.join(QStringLiteral("; ")),
            lyricists.join(QStringLiteral("; ")),
            song.publisher,
            song.proWorkID,
            sheet_values::duration(song),
            song.bpm > 0 ? Fmt::bpm(song.bpm) : QString(),
            song.musicalKey,
            sheet_values::masterPath(catalog, song.id),
            song.artworkPath};
}

// "OK" when the writers' shares add up to 100 within a hundredth, else the total.
QString splitCheck(const QList<Credit>& writers) {
    // An empty writer list is reported as such rather than as a total of 0.
    if (writers.isEmpty()) return QStringLiteral("No writers");
    double total = 0;
    for (const Credit& writer : writers) total += writer.split;
    // For example, shares of 50 and 49.995 pass as OK. Shares of 50 and 49.5 miss by 0.5 and
    // report their total instead.
    if (std::abs(total - 100) < 0.01) return QStringLiteral("OK");
    return QStringLiteral("Splits total ") + sheet_values::fixed(total, 2) + u'%';
}

}  // namespace

// Built once on first call and shared, so distributorCSV always writes the same header as rows
// built by distributorRow.
const QStringList& distributorHeader() {
    static const QStringList header = {
        QStringLiteral("Track Title"),  QStringLiteral("Version"),     QStringLiteral("Primary Artist"),
        QStringLiteral("Featuring"),    QStringLiteral("ISRC"),        QStringLiteral("Release Title"),
        QStringLiteral("Release Type"), QStringLiteral("UPC"),         QStringLiteral("Track Number"),
        QStringLiteral("Release Date"), QStringLiteral("Label"),       QStringLiteral("℗ Line"),
        QStringLiteral("© Line"),       QStringLiteral("Genre"),       QStringLiteral("Subgenre"),
        QStringLiteral("Explicit"),     QStringLiteral("Language"),    QStringLiteral("Composers"),
        QStringLiteral("Lyricists"),    QStringLiteral("Publisher"),   QStringLiteral("PRO Work ID"),
        QStringLiteral("Duration"),     QStringLiteral("BPM"),         QStringLiteral("Key"),
        QStringLiteral("Audio File"),   QStringLiteral("Artwork File")};
    return header;
}

QString distributorCSV(const CatalogReader& catalog, const std::optional<std::vector<Song>>& songs) {
    QList<QStringList> rows;
    for (const Song* song : chosen(catalog, songs)) rows.append(distributorRow(catalog, *song));
    return CSV::write(distributorHeader(), rows);
}

// Writes one row per writer of each song and repeats the song columns on each row. The split check
// for the song's writers as a whole is repeated on every row.
QString proWorkSheetCSV(const CatalogReader& catalog, const std::optional<std::vector<Song>>& songs) {
    static const QStringList header = {
        QStringLiteral("Work Title"),    QStringLiteral("Version"),      QStringLiteral("Performing Artist"),
        QStringLiteral("ISWC"),          QStringLiteral("ISRC"),         QStringLiteral("Writer"),
        QStringLiteral("Role"),          QStringLiteral("Share %"),      QStringLiteral("Writer PRO"),
        QStringLiteral("Writer IPI"),    QStringLiteral("Publisher"),    QStringLiteral("Publisher IPI"),
        QStringLiteral("Publisher PRO"), QStringLiteral("PRO Work ID"),  QStringLiteral("MLC Song Code"),
        QStringLiteral("Duration"),      QStringLiteral("Release Date"), QStringLiteral("Release"),
        QStringLiteral("Split Check")};
    QList<QStringList> rows;
    for (const Song* chosenSong : chosen(catalog, songs)) {
        const Song& song = *chosenSong;
        const QList<Credit> writers = catalog.writersFor(song.id);
        const QString check = splitCheck(writers);
        const std::optional<Release> release = sheet_values::firstRelease(catalog, song.id);
        // A null writer leaves the writer columns empty. The Publisher column then falls back to
        // the song's publisher.
        const auto row = [&](const Credit* writer) {
            return QStringList{song.title,
                               sheet_values::version(song),
                               song.artist,
                               song.iswc,
                               sheet_values::displayISRC(song.isrc),
                               writer ? writer->name : QString(),
                               writer ? writer->role : QString(),
                               writer ? sheet_values::fixed(writer->split, 2) : QString(),
                               writer ? writer->pro : QString(),
                               writer ? writer->ipi : QString(),
                               writer ? writer->publisher : song.publisher,
                               writer ? writer->publisherIPI : QString(),
                               writer ? writer->publisherPRO : QString(),
                               song.proWorkID,
                               song.mlcSongCode,
                               sheet_values::duration(song),
                               sheet_values::releaseDate(song, release),
                               release ? release->title : QString(),
                               check};
        };
        // A song with no writers still gets one row, which shows "No writers" in the last column.
        if (writers.isEmpty()) rows.append(row(nullptr));
        for (const Credit& writer : writers) rows.append(row(&writer));
    }
    return CSV::write(header, rows);
}

}  // namespace CatalogTools
