#include "ui/royalties/royalties_ledger_model.h"

#include <QFont>
#include <algorithm>
#include <numeric>

#include "model/fmt.h"
#include "store/catalog_reader.h"
#include "ui/royalties/royalties_analysis.h"

RoyaltyLedgerModel::RoyaltyLedgerModel(const CatalogReader& catalog, QObject* parent)
    : QAbstractTableModel(parent), catalog_(catalog) {}

void RoyaltyLedgerModel::setLines(std::vector<qsizetype> positions) {
    beginResetModel();
    rows_ = std::move(positions);
    songTitles_.clear();
    applySort();
    endResetModel();
}

const RoyaltyEntry& RoyaltyLedgerModel::line(int row) const { return catalog_.royalties()[size_t(rows_[size_t(row)])]; }

QString RoyaltyLedgerModel::lineId(int row) const { return line(row).id; }

QString RoyaltyLedgerModel::songTitle(int row) const { return cachedSongTitle(line(row).songId); }

int RoyaltyLedgerModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int RoyaltyLedgerModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columnTotal); }

QVariant RoyaltyLedgerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const RoyaltyEntry& entry = line(index.row());
    if (role == idRole) return entry.id.toQString();
    if (role == Qt::TextAlignmentRole) {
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
    static const char* const titles[] = {"Period end", "Song", "Source", "Payer", "Units", "Amount"};
    return section >= 0 && section < columnTotal ? QString::fromUtf8(titles[section]) : QVariant();
}

void RoyaltyLedgerModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnTotal) return;
    const SortKey key{Column(column), order};
    if (sortOrder_.front() == key) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<qsizetype> positions;
    positions.reserve(size_t(before.size()));
    for (const QModelIndex& index : before) positions.push_back(rows_[size_t(index.row())]);
    std::erase_if(sortOrder_, [&](const SortKey& k) { return k.column == key.column; });
    sortOrder_.insert(sortOrder_.begin(), key);
    applySort();
    if (!before.isEmpty()) {
        std::vector<int> rowOf(catalog_.royalties().size(), -1);
        for (size_t row = 0; row < rows_.size(); ++row) rowOf[size_t(rows_[row])] = int(row);
        QModelIndexList after;
        for (qsizetype i = 0; i < before.size(); ++i)
            after.append(index(rowOf[size_t(positions[size_t(i)])], before[i].column()));
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

const QString& RoyaltyLedgerModel::cachedSongTitle(const QString& songId) const {
    auto it = songTitles_.find(songId);
    if (it == songTitles_.end()) it = songTitles_.insert(songId, RoyaltyAnalysis::ledgerSongTitle(catalog_, songId));
    return *it;
}

namespace {

// Whether two texts are one stored text (then certainly equal).
bool sharesText(const CompactText& a, const CompactText& b) { return a.sharesWith(b); }
bool sharesText(const QString& a, const QString& b) { return a.isSharedWith(b); }

}  // namespace

void RoyaltyLedgerModel::applySort() {
    if (rows_.empty()) return;
    // Each row's line, found once: the keys below read them several times over.
    const std::vector<const RoyaltyEntry*> all = catalog_.royalties().pointers();
    std::vector<const RoyaltyEntry*> lines(rows_.size());
    for (size_t row = 0; row < rows_.size(); ++row) lines[row] = all[size_t(rows_[row])];
    // Each key becomes a number per row (texts their rank among the distinct texts), so the
    // sort compares numbers, not records.
    const auto keyOf = [&](Column column) {
        std::vector<double> keys(rows_.size());
        const auto byText = [&](auto textOf) {
            using Text = std::decay_t<decltype(textOf(*lines.front()))>;
            QHash<Text, int> slotByText;
            std::vector<Text> texts;
            std::vector<int> slot(rows_.size());
            Text previous;  // a copy: the song titles' cache may move its texts as it grows
            for (size_t row = 0; row < rows_.size(); ++row) {
                const Text& text = textOf(*lines[row]);
                // Neighbouring rows mostly hold the very same text: no hashing for those.
                if (row > 0 && sharesText(text, previous)) {
                    slot[row] = slot[row - 1];
                    continue;
                }
                previous = text;
                auto it = slotByText.find(text);
                if (it == slotByText.end()) {
                    it = slotByText.insert(text, int(texts.size()));
                    texts.push_back(text);
                }
                slot[row] = *it;
            }
            std::vector<int> order(texts.size());
            std::iota(order.begin(), order.end(), 0);
            std::sort(order.begin(), order.end(), [&](int a, int b) { return texts[size_t(a)] < texts[size_t(b)]; });
            std::vector<double> rank(texts.size());
            for (size_t r = 0; r < order.size(); ++r) rank[size_t(order[r])] = double(r);
            for (size_t row = 0; row < rows_.size(); ++row) keys[row] = rank[size_t(slot[row])];
        };
        const auto byNumber = [&](auto numberOf) {
            for (size_t row = 0; row < rows_.size(); ++row) keys[row] = numberOf(*lines[row]);
        };
        switch (column) {
            case periodEnd:
                byNumber([](const RoyaltyEntry& e) { return e.periodEnd.secondsSince1970; });
                break;
            case units:
                byNumber([](const RoyaltyEntry& e) { return double(e.units); });
                break;
            case amount:
                byNumber([](const RoyaltyEntry& e) { return e.amount; });
                break;
            case source:
                byText([](const RoyaltyEntry& e) -> const CompactText& { return e.source; });
                break;
            case payer:
                byText([](const RoyaltyEntry& e) -> const CompactText& { return e.payer; });
                break;
            case song:
                byText([this](const RoyaltyEntry& e) -> const QString& { return cachedSongTitle(e.songId); });
                break;
            case columnTotal:
                break;
        }
        return keys;
    };
    std::vector<std::vector<double>> keys;
    for (const SortKey& key : sortOrder_) keys.push_back(keyOf(key.column));
    std::vector<int> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        for (size_t k = 0; k < keys.size(); ++k) {
            const double x = keys[k][size_t(a)], y = keys[k][size_t(b)];
            if (x != y) return sortOrder_[k].order == Qt::AscendingOrder ? x < y : y < x;
        }
        return rows_[size_t(a)] < rows_[size_t(b)];  // store order last
    });
    std::vector<qsizetype> sorted(rows_.size());
    for (size_t i = 0; i < order.size(); ++i) sorted[i] = rows_[size_t(order[i])];
    rows_ = std::move(sorted);
}

