#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "model/record_list.h"
#include "store/catalog_reader.h"

// Which songs a batch covers: the songs handed to the sheet, every song, or the songs that
// pass up to four filters, as slots in the catalogue's song list, so a count costs no
// copies. These are the rules, worked out from the whole catalogue; ScopeTargets keeps a
// sheet's songs in step with the catalogue's changes.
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

// Slots in catalog.songs() of the songs covered, in catalogue order, worked out from every
// song (ScopeTargets keeps them in step with changes). Handed ids that match no song are
// passed over.
std::vector<RecordSlot> targets(const CatalogReader& catalog, Kind kind, const QSet<QString>& handed,
                                const Filter& filter);
// Whether one song passes the filters. Its year (0: none) and master format are worked out
// here unless they are handed in (`format` null: not known).
bool passes(const CatalogReader& catalog, const Song& song, const Filter& filter,
            std::optional<int> year = std::nullopt, const QString* format = nullptr);
// Every year a song has, newest first, without repeats.
QList<int> years(const CatalogReader& catalog);
// Every non-empty genre, without repeats, in code-point order.
QStringList genres(const CatalogReader& catalog);

// "n song(s) will be checked" with the singular for one.
QString countLine(size_t count);
// "• Title (Version)", the version left out when it is empty or "Original Mix".
QString listLine(const Song& song);
// How many songs the list under the count shows at most.
inline constexpr int kListedSongs = 300;

}  // namespace BatchScope
