#include "ui/royalties/royalties_ledger_model.h"

#include <QFont>
#include <algorithm>
#include <array>
#include <bit>
#include <numeric>

#include "model/fmt.h"
#include "platform/parallel.h"
#include "store/catalog_reader.h"
#include "ui/kit/fitting_text_delegate.h"
#include "ui/royalties/royalties_analysis.h"

namespace {

// Latest period end first, as a ledger starts.
std::vector<RoyaltyLedgerModel::SortKey> firstSortOrder() { return {{RoyaltyLedgerModel::periodEnd, Qt::DescendingOrder}}; }

}  // namespace

RoyaltyLedgerModel::RoyaltyLedgerModel(const CatalogReader& catalog, const RoyaltyTally& tally, QObject* parent)
    : OrderedRowsModel(parent),
      catalog_(catalog),
      tally_(tally),
      listed_([this](Key a, Key b) { return before(a, b); }),
      shown_([this](Key a, Key b) { return before(a, b); }),
      sortOrder_(firstSortOrder()) {}

const RoyaltyEntry& RoyaltyLedgerModel::lineOf(Key key) const { return catalog_.royalties()[tally_.slotOf(key)]; }

const RoyaltyEntry& RoyaltyLedgerModel::line(int row) const { return lineOf(shown_[row]); }

QString RoyaltyLedgerModel::lineId(int row) const { return line(row).id; }

QString RoyaltyLedgerModel::songTitle(int row) const { return cachedSongTitle(shown_[row]); }

std::vector<RecordSlot> RoyaltyLedgerModel::rows() const {
    std::vector<RecordSlot> lineSlots;
    lineSlots.reserve(size_t(shown_.size()));
    for (const Key key : shown_.keys()) lineSlots.push_back(tally_.slotOf(key));
    return lineSlots;
}

std::optional<int> RoyaltyLedgerModel::rowOf(Key key) const {
    if (!tally_.shown(key)) return std::nullopt;
    const auto row = shown_.find(key);
    return row ? std::optional<int>(int(*row)) : std::nullopt;
}

std::vector<RoyaltyLedgerModel::Key> RoyaltyLedgerModel::shownOf(const std::vector<Key>& listed) const {
    std::vector<Key> shown;
    shown.reserve(tally_.figures().lines.size());
    for (const Key key : listed)
        if (tally_.shown(key)) shown.push_back(key);
    return shown;
}

void RoyaltyLedgerModel::reload(bool firstOrder) {
    if (firstOrder) sortOrder_ = firstSortOrder();
    songTitles_.clear();  // the tally's songs are numbered afresh
    resort();
}

void RoyaltyLedgerModel::resort() {
    reset([this] {
        listed_.assign(sortedLines());
        shown_.assign(shownOf(listed_.keys()));
    });
}

void RoyaltyLedgerModel::refilter() {
    reset([this] { shown_.assign(shownOf(listed_.keys())); });
}

void RoyaltyLedgerModel::restoreFirstOrder() {
    // An order by song read every song's text: only those shown again are kept.
    if (sortOrder_ != firstSortOrder()) reload(true);
}

void RoyaltyLedgerModel::clear() {
    reset([this] {
        listed_.assign({});
        shown_.assign({});
        songTitles_.clear();
    });
}

bool RoyaltyLedgerModel::ordersBySong() const {
    return std::any_of(sortOrder_.begin(), sortOrder_.end(), [](const SortKey& key) { return key.column == song; });
}

