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
    : QAbstractListModel(parent), store_(store), allowNone_(allowNone), emptyEntry_(true) {
    connect(&store_, &CatalogStore::changed, this, &SongPickerModel::follow);
    order_ = order(store_.songs());
    rowOfPos_.assign(order_.size(), 0);
    for (size_t row = 0; row < order_.size(); ++row) rowOfPos_[size_t(order_[row])] = qint32(row);
}

std::vector<qint32> SongPickerModel::order(const RecordList<Song>& list) {
    const std::vector<const Song*> songs = list.pointers();
    const size_t count = songs.size();
    std::vector<std::optional<QCollatorSortKey>> keys(count);
    // One collator per range: a collator is not shared between threads.
    Parallel::forRanges(count,
                        [&](size_t begin, size_t end) {
                            QCollator collator{QLocale()};
                            collator.setCaseSensitivity(Qt::CaseInsensitive);
                            for (size_t i = begin; i < end; ++i) keys[i].emplace(collator.sortKey(songs[i]->title));
                        },
                        {.minChunk = 4096});
    std::vector<qint32> positions(count);
    std::iota(positions.begin(), positions.end(), 0);
    std::stable_sort(positions.begin(), positions.end(),
                     [&](qint32 a, qint32 b) { return keys[size_t(a)]->compare(*keys[size_t(b)]) < 0; });
    return positions;
}

QString SongPickerModel::entryText(const Song& song) {
    if (song.version == QLatin1String("Original Mix")) return song.displayTitle();
    return song.displayTitle() + QStringLiteral(" (") + song.version + QStringLiteral(")");
}

QString SongPickerModel::noneText(bool allowNone) {
    return allowNone ? QStringLiteral("Unassigned") : QStringLiteral("Choose a song\u2026");
}

void SongPickerModel::setChosen(const QString& songId) {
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
    if (songId.isEmpty()) return emptyEntry_ ? 0 : -1;
    const std::optional<RecordSlot> slot = store_.index().songPosition(songId);
    if (!slot || !store_.songs().contains(*slot)) return -1;
    const size_t pos = store_.songs().indexOf(*slot);
    if (pos >= rowOfPos_.size()) return -1;
    return firstSongRow() + rowOfPos_[pos];
}

QString SongPickerModel::idAt(int row) const {
    const int at = row - firstSongRow();
    if (at < 0 || size_t(at) >= order_.size()) return {};
    return store_.songs()[size_t(order_[size_t(at)])].id;
}

int SongPickerModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return firstSongRow() + int(order_.size());
}

QVariant SongPickerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != songIdRole)) return {};
    const int at = index.row() - firstSongRow();
    if (at < 0) return role == Qt::DisplayRole ? noneText(allowNone_) : QString();
    if (size_t(at) >= order_.size()) return {};
    const Song& song = store_.songs()[size_t(order_[size_t(at)])];
    return role == Qt::DisplayRole ? entryText(song) : song.id;
}

void SongPickerModel::follow(const StoreChange& change) {
    if (change.all || change.kinds.testFlag(RecordKind::songs)) rebuild();
}

void SongPickerModel::rebuild() {
    beginResetModel();
    order_ = order(store_.songs());
    rowOfPos_.assign(order_.size(), 0);
    for (size_t row = 0; row < order_.size(); ++row) rowOfPos_[size_t(order_[row])] = qint32(row);
    endResetModel();
}

// ---- SongPicker ----------------------------------------------------------------------

SongPicker::SongPicker(CatalogStore& store, const QString& label, const QString& songId, bool allowNone,
                       QWidget* parent)
    : QWidget(parent), songId_(songId), model_(new SongPickerModel(store, allowNone, this)), combo_(new QComboBox) {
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
    connect(combo_, &QComboBox::activated, this, &SongPicker::choose);
    // A rebuilt list (the catalogue's songs changed) shows the chosen song again.
    connect(model_, &QAbstractItemModel::modelReset, this, &SongPicker::showChosen);
    showChosen();
}

void SongPicker::setSongId(const QString& songId) {
    songId_ = songId;
    model_->setChosen(songId_);
    showChosen();
}

QString SongPicker::shownText() const { return combo_->currentIndex() < 0 ? QString() : combo_->currentText(); }

void SongPicker::choose(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    songId_ = model_->idAt(row);
    model_->setChosen(songId_);
    showChosen();
    emit songIdEdited(songId_);
}

void SongPicker::showChosen() {
    const QSignalBlocker block(combo_);
    combo_->setCurrentIndex(model_->rowOf(songId_));
}
