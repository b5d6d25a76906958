#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "model/record_list.h"
#include "store/catalog_reader.h"
#include "ui/batch/batch_scope.h"

struct StoreChange;

// The songs a batch covers, kept in step with the catalogue: choosing a scope, a handed set
// or a filter looks at every song once; after that a change notice looks only at the songs
// it names (a whole-catalogue notice starts over). The songs are kept as their slots in the
// catalogue's song list, which ascend in its order and stay while a song does.
//
// The year, genre and format of every song, which the year and format filters and the
// year and genre choices need, are worked out the first time one of them is asked for and
// kept in step the same way. Main thread, against the live catalogue it is handed.
class ScopeTargets {
public:
    // Looks at every song of the catalogue.
    void reset(const CatalogReader& catalog, BatchScope::Kind kind, const QSet<QString>& handed,
               const BatchScope::Filter& filter);

    struct Followed {
        bool targets = false;  // a covered song came, went or changed
        bool choices = false;  // the year, release or genre choices may have changed
    };
    // Follows one change notice of the catalogue.
    Followed follow(const CatalogReader& catalog, const StoreChange& change);

    BatchScope::Kind kind() const { return kind_; }
    const QSet<QString>& handed() const { return handed_; }
    const BatchScope::Filter& filter() const { return filter_; }
    // The covered songs' slots in the catalogue's song list, in catalogue order.
    const std::vector<RecordSlot>& covered() const { return slots_; }

    // Every year a song has, newest first; every non-empty genre in code-point order.
    QList<int> years(const CatalogReader& catalog);
    QStringList genres(const CatalogReader& catalog);

private:
    struct SongFacts {
        int year = 0;    // none: 0
        QString genre;   // as the song has it
        QString format;  // as BatchScope::formatOf() gives it, shared with formats()
        bool live = false;
    };

    bool passes(const CatalogReader& catalog, RecordSlot slot, const Song& song);
    bool needsFacts() const;
    void buildFacts(const CatalogReader& catalog);
    // Brings one song's facts up to date; whether a choice came or went.
    bool refreshFacts(const CatalogReader& catalog, RecordSlot slot, const Song& song);
    // Drops the facts and slots of songs no longer in the catalogue.
    Followed dropGone(const CatalogReader& catalog);
    bool count(const SongFacts& facts, int step);

    BatchScope::Kind kind_ = BatchScope::Kind::all;
    QSet<QString> handed_;
    BatchScope::Filter filter_;
    std::vector<RecordSlot> slots_;

    bool factsBuilt_ = false;
    std::int32_t base_ = 0;  // the slot of facts_[0]
    std::vector<SongFacts> facts_;
    std::map<int, int, std::greater<>> yearCounts_;
    std::map<QString, int> genreCounts_;
};