void RoyaltyLedgerModel::apply(const RoyaltyTally::Delta& delta) {
    using Change = RoyaltyTally::LineChange;
    const bool moves = std::any_of(delta.lines.begin(), delta.lines.end(), [](const Change& c) { return c.ownValues; });
    if (OrderedRows<Key>::prefersReload(qsizetype(delta.lines.size()), listed_.size())) {
        for (const qint32 songSlot : delta.songs) songTitles_.remove(songSlot);
        if (moves || (!delta.songs.empty() && ordersBySong()))
            resort();
        else
            refilter();
        return;
    }
    const auto scan = [](const OrderedRows<Key>& rows, Key key) -> std::optional<qsizetype> {
        const auto at = std::find(rows.keys().begin(), rows.keys().end(), key);
        if (at == rows.keys().end()) return std::nullopt;
        return qsizetype(at - rows.keys().begin());
    };
    if (delta.lines.size() == 1 && moves && delta.lines.front().wasListed && delta.lines.front().listed) {
        // One line saved: it moves from where it stood, the only row out of its place.
        const Change& change = delta.lines.front();
        listed_.place(change.key, listed_.find(change.key), true, RowListener::none());
        shown_.place(change.key, change.wasShown ? shown_.find(change.key) : std::nullopt, change.shown, *this);
    } else {
        // Several: those saved leave first (found without comparing: some may be gone from
        // the store); lines that only came into view or left it as their song changed keep
        // their values, so they are found and placed by binary search among rows now all in
        // order; then the saved ones come back in their places.
        for (const Change& change : delta.lines) {
            if (!change.ownValues) continue;
            if (change.wasListed) listed_.place(change.key, scan(listed_, change.key), false, RowListener::none());
            if (change.wasShown) shown_.place(change.key, scan(shown_, change.key), false, *this);
        }
        for (const Change& change : delta.lines)
            if (!change.ownValues && change.wasShown != change.shown)
                shown_.place(change.key, change.wasShown ? shown_.find(change.key) : std::nullopt, change.shown,
                             *this);
        for (const Change& change : delta.lines) {
            if (!change.ownValues) continue;
            if (change.listed) listed_.place(change.key, std::nullopt, true, RowListener::none());
            if (change.shown) shown_.place(change.key, std::nullopt, true, *this);
        }
    }
    followSongs(delta.songs);
}

void RoyaltyLedgerModel::followSongs(const std::vector<qint32>& songs) {
    // Songs whose text changed, their old texts still kept: the order of the rows holds them.
    std::vector<qint32> renamed;
    for (const qint32 songSlot : songs) {
        const auto it = songTitles_.constFind(songSlot);
        if (it != songTitles_.cend() && *it != RoyaltyAnalysis::ledgerSongTitle(catalog_, tally_.songId(songSlot)))
            renamed.push_back(songSlot);
    }
    if (renamed.empty()) return;
    const auto readAgain = [&] {
        for (const qint32 songSlot : renamed) songTitles_.remove(songSlot);
    };
    if (!ordersBySong()) {
        readAgain();
        if (rowCount() > 0) emit dataChanged(index(0, song), index(rowCount() - 1, song));
        return;
    }
    std::vector<Key> keys;
    for (const qint32 songSlot : renamed)
        tally_.forEachLineOf(songSlot, [&](Key key) {
            if (tally_.listed(key)) keys.push_back(key);
        });
    if (OrderedRows<Key>::prefersReload(qsizetype(keys.size()), listed_.size())) {
        readAgain();
        resort();
        return;
    }
    // They leave from where the old texts placed them (the last first, so the rows found
    // stay put) and come back where the new ones do.
    std::vector<qsizetype> listedAt, shownAt;
    for (const Key key : keys) {
        listedAt.push_back(*listed_.find(key));
        if (tally_.shown(key)) shownAt.push_back(*shown_.find(key));
    }
    std::sort(listedAt.rbegin(), listedAt.rend());
    std::sort(shownAt.rbegin(), shownAt.rend());
    for (const qsizetype at : listedAt) listed_.place(listed_[at], at, false, RowListener::none());
    for (const qsizetype at : shownAt) shown_.place(shown_[at], at, false, *this);
    readAgain();
    for (const Key key : keys) {
        listed_.place(key, std::nullopt, true, RowListener::none());
        if (tally_.shown(key)) shown_.place(key, std::nullopt, true, *this);
    }
}

int RoyaltyLedgerModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(shown_.size()); }

int RoyaltyLedgerModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columnTotal); }

QVariant RoyaltyLedgerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const RoyaltyEntry& entry = line(index.row());
    if (role == idRole) return entry.id.toQString();
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(alignmentOf(index.column()));
    if (role == Qt::FontRole && index.column() == amount) {
        QFont font;
        font.setWeight(QFont::DemiBold);
        return font;
    }
    // A figure too wide for its column reads in its short form, never cut.
    if (role == FittingTextDelegate::shortTextRole)
        return index.column() == amount ? QVariant(Fmt::compactMoney(entry.amount, entry.currency)) : QVariant();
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

