#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/ordered_rows.h"
#include "ui/library/library_filter.h"
#include "ui/library/library_row.h"
#include "ui/library/sort_order.h"
#include "ui/library/text_ranks.h"

class CatalogReader;

// The library's own index of the catalogue's songs: one compact row per song (its texts
// shared with the catalogue), the sort ranks and catalogue order as columns of 32-bit
// numbers, the songs in sort order (the catalogue's order, stable-sorted by the table's sort order)
// and the visible rows, which are that order filtered in one pass, so they need no
// sorting of their own.
//
// - A filter that narrows the previous one (a further keystroke) tests only the rows
//   shown; any other filter tests every song.
// - Sorting by a text column compares collated ranks made once per column; a change of
//   the sort is one sort of numbers.
// - A change of a few songs re-places each one by binary search (OrderedRows) and reports
//   it as one row change, move, insertion or removal (RowListener), never as a rebuild.
// - Search texts and ranks are made on first need, or beforehand in slices (prepare()).
//
// Main thread only (it reads the live catalogue).
class LibraryIndex {
public:
    LibraryIndex();
    ~LibraryIndex();

    // Loads every song of the catalogue anew; keeps filter and sort order.
    void rebuild(const CatalogReader& catalog, const QString& currency);
    // Follows a change of these songs (added, changed, removed, or only their derived
    // values such as earnings).
    void update(const CatalogReader& catalog, const QSet<QString>& songIds, const QString& currency,
                RowListener& listener);
    // Whether a change of this many songs is better taken as a rebuild.
    bool prefersRebuild(qsizetype changedSongs) const;

    // Each recomputes the visible rows; returns whether they changed.
    bool setFilter(const CatalogReader& catalog, const LibraryFilter& filter);
    bool setSortOrder(const SortOrder& order);
    const LibraryFilter& filter() const { return filter_; }
    const SortOrder& sortOrder() const { return sortOrder_; }

    // Songs in the index, and the visible ones.
    qsizetype total() const { return qsizetype(slotOf_.size()); }
    qsizetype rowCount() const { return visible_.size(); }
    const LibraryRow& row(qsizetype visibleRow) const { return rows_[size_t(visible_[visibleRow])]; }
    // The reporting currency the earnings are in.
    const QString& currency() const { return currency_; }
    const LibraryRow* find(const QString& id) const;
    // The visible row of a song, when it shows.
    std::optional<qsizetype> rowOf(const QString& id) const;
    // The ids of the visible rows, in order (tests).
    QStringList visibleIds() const;

    // The genres the songs carry, each once, empty ones left out, in character code order.
    QStringList genres() const;
    // Whether genres() changed since the last call of this.
    bool takeGenresChanged();

    // Builds search texts and sort ranks for at most `budget`; true once all are built.
    bool prepare(const CatalogReader& catalog, std::chrono::milliseconds budget);
    bool prepared() const;

private:
    using Clock = std::chrono::steady_clock;
    struct RankBuild {
        TextRanks ranks;
        qsizetype nextSlot = 0;  // while building: the next row to add
        bool started = false;
    };

    // Where a row's search text lies in the shared buffer (in bytes); offset −1 until it
    // is made. A text is kept one byte per character when every character fits, else as
    // UTF-16 (`wide`), two bytes each.
    struct SearchSpan {
        qint32 offset = -1;
        std::uint32_t length : 31 = 0;  // in characters
        std::uint32_t wide : 1 = 0;
    };

    double sortValue(int slot, LibraryColumn column) const;
    bool before(int a, int b) const;
    bool passes(int slot) const;
    bool searchReady(int slot) const { return searchSpans_[size_t(slot)].offset >= 0; }
    bool searchMatches(int slot) const;
    void appendSearchText(SearchSpan& span, QStringView text);
    // Drops the waste between the texts.
    void packSearchTexts();

    void sortMaster();
    void refilter(const std::vector<int>& from);
    // Builds what the filter and the sort need now.
    void ensureSearchTexts(const CatalogReader& catalog);
    void ensureRanks(LibraryRow::TextColumn column);
    bool buildRanks(LibraryRow::TextColumn column, std::optional<Clock::time_point> deadline);
    bool buildSearchTexts(const CatalogReader& catalog, std::optional<Clock::time_point> deadline);
    void makeSearchText(const CatalogReader& catalog, int slot);
    void forgetSearchText(int slot);
    // Ranks and catalogue order of one new or changed row.
    void placeRanks(int slot);
    void placeOrder(const CatalogReader& catalog, int slot);
    void countGenre(const CompactText& genre, int delta);

    int addSlot();
    void removeSlot(int slot);

    // By slot: the rows, their places in the catalogue's order, and per text column the
    // collated ranks (while a column's ranks are being built, the numbers its TextRanks
    // gave the texts).
    std::vector<LibraryRow> rows_;
    std::vector<std::int32_t> order_;
    std::array<std::vector<TextRanks::Rank>, LibraryRow::textColumnCount> textRank_;
    std::vector<int> freeSlots_;
    QHash<RecordId, int> slotOf_;
    OrderedRows<int> master_;   // live slots in sort order
    OrderedRows<int> visible_;  // master_ filtered
    LibraryFilter filter_;
    std::unique_ptr<TokenMatcher> matcher_;
    SortOrder sortOrder_;
    RowTexts texts_;
    std::array<RankBuild, LibraryRow::textColumnCount> ranks_;
    // Every row's lower-cased search text, one after the other in one buffer, so a search
    // runs through memory in few cache lines; a changed row's old text is left as waste
    // until it outweighs the rest.
    QByteArray searchBuffer_;
    std::vector<SearchSpan> searchSpans_;
    qsizetype searchWaste_ = 0;
    qsizetype searchMissing_ = 0;
    qsizetype searchNext_ = 0;
    QHash<CompactText, int> genreCounts_;
    bool genresChanged_ = true;
    QString currency_;
};
