/*
 * Keeps the song table's rows in step with the catalogue store through a LibraryIndex the model
 * owns. The constructor fills the index at once and schedules background preparation. Each store
 * change either replaces all rows through a model reset, or goes to the index's per-song update,
 * which is handed the model itself to announce row-level changes. Preparation runs in budgeted
 * slices on a single-shot, zero-interval timer that is re-armed until the index reports it is
 * prepared, and only while preparing_ is on. data() formats nothing itself: it reads the index's
 * prepared rows.
 */
#include "ui/library/song_table_model.h"

#include "platform/parallel.h"
#include "store/catalog_store.h"
#include "store/prefs.h"
#include "store/store_change.h"

SongTableModel::SongTableModel(CatalogStore& store, QObject* parent)
    : OrderedRowsModel(parent), store_(store), index_(std::make_unique<LibraryIndex>()) {
    // Single-shot with no delay, so each slice runs once pending events are handled and then gives
    // control back. prepareLater() re-arms it.
    idle_.setSingleShot(true);
    idle_.setInterval(0);
    connect(&idle_, &QTimer::timeout, this, &SongTableModel::prepareSlice);
    connect(&store_, &CatalogStore::changed, this, &SongTableModel::storeChanged);
    // The index is full before any view attaches, so rowCount() is valid from construction on.
    index_->rebuild(store_, Prefs::currency());
    prepareLater();
}

SongTableModel::~SongTableModel() {
    // A catalogue's index is some hundred thousand rows of shared texts: letting them go
    // takes milliseconds the switch to the next screen would wait for. Nothing of it is
    // read any more, and its texts are safe to release on any thread.
    Parallel::detachOrRunHere([index = std::shared_ptr<LibraryIndex>(std::move(index_))]() mutable { index.reset(); });
}

void SongTableModel::setPreparing(bool on) {
    preparing_ = on;
    // Turning preparation off also cancels a slice that is already queued. Turning it on queues
    // one only if work remains.
    if (on)
        prepareLater();
    else
        idle_.stop();
}

void SongTableModel::prepareLater() {
    if (preparing_ && !index_->prepared()) idle_.start();
}

void SongTableModel::replace(const std::function<void()>& change) {
    // reset() runs the change inside a model reset. Preparation is requested afterwards, because a
    // new filter, sort or rebuild can leave new work.
    reset(change);
    prepareLater();
}

void SongTableModel::reload() {
    replace([this] { index_->rebuild(store_, Prefs::currency()); });
    // The genre flag is read after the reset, so listeners to genresChanged already see the new
    // rows.
    if (index_->takeGenresChanged()) emit genresChanged();
}

void SongTableModel::setFilter(const LibraryFilter& filter) {
    // An unchanged filter returns early and so avoids a reset, which would re-apply the selection
    // and scroll.
    if (filter == index_->filter()) return;
    replace([&] { index_->setFilter(store_, filter); });
}

void SongTableModel::setSortOrder(const SortOrder& order) {
    if (order == index_->sortOrder()) return;
    replace([&] { index_->setSortOrder(order); });
    // The view connects headerDataChanged to its sort indicator, so the new first sort key shows
    // in the headings.
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void SongTableModel::storeChanged(const StoreChange& change) {
    // A change of the whole catalogue, or one the index judges too large for the song count, takes
    // the full reload path.
    if (change.all || index_->prefersRebuild(change.songIds.size())) {
        reload();
        return;
    }
    // A change that names no songs and is not for everything leaves the rows as they are.
    if (change.songIds.isEmpty()) return;
    // The flag is true while the index emits row changes through *this. The view's
    // writeSelection() ignores selection changes that happen in this window.
    updatingRows_ = true;
    index_->update(store_, change.songIds, Prefs::currency(), *this);
    updatingRows_ = false;
    // This is emitted after the flag is cleared. The view then re-applies the selection by id
    // without scrolling.
    emit rowsUpdated();
    if (index_->takeGenresChanged()) emit genresChanged();
    prepareLater();
}

void SongTableModel::prepareSlice() {
    // A slice that ends unfinished queues another. prepareLater() itself checks prepared() and
    // preparing_.
    if (!index_->prepare(store_, sliceBudget)) prepareLater();
}

// ---- The model -----------------------------------------------------------------------

int SongTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(index_->rowCount()); }

// Every top-level index has all LibraryColumn columns. The view hides some of them instead of the
// model dropping them.
int SongTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kLibraryColumnCount; }

QVariant SongTableModel::data(const QModelIndex& index, int role) const {
    // Rejects invalid indexes and any index with a parent, so row() is only called for rows of the
    // flat list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const LibraryRow& r = index_->row(index.row());
    const LibraryColumn column = SongColumns::at(index.column());
    // The song id is answered for any column, so callers can read it from whichever cell they
    // hold.
    if (role == IdRole) return r.id.toQString();
    if (role == Qt::DisplayRole) {
        switch (column) {
            case LibraryColumn::title:
                return r.displayTitle();
            case LibraryColumn::artist:
                return r.artistLine();
            case LibraryColumn::version:
                return r.version.toQString();
            case LibraryColumn::bpm:
                return r.bpmText();
            case LibraryColumn::key:
                return r.camelot();
            case LibraryColumn::time:
                return r.timeText();
            case LibraryColumn::genre:
                return r.genreShown();
            case LibraryColumn::energy:
                return r.energy;
            case LibraryColumn::earned:
                return r.earnedText(index_->currency());
            case LibraryColumn::health:
                // Health is asked of the store each time rather than taken from the indexed row.
                return store_.health().score(r.id);
        }
    }
    if (role == Qt::ToolTipRole) {
        switch (column) {
            case LibraryColumn::title:
                return r.titleTooltip();
            case LibraryColumn::artist:
                return r.artistLine();
            case LibraryColumn::version:
                return r.version.toQString();
            case LibraryColumn::genre:
                return r.genreShown();
            case LibraryColumn::key:
                return r.keyTip();
            case LibraryColumn::energy:
                // For example, an energy of 7 reads "Energy 7 of 10".
                return QStringLiteral("Energy ") + QString::number(r.energy) + QStringLiteral(" of 10");
            default:
                return {};
        }
    }
    return {};
}

QVariant SongTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and sections outside the columns get no data.
    if (orientation != Qt::Horizontal || section < 0 || section >= kLibraryColumnCount) return {};
    if (role == Qt::DisplayRole) return SongColumns::heading(SongColumns::at(section));
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags SongTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Cells have no editable flag, so rows can only be selected.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
