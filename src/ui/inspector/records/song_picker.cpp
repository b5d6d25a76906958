/*
 * Offers the catalogue's songs in a combo box, sorted by title under the locale's case-insensitive
 * collation with equal titles kept in catalogue order, optionally headed by an empty entry.
 * SongPickerModel keeps a sorted list of id and title entries. The list is filled in full once,
 * with sort keys built in parallel, and then patched song by song as the store reports changes. It
 * falls back to a full reset when a change is global or names many songs. SongPicker holds the
 * chosen id itself and re-selects its row, without signalling, whenever the model's rows change.
 */
#include "ui/inspector/records/song_picker.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QComboBox>
#include <QListView>
#include <QLocale>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>
#include <optional>

#include "platform/parallel.h"
#include "store/catalog_store.h"
#include "store/store_change.h"
#include "ui/kit/form_fields.h"

// ---- SongPickerModel -----------------------------------------------------------------

SongPickerModel::SongPickerModel(CatalogStore& store, bool allowNone, QObject* parent)
    : QAbstractListModel(parent), store_(store), allowNone_(allowNone), emptyEntry_(true), collator_(QLocale()) {
    // Incremental inserts compare with this collator. It must use the same rule as order(),
    // because follow's partition_point search relies on entries being sorted that way.
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
    connect(&store_, &CatalogStore::changed, this, qOverload<const StoreChange&>(&SongPickerModel::follow));
    fill();
}

std::vector<qint32> SongPickerModel::order(const RecordList<Song>& list) {
    const std::vector<const Song*> songs = list.pointers();
    const size_t count = songs.size();
    // Each slot is filled by exactly one range. The optional wrapper is needed because
    // QCollatorSortKey cannot be default-constructed.
    std::vector<std::optional<QCollatorSortKey>> keys(count);
    // One collator per range: a collator is not shared between threads.
    Parallel::forRanges(count,
                        [&](size_t begin, size_t end) {
                            QCollator collator{QLocale()};
                            collator.setCaseSensitivity(Qt::CaseInsensitive);
                            for (size_t i = begin; i < end; ++i) keys[i].emplace(collator.sortKey(songs[i]->title));
                        },
                        {.minChunk = 4096});
    // Sorts positions rather than songs. stable_sort keeps equal keys in list order: "abc" at 3
    // and "ABC" at 7 compare equal, so 3 stays first.
    std::vector<qint32> positions(count);
    std::iota(positions.begin(), positions.end(), 0);
    std::stable_sort(positions.begin(), positions.end(),
                     [&](qint32 a, qint32 b) { return keys[size_t(a)]->compare(*keys[size_t(b)]) < 0; });
    return positions;
}

QString SongPickerModel::entryText(const Song& song) { return song.titleWithVersion(); }

QString SongPickerModel::noneText(bool allowNone) {
    return allowNone ? QStringLiteral("Unassigned") : QStringLiteral("Choose a song\u2026");
}

void SongPickerModel::setChosen(const QString& songId) {
    // The empty entry at row 0 is kept when none is allowed, or while no song is chosen so the
    // prompt can show. Choosing a song in a picker that disallows none removes it, shifting every
    // song row up by one.
    const bool wanted = allowNone_ || songId.isEmpty();
    if (wanted == emptyEntry_) return;
    if (wanted) {
        beginInsertRows({}, 0, 0);
        emptyEntry_ = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, 0, 0);
        emptyEntry_ = false;
        endRemoveRows();
    }
}

int SongPickerModel::rowOf(const QString& songId) const {
    // An empty id maps to row 0 only while the empty entry exists, else to no row.
    if (songId.isEmpty()) return emptyEntry_ ? 0 : -1;
    const std::optional<RecordSlot> slot = store_.index().songPosition(songId);
    if (!slot || !store_.songs().contains(*slot)) return -1;
    // entryOf is a linear scan, and its result is offset by the empty entry's row.
    const qsizetype at = entryOf(store_.songs()[*slot].id);
    return at < 0 ? -1 : firstSongRow() + int(at);
}

QString SongPickerModel::idAt(int row) const {
    const int at = row - firstSongRow();
    if (at < 0 || size_t(at) >= entries_.size()) return {};
    return entries_[size_t(at)].id;
}

int SongPickerModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return firstSongRow() + int(entries_.size());
}

QVariant SongPickerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != songIdRole)) return {};
    const int at = index.row() - firstSongRow();
    // A negative position is the empty entry's row, shown as "Unassigned" or the prompt.
    if (at < 0) return role == Qt::DisplayRole ? noneText(allowNone_) : QString();
    if (size_t(at) >= entries_.size()) return {};
    const Entry& entry = entries_[size_t(at)];
    if (role == songIdRole) return entry.id;
    // The shown text is read from the store each time; the cached title serves only for ordering.
    // A song the store no longer holds shows nothing.
    const Song* found = song(entry.id);
    return found ? entryText(*found) : QVariant();
}

const Song* SongPickerModel::song(const QString& id) const {
    const std::optional<RecordSlot> slot = store_.index().songPosition(id);
    if (!slot || !store_.songs().contains(*slot)) return nullptr;
    const Song& found = store_.songs()[*slot];
    // The slot is checked against the id, so a stale index slot gives null rather than another
    // song.
    return found.id == id ? &found : nullptr;
}

qsizetype SongPickerModel::entryOf(const QString& id) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].id == id) return qsizetype(i);
    return -1;
}

