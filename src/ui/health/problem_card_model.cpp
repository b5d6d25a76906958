/*
 * Keeps one Card per tally group in a fixed array indexed by kind and severity, and keeps the
 * model's rows, a list of group keys, in step with the tally. follow() compares each group's
 * passing count with the count it was last placed by and hands the card to the ordered rows, which
 * remove, insert, move or change its row. A per-card version, bumped on any content change, lets
 * the delegate keep heights; told records which version the view has heard of. Song lines are
 * built lazily by lines() and dropped by remake().
 */
#include "ui/health/problem_card_model.h"

#include <algorithm>
#include <limits>

#include "app/core/app_context.h"
#include "checks/guide/health_guide.h"
#include "store/catalog_store.h"
#include "ui/health/health_figures.h"

ProblemCardModel::ProblemCardModel(AppContext& app, const HealthTally& tally, const std::vector<GroupKey>& open,
                                   QObject* parent)
    : OrderedRowsModel(parent), app_(app), tally_(tally), open_(open), rows_([this](GroupKey a, GroupKey b) {
          // Compares the counts stored in cards_, not the tally's live ones, so a card is ordered
          // by the count it was placed under until follow() updates it.
          return HealthTally::groupBefore(a, card(a).count, b, card(b).count);
      }) {}

ProblemCardModel::Card& ProblemCardModel::card(GroupKey key) const {
    // Three severities per kind at index kind*3 + severity, the same layout follow() decodes with
    // g / 3 and g % 3.
    return cards_[size_t(key.kind) * 3 + size_t(key.severity)];
}

void ProblemCardModel::remake(Card& card) {
    card.linesMade = false;
    card.lines.clear();
    // A fresh version invalidates the delegate's cached height; the lines are rebuilt on the next
    // lines() call.
    card.version = nextVersion_++;
}

void ProblemCardModel::touch(GroupKey key) { remake(card(key)); }

void ProblemCardModel::follow(bool newFilter) {
    for (size_t g = 0; g < cards_.size(); ++g) {
        const GroupKey key{HealthKind(g / 3), HealthTally::Severity(g % 3)};
        Card& c = cards_[g];
        const qsizetype count = tally_.passing(key);
        const bool moved = count != c.count;
        if (newFilter || moved) remake(c);
        // Skipped only when the count is unchanged and the view already knows this version, so a
        // card named by touch() still reaches place() as a row change.
        if (!moved && c.told == c.version) continue;
        // Found under the count it was placed by, then placed by its new one.
        const std::optional<qsizetype> from = c.count > 0 ? rows_.find(key) : std::nullopt;
        c.count = count;
        c.told = c.version;
        // A count going from 5 to 0 passes a found row and false (a removal); one going from 0 to
        // 3 passes no row and true (an insertion).
        rows_.place(key, from, count > 0, *this);
    }
}

int ProblemCardModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int ProblemCardModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

QVariant ProblemCardModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return HealthGuide::entry(rows_[index.row()].kind).title;
    return {};
}

int ProblemCardModel::rowOf(GroupKey key) const {
    if (card(key).count == 0) return -1;
    const std::optional<qsizetype> at = rows_.find(key);
    return at ? int(*at) : -1;
}

bool ProblemCardModel::isOpen(int row) const { return std::find(open_.begin(), open_.end(), key(row)) != open_.end(); }

qsizetype ProblemCardModel::songCount(int row) const { return tally_.passing(key(row)); }

quint64 ProblemCardModel::version(int row) const { return card(key(row)).version; }

const std::vector<ProblemCardModel::Line>& ProblemCardModel::lines(int row) const {
    Card& c = card(key(row));
    // Cached until remake() clears the flag.
    if (c.linesMade) return c.lines;
    const GroupKey group = key(row);
    const CatalogStore& store = app_.store();
    // A slot whose song is gone from the store still gets a line, named "Song".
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
    // The version moves on so a cached height is dropped, and told follows it so follow() does not
    // report the same change again.
    c.version = c.told = nextVersion_++;
    rowChanged(row);
}
