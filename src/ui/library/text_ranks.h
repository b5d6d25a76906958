#pragma once

#include <QCollator>
#include <QCollatorSortKey>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

// Numbers that sort texts in the order people expect of names: letter case ignored and
// runs of digits compared by value ("Track 2" before "Track 10"). Texts the comparison
// holds equal share a rank. Once built, a text not seen before gets the midpoint between
// its neighbours, so one new text never moves the others; only when the numbers run out
// of room between two neighbours are all ranks renumbered (their order stays).
class TextRanks {
public:
    TextRanks();

    // The collation in use: the default locale, numeric, case-insensitive.
    static QCollator makeCollator();

    // Builds the ranks from every text that occurs (repeats allowed), in steps: add()
    // texts, then finish(). Until finish() the ranks are not ready.
    void start();
    // Adds one text; costs a sort key the first time a text is seen.
    void add(const QString& text);
    void finish();
    bool ready() const { return ready_; }

    // The rank of a text, placing it between its neighbours when it is new. `renumbered`
    // tells the caller that every earlier rank has changed (re-read them all).
    struct Placed {
        double rank;
        bool renumbered;
    };
    Placed place(const QString& text);
    // The rank of a text already placed or built.
    double rankOf(const QString& text) const { return rankOf_.value(text); }

private:
    void renumber();

    QCollator collator_;
    bool ready_ = false;
    // While building: the distinct texts and their sort keys.
    QHash<QString, qsizetype> seen_;
    std::vector<QString> pending_;
    std::vector<QCollatorSortKey> keys_;
    // Once built: the distinct texts in order with their ranks.
    std::vector<QString> sorted_;
    std::vector<double> ranks_;
    QHash<QString, double> rankOf_;
};
