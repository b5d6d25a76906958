/*
 * Serves the ledger as a table whose rows are store positions kept in rows_; each cell is read and
 * formatted from the store's record only when the view asks. setLines replaces the rows wholesale
 * and re-applies the current sort. sort reorders rows_ in place and moves the view's persistent
 * indexes to the same lines by id. Song column text is cached in songTitles_, which display and
 * sorting share and each reset clears.
 */
#include "ui/screens/royalties_ledger_model.h"

#include <QFont>
#include <algorithm>

#include "model/fmt.h"
#include "store/catalog_reader.h"
#include "ui/screens/royalties_analysis.h"

RoyaltyLedgerModel::RoyaltyLedgerModel(const CatalogReader& catalog, QObject* parent)
    : QAbstractTableModel(parent), catalog_(catalog) {}

// The cache is cleared because the store's songs may have changed since the last set of lines.
// applySort runs inside the reset, so new lines appear already in the current order.
void RoyaltyLedgerModel::setLines(std::vector<qsizetype> positions) {
    beginResetModel();
    rows_ = std::move(positions);
    songTitles_.clear();
    applySort();
    endResetModel();
}

// row must lie below rowCount; it is looked up unchecked.
const RoyaltyEntry& RoyaltyLedgerModel::line(int row) const { return catalog_.royalties()[size_t(rows_[size_t(row)])]; }

QString RoyaltyLedgerModel::lineId(int row) const { return line(row).id; }

// Callable from const methods because songTitles_ is mutable; each song id is resolved once per
// reset.
QString RoyaltyLedgerModel::songTitle(int row) const {
    const QString& songId = line(row).songId;
    auto it = songTitles_.find(songId);
    if (it == songTitles_.end()) it = songTitles_.insert(songId, RoyaltyAnalysis::ledgerSongTitle(catalog_, songId));
    return *it;
}

int RoyaltyLedgerModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int RoyaltyLedgerModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columnTotal); }

QVariant RoyaltyLedgerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const RoyaltyEntry& entry = line(index.row());
    // Returns the line's id as text, for callers that track a row by its line.
    if (role == idRole) return entry.id.toQString();
    if (role == Qt::TextAlignmentRole) {
        // The units and amount columns align right, every other column left.
        const bool number = index.column() == units || index.column() == amount;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (role == Qt::FontRole && index.column() == amount) {
        QFont font;
        font.setWeight(QFont::DemiBold);
        return font;
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    switch (Column(index.column())) {
        case periodEnd:
            return Fmt::date(entry.periodEnd);
        case song:
            return songTitle(index.row());
        case source:
            return entry.source.toQString();
        case payer:
            return entry.payer.toQString();
        case units:
            // Units below 1 show as a dash, so zero units read as none.
            return entry.units < 1 ? QStringLiteral("—") : Fmt::number(entry.units);
        case amount:
            return Fmt::money(entry.amount, entry.currency);
        case columnTotal:
            break;
    }
    return {};
}

QVariant RoyaltyLedgerModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // Indexed by Column, so this order must match the enum.
    static const char* const titles[] = {"Period end", "Song", "Source", "Payer", "Units", "Amount"};
    return section >= 0 && section < columnTotal ? QString::fromUtf8(titles[section]) : QVariant();
}

// Before the reorder, each persistent index's line id is recorded. After it, each index is pointed
// at the row now holding that line, keeping its column, so selections follow their lines.
// Out-of-range columns leave everything unchanged.
void RoyaltyLedgerModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnTotal) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<QString> ids;
    ids.reserve(size_t(before.size()));
    for (const QModelIndex& index : before) ids.push_back(lineId(index.row()));
    sortColumn_ = Column(column);
    sortOrder_ = order;
    applySort();
    if (!before.isEmpty()) {
        QHash<QString, int> rowOf;
        for (int row = 0; row < int(rows_.size()); ++row) rowOf.insert(lineId(row), row);
        QModelIndexList after;
        for (qsizetype i = 0; i < before.size(); ++i)
            after.append(index(rowOf.value(ids[size_t(i)]), before[i].column()));
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// The sort is stable, so rows with equal keys keep the order they had before. Right after setLines
// that is store order; after another sort it is that sort's order.
void RoyaltyLedgerModel::applySort() {
    const RecordList<RoyaltyEntry>& lines = catalog_.royalties();
    const bool descending = sortOrder_ == Qt::DescendingOrder;
    // Each key sorts through a small array beside the positions, so the comparison does
    // not chase the records.
    const auto byKey = [&](auto keyOf) {
        using Key = decltype(keyOf(lines.front()));
        std::vector<std::pair<Key, qsizetype>> keyed;
        keyed.reserve(rows_.size());
        for (const qsizetype at : rows_) keyed.emplace_back(keyOf(lines[size_t(at)]), at);
        std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
            // Descending swaps the comparison instead of reversing the result, so equal keys keep
            // their order in both directions.
            return descending ? b.first < a.first : a.first < b.first;
        });
        for (size_t i = 0; i < keyed.size(); ++i) rows_[i] = keyed[i].second;
    };
    if (rows_.empty()) return;
    switch (sortColumn_) {
        case periodEnd:
            byKey([](const RoyaltyEntry& e) { return e.periodEnd.secondsSince1970; });
            break;
        case units:
            byKey([](const RoyaltyEntry& e) { return e.units; });
            break;
        case amount:
            byKey([](const RoyaltyEntry& e) { return e.amount; });
            break;
        case source:
            byKey([](const RoyaltyEntry& e) { return e.source; });
            break;
        case payer:
            byKey([](const RoyaltyEntry& e) { return e.payer; });
            break;
        case song:
            // Sorts by the same text the song column shows, filling the shared cache as it goes.
            byKey([this](const RoyaltyEntry& e) {
                auto it = songTitles_.find(e.songId);
                if (it == songTitles_.end())
                    it = songTitles_.insert(e.songId, RoyaltyAnalysis::ledgerSongTitle(catalog_, e.songId));
                return *it;
            });
            break;
        case columnTotal:
            break;
    }
}