// When the collator calls two titles equal, catalogue slots break the tie. If either song has no
// slot, the entry is not placed before the song.
bool SongPickerModel::before(const Entry& entry, const Song& song) const {
    const int byTitle = collator_.compare(entry.title, song.title);
    if (byTitle != 0) return byTitle < 0;
    // Slots ascend in the catalogue's order.
    const std::optional<RecordSlot> mine = store_.index().songPosition(entry.id);
    const std::optional<RecordSlot> theirs = store_.index().songPosition(song.id);
    return mine && theirs && *mine < *theirs;
}

void SongPickerModel::follow(const StoreChange& change) {
    // A global change, or one naming more than followLimit songs, resets the whole list instead of
    // moving rows one by one.
    if (change.all || change.ids(RecordKind::songs).size() > followLimit) return rebuild();
    if (!change.kinds.testFlag(RecordKind::songs)) return;
    for (const QString& id : change.ids(RecordKind::songs)) follow(id);
}

void SongPickerModel::follow(const QString& songId) {
    // A known song is either updated in place or removed and then reinserted at its new sorted
    // row.
    const qsizetype at = entryOf(songId);
    const Song* now = song(songId);
    const int first = firstSongRow();
    if (at >= 0) {
        // Still in order between its neighbours: only its text may have changed.
        const auto stays = [&] {
            if (!now) return false;
            const Entry updated{now->id, now->title};
            // The first entry has no previous neighbour to check; a next entry whose song is gone
            // does not block staying.
            const bool afterPrevious = at == 0 || before(entries_[size_t(at) - 1], *now);
            const Song* next = size_t(at) + 1 < entries_.size() ? song(entries_[size_t(at) + 1].id) : nullptr;
            const bool beforeNext = !next || before(updated, *next);
            return afterPrevious && beforeNext;
        };
        if (stays()) {
            // Only the cached title changes here. dataChanged makes views fetch the text again.
            entries_[size_t(at)].title = now->title;
            const QModelIndex cell = index(first + int(at), 0);
            emit dataChanged(cell, cell);
            return;
        }
        beginRemoveRows({}, first + int(at), first + int(at));
        entries_.erase(entries_.begin() + at);
        endRemoveRows();
    }
    // A deleted song stops here once its row is gone; an id the store never held does nothing.
    if (!now) return;
    // partition_point finds the first entry not before the song. With "Alpha" and "Delta" listed,
    // "Charlie" lands at first+1.
    const auto to =
        std::partition_point(entries_.begin(), entries_.end(), [&](const Entry& entry) { return before(entry, *now); });
    const int row = first + int(to - entries_.begin());
    beginInsertRows({}, row, row);
    entries_.insert(to, Entry{now->id, now->title});
    endInsertRows();
}

void SongPickerModel::fill() {
    const RecordList<Song>& list = store_.songs();
    const std::vector<const Song*> songs = list.pointers();
    entries_.reserve(songs.size());
    // Appends without row signals. The constructor calls this before any view is attached, and
    // rebuild wraps it in a model reset.
    for (qint32 pos : order(list)) entries_.push_back({songs[size_t(pos)]->id, songs[size_t(pos)]->title});
}

void SongPickerModel::rebuild() {
    beginResetModel();
    entries_.clear();
    fill();
    endResetModel();
}

// ---- SongPicker ----------------------------------------------------------------------

SongPicker::SongPicker(CatalogStore& store, const QString& label, const QString& songId, bool allowNone,
                       QWidget* parent)
    : QWidget(parent), songId_(songId), model_(new SongPickerModel(store, allowNone, this)), combo_(new QComboBox) {
    // Settles whether the empty entry exists before the combo gets the model, so the first
    // selection uses the right rows.
    model_->setChosen(songId_);
    // Sized by a few characters rather than by measuring every song; the list view
    // lays out only the rows it shows.
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo_->setMinimumContentsLength(12);
    combo_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* view = new QListView(combo_);
    view->setUniformItemSizes(true);
    view->setLayoutMode(QListView::Batched);
    combo_->setView(view);
    combo_->setModel(model_);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(new LabeledField(label, combo_));
    // activated fires only for user choices, never for setCurrentIndex, so showChosen cannot loop
    // back into choose.
    connect(combo_, &QComboBox::activated, this, &SongPicker::choose);
    // A list rebuilt or changed (the catalogue's songs changed) shows the chosen song again.
    connect(model_, &QAbstractItemModel::modelReset, this, &SongPicker::showChosen);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &SongPicker::showChosen);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &SongPicker::showChosen);
    showChosen();
}

void SongPicker::setSongId(const QString& songId) {
    songId_ = songId;
    model_->setChosen(songId_);
    showChosen();
}

// A picker whose song is not listed shows no row and reports empty text.
QString SongPicker::shownText() const { return combo_->currentIndex() < 0 ? QString() : combo_->currentText(); }

void SongPicker::choose(int row) {
    // Ignores rows outside the model, such as -1.
    if (row < 0 || row >= model_->rowCount()) return;
    songId_ = model_->idAt(row);
    // Choosing a song where none is disallowed removes the empty entry. The rows shift, and
    // showChosen re-selects the song's new row.
    model_->setChosen(songId_);
    showChosen();
    emit songIdEdited(songId_);
}

void SongPicker::showChosen() {
    // The blocker keeps the combo from signalling while its index is set. rowOf returns -1 for a
    // song that is gone, which clears the selection.
    const QSignalBlocker block(combo_);
    combo_->setCurrentIndex(model_->rowOf(songId_));
}
