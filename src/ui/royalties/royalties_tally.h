#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <algorithm>
#include <optional>
#include <vector>

#include "model/compact_text.h"
#include "model/money_sum.h"
#include "model/record_id.h"
#include "model/record_list.h"
#include "ui/royalties/royalties_analysis.h"

class CatalogReader;
struct RoyaltyEntry;

// The figures of the "Royalties" screen and which lines are in view, kept so that neither a
// new filter nor a saved line costs the whole analysis again:
//
// - Each line's share is kept in a packed table by its store slot (a key: the slot less
//   the first slot seen, so a key names one line for as long as the line is stored).
// - Sums per month and source are kept over the lines in the reporting currency that
//   match the search, so a new period or source adds up kept sums; only the songs'
//   ranking and which lines are in view take a pass over the packed table (no record is
//   read). A new search text looks at the lines again (only those still matching when the
//   text grew).
// - A change notice names lines by id and their songs; the lines of those songs are
//   looked at again (the store's current ones and the ones kept here, for lines removed),
//   their old shares taken out and their new ones put in. Songs saved or removed are
//   looked at again too (a new title may match the search, a song gone names its lines
//   "Unknown"); no line moves between songs for that.
//
// A reload or a new currency calls for rebuild(). Main thread, like the store's lists it
// reads; the whole passes (rebuild, a new search) spread over the pool in chunks of lines
// while the main thread waits. Figures are summed per chunk and the chunks' sums added in
// chunk order. Amounts are summed exactly (MoneySum), so the figures come out the same to
// the bit however many threads took part and whatever lines came and went since a rebuild.
// The figures are drawn from the kept sums when next asked for, not at every change.
class RoyaltyTally {
public:
    using Key = qint32;
    static constexpr Key defaultChunk = 32768;

    // `linesPerChunk`: the lines one piece of pool work reads (tests take small ones to
    // cross many chunk edges).
    explicit RoyaltyTally(Key linesPerChunk = defaultChunk) : linesPerChunk_(std::max<Key>(1, linesPerChunk)) {}

    // What update() did to one line, for the ledger.
    struct LineChange {
        Key key;
        bool wasListed = false, listed = false;  // stored, in the reporting currency
        bool wasShown = false, shown = false;    // in view
        // Whether the line itself was saved, added or removed, so that its place in any
        // order of its values may have changed; otherwise only its song changed (its name,
        // and so whether the line matches the search), and the line keeps its values.
        bool ownValues = true;
    };
    struct Delta {
        std::vector<LineChange> lines;  // by key
        // The songs saved or removed that lines of the tally belong to (song slots: see
        // songOf()): the name the ledger shows for their lines may have changed.
        std::vector<qint32> songs;
        bool reload = false;  // not to be followed line by line: rebuild()
    };

    // Everything again from every line.
    void rebuild(const CatalogReader& catalog, RoyaltyFilter filter, const RoyaltyClock& clock);
    // Another period, source or search over the same lines (a new currency rebuilds).
    void refilter(const RoyaltyFilter& filter, const RoyaltyClock& clock);
    // Follows a change of the lines `lineIds` (saved, added or removed), which belong to the
    // songs `songIds` (before and after the change), and of the songs `savedSongs` (saved or
    // removed; their lines need not be named).
    Delta update(const CatalogReader& catalog, const QSet<QString>& lineIds, const QSet<QString>& songIds,
                 const QSet<QString>& savedSongs = {});
    // Lets go of every line, song and sum (the tally stands for no catalogue until rebuilt).
    void clear();

    const RoyaltyFigures& figures() const;
    const RoyaltyFilter& filter() const { return filter_; }
    // The first instant of the period in view (none for all time), as last reckoned.
    const std::optional<Date>& start() const { return start_; }
    // Whether months were reckoned in the clock's time zone and calendar (else: rebuild()).
    bool reckonsAs(const RoyaltyClock& clock) const;

    // The lines the table knows: keys run from 0 to keyCount() - 1.
    Key keyCount() const { return Key(lines_.size()); }
    RecordSlot slotOf(Key key) const { return RecordSlot{origin_ + key}; }
    std::optional<Key> keyOf(RecordSlot slot) const {
        const Key key = slot.value - origin_;
        return key >= 0 && key < keyCount() ? std::optional<Key>(key) : std::nullopt;
    }
    // Whether the line is stored and in the reporting currency (listed whatever the filter).
    bool listed(Key key) const { return lines_[size_t(key)].flags & kListed; }
    bool shown(Key key) const { return lines_[size_t(key)].flags & kShown; }
    // The slot of the line's song (one per song id the lines carry, the empty one included),
    // and that song's id and lines.
    qint32 songOf(Key key) const { return lines_[size_t(key)].song; }
    const RecordId& songId(qint32 song) const { return songs_[size_t(song)].id; }
    template <class Body>
    void forEachLineOf(qint32 song, const Body& body) const {
        for (Key key = songs_[size_t(song)].firstLine; key >= 0; key = lines_[size_t(key)].nextOfSong) body(key);
    }

private:
    enum Flag : quint8 { kListed = 1, kMatches = 2, kShown = 4 };
    struct Line {
        double amount = 0;
        qint32 month = -1;       // slot in months_
        qint32 source = -1;      // slot in sources_
        qint32 song = -1;        // slot in songs_ (lines without a song too)
        qint32 nextOfSong = -1;  // the next key of the same song, -1 at the end
        quint8 flags = 0;
    };
    struct Sum {
        MoneySum amount;  // exact: a sum kept line by line equals one added up afresh
        qint64 lines = 0;
        void add(double value, int sign);
        void add(const Sum& other);
    };
    struct SongEntry {
        RecordId id;
        qint32 stored = -1;  // the song's store slot, when a stored song has this very id
        Key firstLine = -1;  // the head of its lines' chain
        Sum inView;
    };
    // What a search reads of a song, kept apart from its entry: made only once searched.
    struct SearchTitle {
        QString text;              // the title in the search form, once made
        qint64 matchedQuery = -1;  // the query round `matches` answers
        bool matches = false;
        bool made = false;
    };
    struct Chunk;  // what one chunk of lines met, before its slots are shared out

