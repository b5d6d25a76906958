#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "model/credit.h"
#include "model/song.h"

class CatalogReader;
struct StoreChange;

// The fields of a song the rights table shows (copying whole songs would cost more than
// the rest of a row put together).
struct RightsSong {
    QString id, title, version, iswc, srNumber, paNumber;
    QString shownTitle;  // the song's displayTitle()

    static RightsSong of(const Song& song);
    const QString& displayTitle() const { return shownTitle; }
};

// One line of the rights table: a song with its writer credits, their split total and
// its uncleared samples.
struct RightsRow {
    RightsSong song;
    QList<Credit> writers;  // in the catalogue index's order
    double total = 0;       // sum of the writers' splits, in percent
    int openSamples = 0;    // sample clearances not yet resolved
    bool validIswc = false;
    QString haystack;         // title, artist, ISWC and ISRC, lower-cased, one space apart
    QStringList writerNames;  // the writers' names, lower-cased

    const QString& id() const { return song.id; }
    // 0 without writers, 2 when the total is within 0.001 of 100, else 1 (also for NaN).
    int splitStatus() const;
    bool balanced() const { return splitStatus() == 2; }
    // No writers, an unbalanced split, an open sample, or no valid ISWC.
    bool needsAttention() const;
    bool registered() const { return !song.srNumber.isEmpty() || !song.paNumber.isEmpty(); }
    // Whether the lower-cased query finds this row (the empty query finds every row).
    bool matches(const QString& query) const;
};

// One line of the writers table: every writer credit of one exact name.
struct WriterSummary {
    QString name;
    QStringList pros;        // distinct, non-empty, ascending by character code
    QStringList ipis;        // likewise
    QStringList publishers;  // likewise
    int songs = 0;           // distinct songs credited
    double avgShare = 0;     // sum of splits over the number of credits

    bool proConflict() const { return pros.size() >= 2; }
};

// The figures on the screen's tiles.
struct RightsCounts {
    int balanced = 0;        // rows shown (after the search) with a balanced split
    int validIswc = 0;       // songs of the whole catalogue
    int registered = 0;      // songs of the whole catalogue with an SR or PA number
    int openClearances = 0;  // every unresolved sample clearance, whatever its song
    int songs = 0;           // songs in the catalogue
};

// Who owns what across the catalogue: one row per song in title order, narrowed by the
// window's search, the writer summaries and the tile counts. Built once from the
// catalogue, then kept up to date by the store's change notices: a notice that names
// songs recomputes only those rows (a new title, a new or removed song sorts again), so a
// credit saved in the inspector costs a few rows, not a pass over the catalogue. Main
// thread; a pure class without widgets.
class RightsModel {
public:
    // The search text is lower-cased here (not trimmed).
    void setSearch(const QString& search);
    const QString& query() const { return query_; }

    // Reads everything again.
    void rebuild(const CatalogReader& catalog);
    // Follows one change notice. The rows whose song changed are listed in `changedRows`
    // (positions in rows()) when the order and the search result stayed as they were;
    // returns false when the row list itself changed (re-read it all).
    bool apply(const CatalogReader& catalog, const StoreChange& change, std::vector<int>* changedRows = nullptr);

    // The rows that match the search, in title order.
    const std::vector<const RightsRow*>& rows() const { return visible_; }
    // Those that need attention, in the same order.
    std::vector<const RightsRow*> problemRows() const;
    const RightsCounts& counts() const { return counts_; }

    // The writer summaries over the catalogue's credits, most songs first (then by name),
    // narrowed by the search on names.
    static std::vector<WriterSummary> writers(const CatalogReader& catalog, const QString& query);

    // Builds one row from the catalogue.
    static RightsRow makeRow(const CatalogReader& catalog, const Song& song);

private:
    void sortAll();
    void filter();
    void recount(const CatalogReader& catalog);

    QString query_;
    std::vector<RightsRow> all_;      // title order
    QHash<QString, int> positionOf_;  // song id → index in all_
    std::vector<const RightsRow*> visible_;
    RightsCounts counts_;
};
