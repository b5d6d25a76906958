#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringMatcher>
#include <map>
#include <optional>
#include <vector>

#include "model/compact_text.h"
#include "model/record_id.h"
#include "ui/royalties/royalties_analysis.h"

class CatalogReader;
struct RoyaltyEntry;

// The lines in view and the running sums behind the royalties figures, kept line by line:
// after a change of a few lines their old shares are taken out and their new ones put in,
// so one saved line costs a pass over the line ids, not the whole analysis again.
//
// It follows the lines by their place in the store's list, which changes as the list does:
// a save replaces a line in place, a new line is appended, a removal frees its slot (the
// other lines keep their order, those after it one place nearer the front), and
// every line changed in place belongs to one of the songs a change notice names (a line
// without a song to the empty id). Anything else (a reload, a new currency, renamed or
// deleted songs) calls for rebuild().
class RoyaltyTally {
public:
    // What an update did to the lines in view, for the ledger.
    struct Delta {
        // Old store position → new one (-1: erased); empty when no line moved.
        std::vector<qint32> moved;
        // Lines in view before and no longer, or changed: by their old position.
        std::vector<qsizetype> leaving;
        // Lines in view now that were not, or changed: by their new position.
        std::vector<qsizetype> entering;
    };

    // Everything again from every line.
    void rebuild(const CatalogReader& catalog, const RoyaltyFilter& filter, const RoyaltyClock& clock);
    // Follows the store's list after changes to lines of `songIds` (and appended or removed lines).
    Delta update(const CatalogReader& catalog, const QSet<QString>& songIds);

    const RoyaltyFigures& figures() const { return figures_; }

private:
    struct Share {
        RecordId id;
        bool inView = false;
        double amount = 0;
        double month = 0;
        qint32 source = -1;  // slot in sources_
        qint32 song = -1;    // slot in songs_; -1 without a song id
    };
    struct Sum {
        QString key;  // the source, or the song id
        double amount = 0;
        qint64 lines = 0;
    };
    struct Month {
        qint64 lines = 0;
        std::vector<Sum> bySource;  // by source slot; `lines` 0 where the month has none
    };

    // Fills in everything of a share but the id.
    void evaluate(Share& share, const RoyaltyEntry& line);
    qint32 sourceSlot(const CompactText& source);
    bool passes(const RoyaltyEntry& line);
    const QString& loweredTitle(const QString& songId);
    qint32 slotOf(std::vector<Sum>& sums, QHash<QString, qint32>& slotByKey, const QString& key);
    void count(const Share& share, int sign);
    void publish(const QSet<qint32>& songsTouched, bool allSongs);

    const CatalogReader* catalog_ = nullptr;
    RoyaltyFilter filter_;
    std::optional<Date> start_;
    QString query_;
    QStringMatcher matcher_;
    std::optional<MonthStarts> months_;
    QHash<QString, QString> titles_;  // song id → lower-cased stored title, for the search

    std::vector<Share> shares_;  // by store position
    qint64 revision_ = -1;       // the catalogue's revision the shares' ids are of
    std::vector<Sum> sources_;
    QHash<QString, qint32> sourceSlots_;
    std::vector<Sum> songs_;
    QHash<QString, qint32> songSlots_;
    std::map<double, Month> monthly_;
    double total_ = 0;
    qint64 inView_ = 0;
    std::vector<qint32> songRanking_;  // song slots with lines in view, as figures_.songs
    QSet<qint32> touched_;             // song slots whose sums changed since publishing
    bool tracking_ = false;            // whether to note them (updates only)
    RoyaltyFigures figures_;
};
