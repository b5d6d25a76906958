/*
 * Lists the catalogue's songs as ascending slot numbers in rows_, and answers each row's roles by
 * looking its slot up in the store. refilter either scans every song or, when a new filter only
 * narrows the old one, rechecks just the rows already listed. A store change to a few songs
 * updates only their rows through rows_.place; a whole-store change or a large one lists
 * everything again. A pick change only announces the picked role.
 */
#include "ui/registration/pick_list_model.h"

#include <algorithm>

#include "registration/registration_planner.h"
#include "store/catalog_store.h"
#include "store/store_change.h"
#include "ui/registration/prep_picks.h"
#include "ui/registration/prep_session.h"

PickListModel::PickListModel(PrepSession& session, QObject* parent) : OrderedRowsModel(parent), session_(session) {
    refilter(nullptr);
    connect(&session_.store(), &CatalogStore::changed, this, &PickListModel::followStore);
    connect(&session_, &PrepSession::pickedChanged, this, &PickListModel::followPicked);
}

int PickListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int PickListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

QVariant PickListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const RecordList<Song>& songs = session_.store().songs();
    const RecordSlot slot{rows_[index.row()]};
    // A slot can leave the store before the rows catch up, so such a row gives no data rather than
    // reading a missing record.
    if (!songs.contains(slot)) return {};
    const Song& song = songs[slot];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return song.displayTitle();
        case songIdRole:
            return song.id.toQString();
        case pickedRole:
            return session_.isPicked(song.id);
        case publishedRole:
            return RegistrationPlanner::isPublished(song);
        case markRole:
            return PrepPicks::registrationMark(song);
        case writersRole: {
            QStringList names;
            for (const Credit& writer : session_.store().writersFor(song.id)) names.append(writer.name);
            return names.join(QStringLiteral(", "));
        }
        default:
            return {};
    }
}

QString PickListModel::songId(int row) const {
    if (row < 0 || row >= rows_.size()) return {};
    return session_.store().songs()[RecordSlot{rows_[row]}].id;
}

int PickListModel::rowOf(const QString& songId) const {
    const auto pos = session_.store().index().songPosition(songId);
    if (!pos) return -1;
    // rows_ stays sorted by slot, so insertionPoint finds where the slot is or would go; the song
    // counts as listed only when that position holds exactly its slot.
    const qsizetype at = rows_.insertionPoint(pos->value);
    return at < rows_.size() && rows_[at] == pos->value ? int(at) : -1;
}

void PickListModel::setFilter(const QString& typed) {
    const QString filter = PrepPicks::effectiveFilter(typed);
    // Typing that leaves the effective filter unchanged, such as an added trailing blank, causes
    // no relisting.
    if (filter == filter_) return;
    // A longer filter containing the last one can only narrow what is listed.
    const bool narrows = !filter_.isEmpty() && filter.contains(filter_);
    filter_ = filter;
    // The listed slots are copied out because refilter replaces rows_ while it walks this list.
    const std::vector<qint32> listed = narrows ? rows_.keys() : std::vector<qint32>{};
    // With "lo" in effect, typing "love" passes only the rows listed under "lo" to refilter. Going
    // back to "lo", or moving from an empty filter to any text, scans every song.
    refilter(narrows ? &listed : nullptr);
}

void PickListModel::refilter(const std::vector<qint32>* within) {
    const RecordList<Song>& songs = session_.store().songs();
    std::vector<qint32> rows;
    if (within) {
        rows.reserve(within->size());
        for (const qint32 slot : *within)
            if (PrepPicks::matches(songs[RecordSlot{slot}], filter_)) rows.push_back(slot);
    } else {
        if (filter_.isEmpty()) rows.reserve(songs.size());
        // Walking the list from begin to end yields slots in ascending order, which keeps rows_
        // sorted for insertionPoint and place.
        for (auto it = songs.begin(); it != songs.end(); ++it)
            if (filter_.isEmpty() || PrepPicks::matches(*it, filter_)) rows.push_back(it.slot().value);
    }
    reset([&] { rows_.assign(std::move(rows)); });
}

void PickListModel::followStore(const StoreChange& change) {
    // Credits count too, because the writers shown on each row come from them.
    if (!change.touches(RecordKind::songs) && !change.touches(RecordKind::credits)) return;
    // A whole-store change, or one touching enough songs that OrderedRows judges a reload cheaper,
    // lists everything again.
    if (change.all || OrderedRows<qint32>::prefersReload(qsizetype(change.songIds.size()), rows_.size())) {
        refilter(nullptr);
        return;
    }
    const RecordList<Song>& songs = session_.store().songs();
    bool gone = false;
    for (const QString& id : change.songIds) {
        const auto pos = session_.store().index().songPosition(id);
        if (!pos) {
            gone = true;  // removed: its slot is no longer known by its id
            continue;
        }
        // A song keeps its slot: only whether it is listed can change, or its texts.
        const qsizetype at = rows_.insertionPoint(pos->value);
        const bool listed = at < rows_.size() && rows_[at] == pos->value;
        // place is told where the slot sits now, if anywhere, and whether it should be listed, so
        // that it can insert, remove or update that one row.
        rows_.place(pos->value, listed ? std::optional<qsizetype>(at) : std::nullopt,
                    PrepPicks::matches(songs[*pos], filter_), *this);
    }
    if (gone) dropGoneRows();
}

void PickListModel::dropGoneRows() {
    const RecordList<Song>& songs = session_.store().songs();
    // Walking from the last row backwards means a removal shifts only rows already visited, so the
    // positions still to check stay valid.
    for (qsizetype row = rows_.size() - 1; row >= 0; --row)
        if (!songs.contains(RecordSlot{rows_[row]})) rows_.place(rows_[row], row, false, *this);
}

void PickListModel::followPicked(const QString& songId) {
    if (rows_.isEmpty()) return;
    if (songId.isEmpty()) {
        // An empty id stands for a change to every pick, so the whole column announces its picked
        // role at once.
        emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, 0), {pickedRole});
        return;
    }
    if (const int row = rowOf(songId); row >= 0) emit dataChanged(index(row, 0), index(row, 0), {pickedRole});
}