Qt::Alignment RoyaltyLedgerModel::alignmentOf(int column) {
    const bool figure = column == units || column == amount;
    return Qt::AlignVCenter | (figure ? Qt::AlignRight : Qt::AlignLeft);
}

QVariant RoyaltyLedgerModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    // Each heading over the side its cells stand on.
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(alignmentOf(section));
    if (role != Qt::DisplayRole) return {};
    static const char* const titles[] = {"Period end", "Song", "Source", "Payer", "Units", "Amount"};
    return section >= 0 && section < columnTotal ? QString::fromUtf8(titles[section]) : QVariant();
}

void RoyaltyLedgerModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnTotal) return;
    const SortKey key{Column(column), order};
    if (sortOrder_.front() == key) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<Key> keys;
    keys.reserve(size_t(before.size()));
    for (const QModelIndex& index : before) keys.push_back(shown_[index.row()]);
    std::erase_if(sortOrder_, [&](const SortKey& k) { return k.column == key.column; });
    sortOrder_.insert(sortOrder_.begin(), key);
    listed_.assign(sortedLines());
    shown_.assign(shownOf(listed_.keys()));
    if (!before.isEmpty()) {
        std::vector<int> rowOfKey(size_t(tally_.keyCount()), -1);
        for (qsizetype row = 0; row < shown_.size(); ++row) rowOfKey[size_t(shown_[row])] = int(row);
        QModelIndexList after;
        for (qsizetype i = 0; i < before.size(); ++i)
            after.append(index(rowOfKey[size_t(keys[size_t(i)])], before[i].column()));
        changePersistentIndexList(before, after);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

const QString& RoyaltyLedgerModel::cachedSongTitle(Key key) const {
    const qint32 song = tally_.songOf(key);
    auto it = songTitles_.find(song);
    if (it == songTitles_.end())
        it = songTitles_.insert(song, RoyaltyAnalysis::ledgerSongTitle(catalog_, tally_.songId(song)));
    return *it;
}

namespace {

// Whether two texts are one stored text (then certainly equal).
bool sharesText(const CompactText& a, const CompactText& b) { return a.sharesWith(b); }
bool sharesText(const QString& a, const QString& b) { return a.isSharedWith(b); }

// A figure's bits, ordered as unsigned integers as the figures are (the largest first when
// descending); 0 and -0 alike, as they compare.
quint64 orderedBits(double value, bool descending) {
    constexpr quint64 sign = quint64(1) << 63;
    const quint64 bits = std::bit_cast<quint64>(value == 0 ? 0.0 : value);
    const quint64 ordered = (bits & sign) ? ~bits : bits | sign;
    return descending ? ~ordered : ordered;
}

// Sorts by the first of each pair, stably, a byte at a time (bytes all pairs share are
// skipped). Each pass counts and moves the pairs in blocks on the pool: a block's pairs of
// one byte go after those of the blocks before it, so the order stays stable.
void radixSort(std::vector<std::pair<quint64, int>>& items) {
    constexpr size_t block = 32768;
    const size_t blocks = (items.size() + block - 1) / block;
    std::vector<std::pair<quint64, int>> spare(items.size());
    std::vector<std::array<size_t, 256>> places(blocks);
    const auto forBlocks = [&](const auto& body) {
        Parallel::forEach(blocks,
                          [&](size_t b) { body(places[b], b * block, std::min(items.size(), (b + 1) * block)); });
    };
    for (int shift = 0; shift < 64; shift += 8) {
        forBlocks([&](std::array<size_t, 256>& count, size_t begin, size_t end) {
            count.fill(0);
            for (size_t i = begin; i < end; ++i) ++count[(items[i].first >> shift) & 0xff];
        });
        std::array<size_t, 256> totals{};
        for (const std::array<size_t, 256>& count : places)
            for (size_t byte = 0; byte < 256; ++byte) totals[byte] += count[byte];
        if (std::find(totals.begin(), totals.end(), items.size()) != totals.end()) continue;
        size_t at = 0;
        for (size_t byte = 0; byte < 256; ++byte)
            for (std::array<size_t, 256>& count : places) at += std::exchange(count[byte], at);
        forBlocks([&](std::array<size_t, 256>& next, size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i) spare[next[(items[i].first >> shift) & 0xff]++] = items[i];
        });
        items.swap(spare);
    }
}

}  // namespace

