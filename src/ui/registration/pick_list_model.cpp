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
    const std::vector<Song>& songs = session_.store().songs();
    const qsizetype pos = rows_[size_t(index.row())];
    if (pos >= qsizetype(songs.size())) return {};
    const Song& song = songs[size_t(pos)];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return song.displayTitle();
        case songIdRole:
            return song.id;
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
    return session_.store().songs()[size_t(rows_[size_t(row)])].id;
}

int PickListModel::rowOf(const QString& songId) const {
    const auto pos = session_.store().index().songPosition(songId);
    if (!pos) return -1;
    const auto it = std::lower_bound(rows_.begin(), rows_.end(), qint32(*pos));
    return it != rows_.end() && *it == *pos ? int(it - rows_.begin()) : -1;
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
    const std::vector<Song>& songs = session_.store().songs();
    std::vector<qint32> rows;
    const auto consider = [&](qint32 pos) {
        if (PrepPicks::matches(songs[size_t(pos)], filter_)) rows.push_back(pos);
    };
    if (within) {
        rows.reserve(within->size());
        for (const qint32 pos : *within) consider(pos);
    } else if (filter_.isEmpty()) {
        rows.resize(songs.size());
        for (size_t i = 0; i < songs.size(); ++i) rows[i] = qint32(i);
    } else {
        for (size_t i = 0; i < songs.size(); ++i) consider(qint32(i));
    }
    beginResetModel();
    rows_ = std::move(rows);
    songCount_ = qsizetype(songs.size());
    endResetModel();
}

void PickListModel::followStore(const StoreChange& change) {
    if (!change.touches(RecordKind::songs) && !change.touches(RecordKind::credits)) return;
    const std::vector<Song>& songs = session_.store().songs();
    // Songs added or removed move the positions: list again.
    if (change.all || qsizetype(songs.size()) != songCount_ ||
        double(change.songIds.size()) > kResetShare * double(std::max<size_t>(rows_.size(), 100))) {
        refilter(nullptr);
        return;
    }
    for (const QString& id : change.songIds) {
        const auto pos = session_.store().index().songPosition(id);
        if (!pos) continue;
        const bool listed = PrepPicks::matches(songs[size_t(*pos)], filter_);
        const auto it = std::lower_bound(rows_.begin(), rows_.end(), qint32(*pos));
        const int row = int(it - rows_.begin());
        const bool present = it != rows_.end() && *it == qint32(*pos);
        if (present && listed) {
            emit dataChanged(index(row), index(row));
        } else if (present) {
            beginRemoveRows({}, row, row);
            rows_.erase(it);
            endRemoveRows();
        } else if (listed) {
            beginInsertRows({}, row, row);
            rows_.insert(it, qint32(*pos));
            endInsertRows();
        }
    }
}
