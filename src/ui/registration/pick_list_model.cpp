#include "ui/registration/pick_list_model.h"

#include <algorithm>

#include "registration/registration_planner.h"
#include "store/catalog_store.h"
#include "store/store_change.h"
#include "ui/registration/prep_picks.h"
#include "ui/registration/prep_session.h"

namespace {

// Above this share of the rows, a change is shown by listing the rows again.
constexpr double kResetShare = 0.01;

}  // namespace

PickListModel::PickListModel(PrepSession& session, QObject* parent) : QAbstractListModel(parent), session_(session) {
    refilter(nullptr);
    connect(&session_.store(), &CatalogStore::changed, this, &PickListModel::followStore);
    connect(&session_, &PrepSession::pickedChanged, this, [this] {
        if (!rows_.empty()) emit dataChanged(index(0), index(int(rows_.size()) - 1), {pickedRole});
    });
}

int PickListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant PickListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= rows_.size()) return {};
    const RecordList<Song>& songs = session_.store().songs();
    const RecordSlot slot{rows_[size_t(index.row())]};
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
    if (row < 0 || size_t(row) >= rows_.size()) return {};
    return session_.store().songs()[RecordSlot{rows_[size_t(row)]}].id;
}

int PickListModel::rowOf(const QString& songId) const {
    const auto pos = session_.store().index().songPosition(songId);
    if (!pos) return -1;
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), pos->value);
    return it != rows_.end() && *it == pos->value ? int(it - rows_.begin()) : -1;
}

void PickListModel::setFilter(const QString& typed) {
    const QString filter = PrepPicks::effectiveFilter(typed);
    if (filter == filter_) return;
    // A longer filter containing the last one can only narrow what is listed.
    const bool narrows = !filter_.isEmpty() && filter.contains(filter_, Qt::CaseInsensitive);
    filter_ = filter;
    const std::vector<qint32> listed = narrows ? rows_ : std::vector<qint32>{};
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
        for (auto it = songs.begin(); it != songs.end(); ++it)
            if (filter_.isEmpty() || PrepPicks::matches(*it, filter_)) rows.push_back(it.slot().value);
    }
    beginResetModel();
    rows_ = std::move(rows);
    songCount_ = qsizetype(songs.size());
    endResetModel();
}

void PickListModel::followStore(const StoreChange& change) {
    if (!change.touches(RecordKind::songs) && !change.touches(RecordKind::credits)) return;
    const RecordList<Song>& songs = session_.store().songs();
    // Songs added or removed change the list: list again.
    if (change.all || qsizetype(songs.size()) != songCount_ ||
        double(change.songIds.size()) > kResetShare * double(std::max<size_t>(rows_.size(), 100))) {
        refilter(nullptr);
        return;
    }
    for (const QString& id : change.songIds) {
        const auto pos = session_.store().index().songPosition(id);
        if (!pos) continue;
        const bool listed = PrepPicks::matches(songs[*pos], filter_);
        const auto it = std::lower_bound(rows_.begin(), rows_.end(), pos->value);
        const int row = int(it - rows_.begin());
        const bool present = it != rows_.end() && *it == pos->value;
        if (present && listed) {
            emit dataChanged(index(row), index(row));
        } else if (present) {
            beginRemoveRows({}, row, row);
            rows_.erase(it);
            endRemoveRows();
        } else if (listed) {
            beginInsertRows({}, row, row);
            rows_.insert(it, pos->value);
            endInsertRows();
        }
    }
}
