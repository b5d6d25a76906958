// The ordered rows every list follows the store with, seen through the item model adapter
// the views use: single changes arrive as insertions, removals, moves and changes, and
// only a new filter or a reload resets the model.
#include "app/core/ordered_rows.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QHash>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <functional>

#include "ui/kit/ordered_rows_model.h"

namespace {

// A list of titled records, shown by title (ties by id) when the title starts with the
// filter: the smallest list that has an order, a filter and rows to follow.
class Shelf : public OrderedRowsModel {
public:
    // The rows are kept in the order `before` gives, so `rows_` compares ids by the titles in
    // `titles_` at the moment it compares. Any change of a title therefore has to go through
    // `place`, or `rows_` falls out of order.
    Shelf() : rows_([this](const QString& a, const QString& b) { return before(a, b); }) {}

    // A record saved: new, retitled, or the same again.
    void save(const QString& id, const QString& title) {
        const bool known = titles_.contains(id);
        // The old row is found before the new title is stored, while the row still sits where the
        // old title sorted it. The `known` check matters because an unknown id has an empty title,
        // which would match an empty filter and be looked up though it has no row.
        const auto from = known && shows(id) ? rows_.find(id) : std::nullopt;
        titles_.insert(id, title);
        // `place` gets the old row (nullopt when the id was not shown), whether the id shows now,
        // and the model itself. The cases below expect it to produce an insert, a remove, a move
        // followed by a change, or a change alone.
        rows_.place(id, from, shows(id), *this);
    }
    void drop(const QString& id) {
        // An unknown id tells the views nothing, as the "remove unknown" case expects.
        if (!titles_.contains(id)) return;
        const auto from = shows(id) ? rows_.find(id) : std::nullopt;
        titles_.remove(id);
        // Passing false as the new visibility takes the row out. A hidden id has no old row, so
        // dropping it is silent.
        rows_.place(id, from, false, *this);
    }
    void setFilter(const QString& prefix) {
        // The filter and the rows both change inside `reset`, so views get one modelReset rather
        // than a row signal per id.
        reset([&] {
            filter_ = prefix;
            rows_.assignSorted(recomputed());
        });
    }
    // Everything read again, as after a restore.
    void reload(const QHash<QString, QString>& titles) {
        reset([&] {
            titles_ = titles;
            rows_.assignSorted(recomputed());
        });
    }

    // The rows as a full recompute gives them.
    QStringList expected() const {
        // This is the reference answer: the filter applied from scratch and sorted with the same
        // comparator, independent of how `rows_` was kept up to date.
        std::vector<QString> ids = recomputed();
        std::sort(ids.begin(), ids.end(), [this](const QString& a, const QString& b) { return before(a, b); });
        return titlesOf(ids);
    }
    QStringList shown() const { return titlesOf(rows_.keys()); }

    // The model is a flat table: no valid index has children, and each row has a title column and
    // an id column.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex& index, int role) const override {
        // `checkIndex` turns away invalid and out-of-range indexes before `rows_` is indexed. Only
        // DisplayRole has data.
        if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::DisplayRole) return {};
        const QString& id = rows_[index.row()];
        return index.column() == 0 ? titles_.value(id) : id;
    }

private:
    bool before(const QString& a, const QString& b) const {
        const QString& u = titles_[a];
        const QString& v = titles_[b];
        // Titles decide first and ids break ties. For example, "cello" and "zither" are both
        // titled Cello, so cello sorts first and zither lands in row 2 in the "equal titles by id"
        // case.
        return u != v ? u < v : a < b;
    }
    // This is a case-sensitive prefix test: with the filter "C", "Bell" is hidden while "Cello"
    // and "Clarinet" show.
    bool shows(const QString& id) const { return titles_.value(id).startsWith(filter_); }
    std::vector<QString> recomputed() const {
        std::vector<QString> ids;
        for (auto it = titles_.cbegin(); it != titles_.cend(); ++it)
            if (shows(it.key())) ids.push_back(it.key());
        return ids;
    }
    QStringList titlesOf(const std::vector<QString>& ids) const {
        QStringList out;
        for (const QString& id : ids) out << titles_.value(id);
        return out;
    }

    // Holds every record's title by id, shown or not, so a hidden record can show again when the
    // filter or its title changes.
    QHash<QString, QString> titles_;
    QString filter_;
    OrderedRows<QString> rows_;
};

// What the model told its views in one step.
struct Heard {
    // Fresh spies are made for each step, so each one holds only what that step emitted.
    QSignalSpy inserted, removed, moved, changed, resets;
    explicit Heard(Shelf& shelf)
        : inserted(&shelf, &QAbstractItemModel::rowsInserted),
          removed(&shelf, &QAbstractItemModel::rowsRemoved),
          moved(&shelf, &QAbstractItemModel::rowsMoved),
          changed(&shelf, &QAbstractItemModel::dataChanged),
          resets(&shelf, &QAbstractItemModel::modelReset) {}
    // Only the first insert, remove and move and the last dataChanged are read, and they are
    // listed in a fixed order. For rowsMoved, argument 4 is Qt's destination row counted in the
    // old order. So "move 0→3" puts the row before old row 3, which leaves it at row 2, where the
    // following change is reported.
    QString what() const {
        QStringList out;
        if (!resets.isEmpty()) out << QStringLiteral("reset");
        if (!inserted.isEmpty()) out << QStringLiteral("insert ") + QString::number(inserted[0][1].toInt());
        if (!removed.isEmpty()) out << QStringLiteral("remove ") + QString::number(removed[0][1].toInt());
        if (!moved.isEmpty())
            out << QStringLiteral("move ") + QString::number(moved[0][1].toInt()) + QStringLiteral("→") +
                       QString::number(moved[0][4].toInt());
        if (!changed.isEmpty())
            out << QStringLiteral("change ") + QString::number(changed.last()[0].toModelIndex().row());
        return out.join(QStringLiteral(", "));
    }
};

