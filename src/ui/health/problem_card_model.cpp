#include "ui/health/problem_card_model.h"

#include <algorithm>
#include <limits>

#include "app/core/app_context.h"
#include "checks/guide/health_guide.h"
#include "store/catalog_store.h"
#include "ui/health/health_figures.h"

ProblemCardModel::ProblemCardModel(AppContext& app, const HealthTally& tally, const std::vector<GroupKey>& open,
                                   QObject* parent)
    : QAbstractListModel(parent), app_(app), tally_(tally), open_(open) {}

ProblemCardModel::Card& ProblemCardModel::card(GroupKey key) const {
    return cards_[size_t(key.kind) * 3 + size_t(key.severity)];
}

void ProblemCardModel::remake(Card& card) {
    card.linesMade = false;
    card.lines.clear();
    card.version = nextVersion_++;
}

void ProblemCardModel::touch(GroupKey key) { remake(card(key)); }

void ProblemCardModel::follow(bool newFilter) {
    const std::vector<GroupKey> wanted = tally_.groups();
    // Cards that went: removed from the bottom up, so the rows above keep their places.
    for (int row = int(rows_.size()) - 1; row >= 0; --row) {
        if (std::find(wanted.begin(), wanted.end(), rows_[size_t(row)]) != wanted.end()) continue;
        beginRemoveRows({}, row, row);
        rows_.erase(rows_.begin() + row);
        endRemoveRows();
    }
    // Then each wanted card at its place: already there, moved up from below, or new.
    for (size_t at = 0; at < wanted.size(); ++at) {
        if (at < rows_.size() && rows_[at] == wanted[at]) continue;
        const auto found = std::find(rows_.begin() + qsizetype(at), rows_.end(), wanted[at]);
        if (found != rows_.end()) {
            const int from = int(found - rows_.begin());
            beginMoveRows({}, from, from, {}, int(at));
            rows_.erase(found);
            rows_.insert(rows_.begin() + qsizetype(at), wanted[at]);
            endMoveRows();
        } else {
            beginInsertRows({}, int(at), int(at));
            rows_.insert(rows_.begin() + qsizetype(at), wanted[at]);
            endInsertRows();
        }
    }
    for (size_t row = 0; row < rows_.size(); ++row) {
        Card& c = card(rows_[row]);
        const qsizetype count = tally_.passing(rows_[row]);
        if (newFilter || c.count != count) {
            c.count = count;
            remake(c);
        }
        if (c.told == c.version) continue;
        c.told = c.version;
        emit dataChanged(index(int(row)), index(int(row)));
    }
}

int ProblemCardModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant ProblemCardModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return HealthGuide::entry(rows_[size_t(index.row())].kind).title;
    return {};
}

int ProblemCardModel::rowOf(GroupKey key) const {
    const auto found = std::find(rows_.begin(), rows_.end(), key);
    return found == rows_.end() ? -1 : int(found - rows_.begin());
}

bool ProblemCardModel::isOpen(int row) const { return std::find(open_.begin(), open_.end(), key(row)) != open_.end(); }

qsizetype ProblemCardModel::songCount(int row) const { return tally_.passing(key(row)); }

quint64 ProblemCardModel::version(int row) const { return card(key(row)).version; }

const std::vector<ProblemCardModel::Line>& ProblemCardModel::lines(int row) const {
    Card& c = card(key(row));
    if (c.linesMade) return c.lines;
    const GroupKey group = key(row);
    const CatalogStore& store = app_.store();
    for (const HealthTally::Slot slot : tally_.passingSongs(group, HealthFigures::kCardRows)) {
        Line line;
        line.songId = tally_.idOf(slot);
        const RecordSlot at{slot};
        line.name = store.songs().contains(at) ? store.songs()[at].displayTitle() : QStringLiteral("Song");
        // The detail is the song's own (made by the rules for the songs shown, then kept).
        for (const HealthIssue& issue : store.health().issues(line.songId))
            if (issue.kind == group.kind && issue.severity == group.severity) {
                line.detail = issue.detail;
                line.tab = issue.tab;
                break;
            }
        c.lines.push_back(std::move(line));
    }
    c.linesMade = true;
    return c.lines;
}

QStringList ProblemCardModel::songIds(int row) const {
    QStringList out;
    for (const HealthTally::Slot slot : tally_.passingSongs(key(row), std::numeric_limits<qsizetype>::max()))
        out << tally_.idOf(slot);
    return out;
}

void ProblemCardModel::openChanged(GroupKey key) {
    const int row = rowOf(key);
    if (row < 0) return;
    Card& c = card(key);
    c.version = c.told = nextVersion_++;
    emit dataChanged(index(row), index(row));
}