std::vector<RoyaltyLedgerModel::Key> RoyaltyLedgerModel::sortedLines() const {
    std::vector<Key> rows;  // every listed line, in key (store) order
    for (Key key = 0; key < tally_.keyCount(); ++key)
        if (tally_.listed(key)) rows.push_back(key);
    if (rows.empty()) return rows;
    // Each row's line, found once when a column other than the period end needs it: the
    // keys below read them several times over.
    std::vector<const RoyaltyEntry*> lines;
    if (std::any_of(sortOrder_.begin(), sortOrder_.end(), [](const SortKey& key) { return key.column != periodEnd; })) {
        lines.resize(rows.size());
        for (size_t row = 0; row < rows.size(); ++row) lines[row] = &lineOf(rows[row]);
    }
    // Each key becomes a number per row (texts their rank among the distinct texts), so the
    // sort compares numbers, not records.
    const auto keyOf = [&](Column column) {
        std::vector<double> keys(rows.size());
        const auto byText = [&](auto textOf) {
            using Text = std::decay_t<decltype(textOf(size_t(0)))>;
            QHash<Text, int> slotByText;
            std::vector<Text> texts;
            std::vector<int> slot(rows.size());
            Text previous;  // a copy: the song titles' cache may move its texts as it grows
            for (size_t row = 0; row < rows.size(); ++row) {
                const Text& text = textOf(row);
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
            for (size_t row = 0; row < rows.size(); ++row) keys[row] = rank[size_t(slot[row])];
        };
        const auto byNumber = [&](auto numberOf) {
            for (size_t row = 0; row < rows.size(); ++row) keys[row] = numberOf(*lines[row]);
        };
        switch (column) {
            case periodEnd:
                // Read side by side: the column every ledger starts ordered by.
                Parallel::forRanges(
                    rows.size(),
                    [&](size_t begin, size_t end) {
                        for (size_t row = begin; row < end; ++row)
                            keys[row] = lineOf(rows[row]).periodEnd.secondsSince1970;
                    },
                    {.minChunk = 16384});
                break;
            case units:
                byNumber([](const RoyaltyEntry& e) { return double(e.units); });
                break;
            case amount:
                byNumber([](const RoyaltyEntry& e) { return e.amount; });
                break;
            case source:
                byText([&](size_t row) -> const CompactText& { return lines[row]->source; });
                break;
            case payer:
                byText([&](size_t row) -> const CompactText& { return lines[row]->payer; });
                break;
            case song:
                byText([&](size_t row) -> const QString& { return cachedSongTitle(rows[row]); });
                break;
            case columnTotal:
                break;
        }
        return keys;
    };
    // Stable sorts by each column, the last deciding first, from the rows in store order:
    // ties end in store order.
    std::vector<std::pair<quint64, int>> order(rows.size());
    for (size_t row = 0; row < rows.size(); ++row) order[row].second = int(row);
    for (auto key = sortOrder_.rbegin(); key != sortOrder_.rend(); ++key) {
        const std::vector<double> figures = keyOf(key->column);
        for (auto& [figure, row] : order) figure = orderedBits(figures[size_t(row)], key->order == Qt::DescendingOrder);
        radixSort(order);
    }
    std::vector<Key> sorted(rows.size());
    for (size_t i = 0; i < order.size(); ++i) sorted[i] = rows[size_t(order[i].second)];
    return sorted;
}

bool RoyaltyLedgerModel::before(Key a, Key b) const {
    const RoyaltyEntry& x = lineOf(a);
    const RoyaltyEntry& y = lineOf(b);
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
                c = compare(cachedSongTitle(a), cachedSongTitle(b));
                break;
            case columnTotal:
                break;
        }
        if (c != 0) return key.order == Qt::AscendingOrder ? c < 0 : c > 0;
    }
    return a < b;
}
