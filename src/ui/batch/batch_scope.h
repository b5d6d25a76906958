#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

#include "store/catalog_reader.h"

// Which songs a batch covers: the songs handed to the sheet, every song, or the songs that
// pass up to four filters. Read from the catalogue each time it is asked (nothing is kept),
// as positions into its song list in catalogue order, so a count costs no copies.
namespace BatchScope {

enum class Kind { selection, all, filter };
inline constexpr Kind kAllKinds[] = {Kind::selection, Kind::all, Kind::filter};

// "Selected songs", "All songs", "Songs matching a filter".
QString label(Kind kind);

// The filters; each at its "any" value passes every song.
struct Filter {
    int year = 0;            // release year, else year created
    QString releaseID;       // a release the song is on
    QString format = any();  // one of formats()
    QString genre;           // exactly, same case

    static QString any() { return QStringLiteral("Any"); }
    friend bool operator==(const Filter&, const Filter&) = default;
};

// "Any", "WAV", "MP3", "AIFF", "FLAC", "M4A", "NONE".
const QStringList& formats();
// How a format choice is shown ("NONE" is "No file linked").
QString formatLabel(const QString& format);
// The master file's extension in upper case ("AIF" → "AIFF", "WAVE" → "WAV"), or "NONE" when
// the song has no linked audio. Only the linked path counts; the file is not opened.
QString formatOf(const CatalogReader& catalog, const QString& songId);

// Each song's year and master format, in song order, made in one pass over the catalogue and
// kept while its revision stays, so that a filter change is one cheap pass.
struct Facts {
    qint64 revision = -1;
    std::vector<int> years;  // 0: none
    std::vector<QString> formats;

    // Brings the facts up to the catalogue's revision.
    void refresh(const CatalogReader& catalog);
};

// Positions in catalog.songs() of the songs covered, in catalogue order. Handed ids that
// match no song are passed over. With `facts`, the filters read the years and formats there
// (refreshed first) instead of working them out per song.
std::vector<qsizetype> targets(const CatalogReader& catalog, Kind kind, const QSet<QString>& handed,
                               const Filter& filter, Facts* facts = nullptr);
// Every year a song has, newest first, without repeats.
QList<int> years(const CatalogReader& catalog);
// The same from facts already worked out.
QList<int> years(const Facts& facts);
// Every non-empty genre, without repeats, in code-point order.
QStringList genres(const CatalogReader& catalog);

// "n song(s) will be checked" with the singular for one.
QString countLine(size_t count);
// "• Title (Version)", the version left out when it is "Original Mix".
QString listLine(const Song& song);
// How many songs the list under the count shows at most.
inline constexpr int kListedSongs = 300;

}  // namespace BatchScope