    // Reads one stored line into the table (listed, its slots, whether it matches).
    void read(Key key, const RoyaltyEntry& line);
    void forget(Key key);
    void link(Key key);
    void unlink(Key key);
    // The whole-table passes: reads every line in chunks on the pool, then shares out the
    // chunks' months, sources and songs in chunk order (first met stays first met).
    void readAll(const RecordList<RoyaltyEntry>& stored);
    void readChunk(Chunk& chunk, const RecordList<RoyaltyEntry>& stored);
    void adopt(Chunk& chunk);
    // Matches the listed lines against the query (only those still matching when
    // `narrowing`) and sums the cells afresh.
    void matchAll(bool narrowing);
    template <class Body>
    void forChunks(const Body& body) const;
    // A song's title in the search form and whether it holds the query, for the current
    // query round. Touches that song's own search title alone, so songs can be prepared
    // side by side once searchTitles_ has room for every song.
    void prepareTitle(qint32 song);
    void prepareTitles();
    void roomForTitles();
    bool matches(const RoyaltyEntry& line, qint32 song) const;
    qint32 monthSlot(const Date& periodEnd);
    qint32 sourceSlot(const CompactText& source);
    // The slot of the line's song, made when new. A stored song's slot is found by its
    // store slot (`stored`, from storedSong()), any other id by hashing.
    qint32 songSlot(const RecordId& songId, qint32 stored);
    qint32 songSlot(const RecordId& songId) { return songSlot(songId, storedSong(songId)); }
    std::optional<qint32> findSong(const RecordId& songId) const;
    // The store slot of the song with exactly this id, less the first song slot; -1 for none.
    qint32 storedSong(const RecordId& songId) const;
    // A song saved or removed: where it is stored now, and its title to be looked at again.
    // The slot of its entry, when lines of the tally ever belonged to it.
    std::optional<qint32> refreshSong(const RecordId& songId);
    // The entry of a song no longer stored that was stored when its entry was made (such
    // entries are found by store slot, which the store no longer has for it).
    std::optional<qint32> findGoneSong(const RecordId& songId);
    void countInSums(const Line& line, int sign);
    bool inView(const Line& line) const;
    void setQuery(const QString& search);
    void selectLines();
    void publish() const;

    Key linesPerChunk_;
    const CatalogReader* catalog_ = nullptr;
    RoyaltyFilter filter_;
    std::optional<MonthStarts> monthStarts_;
    std::optional<Date> start_;
    QString query_;
    qint64 queryRound_ = 0;  // counts the queries set
    CompactText currency_;
    qint32 wantedSource_ = -1;  // slot of the chosen source; -1 for all

    qint32 origin_ = 0;  // the store slot of key 0
    std::vector<Line> lines_;
    std::vector<double> months_;            // month starts by slot, in the order first met
    std::vector<bool> monthInView_;         // by month slot, for the period
    std::vector<QString> sources_;          // by slot
    std::vector<CompactText> sourceTexts_;  // the same, as the lines hold them
    qint32 lastMonth_ = -1;                 // the month slot found last
    std::vector<std::vector<Sum>> cells_;   // [month slot][source slot], listed lines that match
    std::vector<SongEntry> songs_;
    std::vector<SearchTitle> searchTitles_;  // by song slot, once a search asked
    QHash<RecordId, qint32> songSlots_;      // songs not stored, or stored since the last rebuild
    std::vector<qint32> songByStored_;       // song slots by store slot (less the first), -1 for none
    qint32 songOrigin_ = 0;                  // the first song store slot
    qint32 lastSong_ = -1;                   // the song slot found last
    // The song slots found by store slot, by the hash of their ids: made when a song gone
    // from the store is first looked for, again once more songs were met.
    std::vector<std::pair<size_t, qint32>> songsByHash_;
    size_t songsHashed_ = 0;  // the songs met when songsByHash_ was made
    mutable RoyaltyFigures figures_;
    mutable bool figuresDue_ = false;  // the kept sums changed since the figures were drawn
};
