#pragma once

#include <QStringList>
#include <array>
#include <vector>

#include "app/core/ordered_rows.h"
#include "ui/health/health_tally.h"
#include "ui/kit/ordered_rows_model.h"

class AppContext;

// The problem cards of the health screen's by-problem view: one row per group of the tally
// (a kind at one severity) with songs that pass the focus and the search, in the tally's
// card order. Rows are group keys; what a card shows is read from the tally when it is
// drawn, and an open card's lines (song name, issue detail, tab) are made once per change.
//
// follow() brings the rows in line with the tally after a change, a focus or a search,
// one card at a time through ordered rows: removals, insertions, moves and row changes, so
// the view keeps its scroll position and its laid-out heights and never resets. The rows
// order by the song counts they were last told, so that each card is re-placed among cards
// whose counts are as they were when they were placed.
class ProblemCardModel : public OrderedRowsModel {
    Q_OBJECT

public:
    using GroupKey = HealthTally::GroupKey;

    // One line of an open card.
    struct Line {
        QString songId;
        QString name;  // the song's display title, "Song" for one that is gone
        QString detail;
        DetailTab tab = DetailTab::overview;
    };

    // `open`: the cards shown open (the screen keeps the set while it lives).
    ProblemCardModel(AppContext& app, const HealthTally& tally, const std::vector<GroupKey>& open,
                     QObject* parent = nullptr);

    // Brings the rows in line with the tally. After a new focus or search every card's
    // lines are made anew; otherwise those of cards whose count changed or that touch()
    // named.
    void follow(bool newFilter);
    // The songs of these groups changed (a store change): their lines are made anew.
    void touch(GroupKey key);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const std::vector<GroupKey>& rows() const { return rows_.keys(); }
    int rowOf(GroupKey key) const;
    GroupKey key(int row) const { return rows_[row]; }
    bool isOpen(int row) const;
    // How many songs of the card pass (and issues: a song has one of a kind).
    qsizetype songCount(int row) const;
    // The first lines of an open card (at most HealthFigures::kCardRows), made when asked.
    const std::vector<Line>& lines(int row) const;
    // The ids of every song of the card, in stored order.
    QStringList songIds(int row) const;
    // Changes whenever a card's content changes, for cached heights.
    quint64 version(int row) const;

    // Tells the view that the card of this row opened or closed.
    void openChanged(GroupKey key);

private:
    struct Card {
        quint64 version = 0;
        quint64 told = 0;  // the version the view was last told of
        qsizetype count = 0;
        bool linesMade = false;
        std::vector<Line> lines;
    };
    void remake(Card& card);
    Card& card(GroupKey key) const;

    AppContext& app_;
    const HealthTally& tally_;
    const std::vector<GroupKey>& open_;
    OrderedRows<GroupKey> rows_;
    mutable std::array<Card, size_t(kHealthKindCount) * 3> cards_;
    quint64 nextVersion_ = 1;
};