TEST(OrderedRowsTest, SingleChangesNeverResetOnlyAFilterOrAReloadDoes) {
    Shelf shelf;
    // Fatal mode makes the tester abort on any inconsistent signal or answer from the model.
    QAbstractItemModelTester tester(&shelf, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Ids are the lowercase titles, so the starting rows are Banjo, Drum and Fife.
    for (const char* title : {"Banjo", "Drum", "Fife"}) shelf.save(QString::fromLatin1(title).toLower(), title);

    struct Case {
        const char* step;
        std::function<void()> act;
        QStringList rows;
        QString heard;
    };
    // The cases run in order, each on the rows the previous one left. From "filter change" on,
    // only titles starting with C show. So retitling the hidden banjo is silent, and the reload
    // keeps Celesta and Cornet but not Viola.
    const Case cases[] = {
        {"insert", [&] { shelf.save("cello", "Cello"); }, {"Banjo", "Cello", "Drum", "Fife"}, "insert 1"},
        {"insert last", [&] { shelf.save("gong", "Gong"); }, {"Banjo", "Cello", "Drum", "Fife", "Gong"}, "insert 4"},
        {"retitle down",
         [&] { shelf.save("banjo", "Euphonium"); },
         {"Cello", "Drum", "Euphonium", "Fife", "Gong"},
         "move 0→3, change 2"},
        {"retitle up",
         [&] { shelf.save("gong", "Accordion"); },
         {"Accordion", "Cello", "Drum", "Euphonium", "Fife"},
         "move 4→0, change 0"},
        {"retitle in place",
         [&] { shelf.save("drum", "Drums"); },
         {"Accordion", "Cello", "Drums", "Euphonium", "Fife"},
         "change 2"},
        {"saved unchanged",
         [&] { shelf.save("cello", "Cello"); },
         {"Accordion", "Cello", "Drums", "Euphonium", "Fife"},
         "change 1"},
        {"equal titles by id",
         [&] { shelf.save("zither", "Cello"); },
         {"Accordion", "Cello", "Cello", "Drums", "Euphonium", "Fife"},
         "insert 2"},
        {"remove", [&] { shelf.drop("drum"); }, {"Accordion", "Cello", "Cello", "Euphonium", "Fife"}, "remove 3"},
        {"remove unknown", [&] { shelf.drop("harp"); }, {"Accordion", "Cello", "Cello", "Euphonium", "Fife"}, ""},
        {"filter change", [&] { shelf.setFilter("C"); }, {"Cello", "Cello"}, "reset"},
        {"leaves the filter", [&] { shelf.save("cello", "Bell"); }, {"Cello"}, "remove 0"},
        {"joins the filter", [&] { shelf.save("fife", "Clarinet"); }, {"Cello", "Clarinet"}, "insert 1"},
        {"hidden stays hidden", [&] { shelf.save("banjo", "Oboe"); }, {"Cello", "Clarinet"}, ""},
        {"whole reload",
         [&] {
             shelf.reload({{"a", "Cornet"}, {"b", "Viola"}, {"c", "Celesta"}});
         },
         {"Celesta", "Cornet"},
         "reset"},
    };
    for (const Case& c : cases) {
        Heard heard(shelf);
        c.act();
        EXPECT_EQ(shelf.shown(), c.rows) << c.step;
        // Besides matching the literal rows, each step must also match the full recompute.
        EXPECT_EQ(shelf.shown(), shelf.expected()) << c.step;
        EXPECT_EQ(heard.what(), c.heard) << c.step;
    }
}

TEST(OrderedRowsTest, RandomChangesEndWhereAFullRecomputeDoes) {
    Shelf shelf;
    QAbstractItemModelTester tester(&shelf, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The filter is set before the spy exists, so the reset it causes is not counted.
    shelf.setFilter("B");
    QSignalSpy resets(&shelf, &QAbstractItemModel::modelReset);
    QRandomGenerator random(46);
    // Titles start with A, B or C, so about a third of them pass the B filter.
    const auto title = [&] { return QString(QChar(u'A' + random.bounded(3))) + QString::number(random.bounded(40)); };
    for (int step = 0; step < 2000; ++step) {
        const QString id = QString::number(random.bounded(60));
        // One step in five drops an id, known or not. The other steps save one of 60 ids, often an
        // existing one under a new title.
        if (random.bounded(5) == 0)
            shelf.drop(id);
        else
            shelf.save(id, title());
    }
    EXPECT_EQ(shelf.shown(), shelf.expected());
    // Guards against the comparison passing on two empty lists.
    EXPECT_FALSE(shelf.shown().isEmpty());
    EXPECT_EQ(resets.count(), 0);
}

TEST(OrderedRowsTest, ManyChangesAreBetterTakenAsAReload) {
    // The boundaries are pinned here. At 1000 rows, 64 changes still go row by row and 65 prefer a
    // reload. At 100,000 rows the line lies between 1000 and 1001.
    EXPECT_FALSE(OrderedRows<int>::prefersReload(64, 1000));
    EXPECT_TRUE(OrderedRows<int>::prefersReload(65, 1000));
    EXPECT_FALSE(OrderedRows<int>::prefersReload(1000, 100'000));
    EXPECT_TRUE(OrderedRows<int>::prefersReload(1001, 100'000));
}

}  // namespace