bool RoyaltyLedgerModel::before(qsizetype a, qsizetype b) const {
    const RoyaltyEntry& x = catalog_.royalties()[size_t(a)];
    const RoyaltyEntry& y = catalog_.royalties()[size_t(b)];
    for (const SortKey& key : sortOrder_) {
        int c = 0;
        const auto compare = [](auto u, auto v) { return u < v ? -1 : v < u ? 1 : 0; };
        switch (key.column) {
            case periodEnd:
                c = compare(x.periodEnd.secondsSince1970, y.periodEnd.secondsSince1970);
                break;
            case units:
                c = compare(x.units, y.units);
                break;
            case amount:
                c = compare(x.amount, y.amount);
                break;
            case source:
                c = compare(x.source, y.source);
                break;
            case payer:
                c = compare(x.payer, y.payer);
                break;
            case song:
                c = compare(cachedSongTitle(x.songId), cachedSongTitle(y.songId));
                break;
            case columnTotal:
                break;
        }
        if (c != 0) return key.order == Qt::AscendingOrder ? c < 0 : c > 0;
    }
    return a < b;
}

int RoyaltyLedgerModel::placeOf(qsizetype position) const {
    return int(std::lower_bound(rows_.begin(), rows_.end(), position,
                                [this](qsizetype row, qsizetype at) { return before(row, at); }) -
               rows_.begin());
}

void RoyaltyLedgerModel::apply(const RoyaltyTally::Delta& delta) {
    const auto moved = [&](qsizetype old) -> qsizetype {
        return delta.moved.empty() ? old : qsizetype(delta.moved[size_t(old)]);
    };
    std::vector<qsizetype> entering = delta.entering;
    std::sort(entering.begin(), entering.end());

    // Rows that leave go; rows of lines changed but still in view are placed again below.
    std::vector<int> gone;
    std::vector<qsizetype> again;
    if (!delta.leaving.empty())
        for (size_t row = 0; row < rows_.size(); ++row) {
            const qsizetype old = rows_[row];
            if (!std::binary_search(delta.leaving.begin(), delta.leaving.end(), old)) continue;
            const qsizetype now = moved(old);
            if (now >= 0 && std::binary_search(entering.begin(), entering.end(), now))
                again.push_back(now);
            else
                gone.push_back(int(row));
        }
    for (size_t end = gone.size(); end > 0;) {
        size_t first = end - 1;
        while (first > 0 && gone[first - 1] == gone[first] - 1) --first;
        beginRemoveRows({}, gone[first], gone[end - 1]);
        rows_.erase(rows_.begin() + gone[first], rows_.begin() + gone[end - 1] + 1);
        endRemoveRows();
        end = first;
    }
    if (!delta.moved.empty())
        for (qsizetype& row : rows_) row = moved(row);

    const int last = columnTotal - 1;
    for (const qsizetype at : again) {
        const int from = int(std::find(rows_.begin(), rows_.end(), at) - rows_.begin());
        rows_.erase(rows_.begin() + from);
        const int to = placeOf(at);
        rows_.insert(rows_.begin() + from, at);
        if (to == from) {
            emit dataChanged(index(from, 0), index(from, last));
            continue;
        }
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        rows_.erase(rows_.begin() + from);
        rows_.insert(rows_.begin() + to, at);
        endMoveRows();
        emit dataChanged(index(to, 0), index(to, last));
    }
    std::sort(again.begin(), again.end());
    for (const qsizetype at : entering) {
        if (std::binary_search(again.begin(), again.end(), at)) continue;
        const int to = placeOf(at);
        beginInsertRows({}, to, to);
        rows_.insert(rows_.begin() + to, at);
        endInsertRows();
    }
}
