#pragma once

#include <QCollator>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/core/ordered_rows.h"
#include "model/compact_text.h"
#include "model/record_id.h"

class CatalogReader;
struct Song;
struct StoreChange;

// One line of the rights table: what the table shows and orders by of one song, with
// its writer credits' count and split total and its uncleared samples. Texts are held as
// the catalogue holds them; the writers' own texts are read from the catalogue when a
// cell shows them.
struct RightsRow {
    RecordId id;
    CompactText title;  // as stored: the order compares it; displayTitle() shows "Untitled"
    CompactText version;
    CompactText iswc;
    std::int32_t position = 0;     // the song's place in the catalogue, for titles that compare equal
    double total = 0;              // sum of the writers' splits, in percent
    std::int32_t writers = 0;      // writer credits
    std::int32_t openSamples = 0;  // sample clearances not yet resolved
    bool validIswc = false;
    bool srNumber = false;  // whether the song carries one
    bool paNumber = false;

    // 0 without writers, 2 when the total counts as 100 (SplitRules::balanced), else 1.
    int splitStatus() const;
    bool balanced() const { return splitStatus() == 2; }
    // No writers, an unbalanced split, an open sample, or no valid ISWC.
    bool needsAttention() const;
    bool registered() const { return srNumber || paNumber; }
    QString displayTitle() const;
};

// The figures on the screen's tiles.
struct RightsCounts {
    int balanced = 0;        // rows matching the search (whatever the problems switch) with a balanced split
    int validIswc = 0;       // songs of the whole catalogue
    int registered = 0;      // songs of the whole catalogue with an SR or PA number
    int openClearances = 0;  // every unresolved sample clearance, whatever its song
    int songs = 0;           // songs in the catalogue

    friend bool operator==(const RightsCounts&, const RightsCounts&) = default;
};

// Who owns what across the catalogue: one row per song in title order (the user's
// locale, case ignored; equal titles in catalogue order; untitled first), narrowed by
// the window's search and the problems switch, and the tile counts.
//
// Built once from the catalogue (load() on any thread, from a snapshot say, then adopt();
// or rebuild() for both at once), then kept by the store's notices record by record:
// apply() re-places the rows of the songs a notice names on OrderedRows (a retitle is a
// move) and patches the counts from those rows, reporting each step to the listener. A
// new search or problems switch is a new filter (the view resets around setSearch() and
// setProblemsOnly()). The lower-cased search texts are made for the first search and then
// kept. Rows are held by slot and handed out as copies. Main thread, but for load(); no
// widgets.
class RightsModel {
public:
    // What a search reads of a row: its song's title, artist, ISWC and ISRC as one
    // lower-cased text, and each writer's lower-cased name.
    struct SearchText {
        QString fields;
        QStringList writers;
    };
    // Every row read from a catalogue, in title order, with the catalogue-wide counts.
    struct Loaded {
        std::vector<RightsRow> rows;  // by slot
        std::vector<bool> alive;      // false for a second song with an id already seen
        QHash<RecordId, int> slotOf;
        std::vector<int> order;               // the live slots in title order
        std::vector<SearchText> searchTexts;  // by slot, when loaded for a search
        bool searched = false;
        QSet<RecordId> openSamples;
        RightsCounts counts;  // all but the balanced count, which follows the search
    };

    RightsModel();
    RightsModel(const RightsModel&) = delete;
    RightsModel& operator=(const RightsModel&) = delete;

    // Reads every song of a catalogue, with the search texts of a (lower-cased) query when
    // it is not empty. Any thread, with a catalogue no one writes meanwhile; spreads over
    // the pool.
    static Loaded load(const CatalogReader& catalog, const QString& query);
    // Takes the rows in (the view resets around it); `catalog` is the one followed from now
    // on, for search texts the load did not make.
    void adopt(Loaded loaded, const CatalogReader& catalog);
    // Both at once.
    void rebuild(const CatalogReader& catalog);
    // Whether a notice is better taken as a rebuild than followed row by row.
    bool wantsRebuild(const StoreChange& change) const;
    // Follows a notice that does not want a rebuild.
    void apply(const CatalogReader& catalog, const StoreChange& change, RowListener& listener);

    // The search, lower-cased here (not trimmed); the problems switch. Each is a new filter.
    void setSearch(const CatalogReader& catalog, const QString& search);
    void setProblemsOnly(bool on);
    const QString& query() const { return query_; }
    bool problemsOnly() const { return problemsOnly_; }

    // The rows shown, in title order. A row is handed out as a copy (a few shared texts and
    // numbers), so nothing read from the model can outlive what it was read from.
    qsizetype rowCount() const { return shown_.size(); }
    RightsRow row(qsizetype at) const { return rows_[size_t(shown_[at])]; }
    std::optional<qsizetype> rowOf(const QString& songId) const;
    // The song ids of the rows shown, in order (tests).
    QStringList shownIds() const;
    const RightsCounts& counts() const { return counts_; }

    // One row from the catalogue.
    static RightsRow makeRow(const CatalogReader& catalog, const Song& song);

private:
    bool before(int a, int b) const;
    bool matches(int slot) const;
    bool shows(int slot) const;
    void refilter();
    void ensureSearchTexts(const CatalogReader& catalog);
    // A row's part of the counts, taken out (-1) or put in (+1).
    void count(int slot, int sign);
    int addSlot();
    void followSong(const CatalogReader& catalog, const QString& id, RowListener& listener);

    QCollator collator_;
    std::vector<RightsRow> rows_;          // by slot
    std::vector<bool> alive_;              // by slot
    std::vector<SearchText> searchTexts_;  // by slot, once a search needed them
    bool searchTextsMade_ = false;
    std::vector<int> freeSlots_;
    QHash<RecordId, int> slotOf_;
    OrderedRows<int> sorted_;  // every row in title order
    OrderedRows<int> shown_;   // sorted_ filtered by the search and the problems switch
    QString query_;
    bool problemsOnly_ = false;
    RightsCounts counts_;
    QSet<RecordId> openSamples_;  // the unresolved clearances of the whole catalogue
};
