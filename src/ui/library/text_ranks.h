#pragma once

#include <QCollator>
#include <QCollatorSortKey>
#include <QHash>
#include <QString>
#include <cstdint>
#include <vector>

#include "model/compact_text.h"

// Numbers that sort texts in the order people expect of names: letter case ignored and
// runs of digits compared by value ("Track 2" before "Track 10"). Texts the comparison
// holds equal share a rank. Ranks are 32-bit, spread evenly over their range when built.
// Once built, a text not seen before gets the midpoint between its neighbours, so one
// new text never moves the others; only when no number is left between two neighbours
// are all ranks renumbered (their order stays), and the caller maps its ranks anew.
//
// The texts are held as the catalogue holds them (CompactText shares their storage).
class TextRanks {
public:
    using Rank = std::int32_t;

    TextRanks();

    // The collation in use: the default locale, numeric, case-insensitive.
    static QCollator makeCollator();

    // Builds the ranks from every text that occurs (repeats allowed), in steps: add()
    // texts, then finish(). Until finish() the ranks are not ready.
    void start();
    // Adds one text and returns a number for it, the same for each repeat of the text,
    // which finish() turns into its rank (rankOfAdded). Costs a sort key the first time
    // a text is seen.
    qint32 add(const CompactText& text);
    void finish();
    bool ready() const { return ready_; }
    // After finish(): the rank of the text add() numbered `added`.
    Rank rankOfAdded(qint32 added) const { return addedRank_[size_t(added)]; }
    // Lets go of what rankOfAdded() needs, once every caller has its ranks.
    void dropAdded();

    // The rank of a text, placing it between its neighbours when it is new. When
    // `renumbered`, every earlier rank has changed: remapped() gives each one's new value.
    struct Placed {
        Rank rank;
        bool renumbered;
    };
    Placed place(const CompactText& text);
    // After a place() that renumbered: the new value of a rank given out before it.
    Rank remapped(Rank before) const;

private:
    // Spreads `count` classes evenly over the range; the i-th class's rank.
    static Rank spread(size_t i, size_t count);
    void renumber();

    QCollator collator_;
    bool ready_ = false;
    // While building: the distinct texts and their sort keys.
    QHash<CompactText, qint32> seen_;
    std::vector<CompactText> pending_;
    std::vector<QCollatorSortKey> keys_;
    std::vector<Rank> addedRank_;
    // Once built: distinct texts in order with their ranks (equal texts, equal ranks).
    std::vector<CompactText> sorted_;
    std::vector<Rank> ranks_;
    // After a renumbering: the ranks before it and after it, entry by entry.
    std::vector<Rank> before_;
    std::vector<Rank> after_;
};
