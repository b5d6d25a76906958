#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/core/ordered_rows.h"
#include "model/record_id.h"
#include "model/release.h"

class CatalogReader;

// What one release card shows, made from the catalogue when the card is painted.
struct ReleaseCardData {
    QString id;
    QString title;       // "Untitled release" when empty
    QString seed;        // the stored title, for the artwork placeholder
    QString typeArtist;  // "Album · Artist"
    QString status;
    QString countDate;    // "3 tracks · Mar 1, 2026"
    QString artworkPath;  // the release's own, else its first track's song's, else empty
    bool released = false;

    friend bool operator==(const ReleaseCardData&, const ReleaseCardData&) = default;
};

namespace ReleasesList {

// The card of a release, read from the catalogue.
ReleaseCardData card(const CatalogReader& catalog, const Release& release);
// The release's artwork, else the artwork of its first track's song.
QString artworkPath(const CatalogReader& catalog, const Release& release);
// "N release(s) · singles, EPs and albums with full tracklists".
QString subtitle(qsizetype releases);

}  // namespace ReleasesList

// The release list: the releases the window's search finds (in title, artist, UPC,
// catalog number or type, any case), newest release date first, undated ones first of
// all, equal dates in the catalogue's order.
//
// Read once from the catalogue (rebuild()), then kept by release ids (follow()): each
// release a notice names is re-placed on OrderedRows and reported to the listener (a new
// date is a move). A new search is a new filter (the view resets around setSearch()). The
// rows keep what the order and the search read; a card's texts are made only when it is
// painted (ReleasesList::card). Main thread; no widgets.
class ReleaseRows {
public:
    ReleaseRows();
    ReleaseRows(const ReleaseRows&) = delete;
    ReleaseRows& operator=(const ReleaseRows&) = delete;

    // Reads every release again (the view resets around it).
    void rebuild(const CatalogReader& catalog);
    // Whether following this many releases is better taken as a rebuild.
    bool wantsRebuild(qsizetype changedReleases) const;
    // Follows these releases: saved, added or removed.
    void follow(const CatalogReader& catalog, const QSet<QString>& releaseIds, RowListener& listener);
    // The search, lower-cased here (not trimmed); an empty one passes every release.
    void setSearch(const QString& search);

    qsizetype rowCount() const { return shown_.size(); }
    QString idAt(qsizetype row) const { return rows_[size_t(shown_[row])].id; }
    std::optional<qsizetype> rowOf(const QString& releaseId) const;
    // The release ids shown, in order (tests).
    QStringList shownIds() const;

private:
    struct Row {
        RecordId id;
        double newest = 0;          // the release date in seconds; undated ones +∞
        std::int32_t position = 0;  // the release's place in the catalogue
        QString haystack;           // title, artist, UPC, catalog number and type, lower-cased
    };

    bool before(int a, int b) const;
    bool shows(int slot) const;
    void fill(Row& row, const Release& release, std::int32_t position) const;
    void refilter();

    std::vector<Row> rows_;  // by slot
    std::vector<int> freeSlots_;
    QHash<RecordId, int> slotOf_;
    OrderedRows<int> sorted_;  // every release in list order
    OrderedRows<int> shown_;   // sorted_ narrowed by the search
    QString query_;
};
