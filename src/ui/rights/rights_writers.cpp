#include "ui/rights/rights_writers.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

#include "model/compact_text.h"
#include "model/record_id.h"
#include "store/catalog_reader.h"
#include "store/store_change.h"
#include "ui/rights/writer_roles.h"

namespace {

// The running sum of a group's shares: finite shares added up, the others counted, so
// that a share taken out again leaves the sum it found.
struct ShareSum {
    double finite = 0;
    int nan = 0, positive = 0, negative = 0;  // not-a-number, +∞ and −∞ shares

    void add(double share, int sign) {
        if (std::isnan(share))
            nan += sign;
        else if (std::isinf(share))
            (share > 0 ? positive : negative) += sign;
        else
            finite += sign * share;
    }
    double value() const {
        if (nan > 0 || (positive > 0 && negative > 0)) return std::numeric_limits<double>::quiet_NaN();
        if (positive > 0) return std::numeric_limits<double>::infinity();
        if (negative > 0) return -std::numeric_limits<double>::infinity();
        return finite;
    }
};

// One writer credit as it was last seen, kept by its song until the next notice naming
// that song.
struct Seen {
    int group;
    CompactText pro, ipi, publisher;
    double split;
};

struct Group {
    CompactText name;
    QString lowered;
    QHash<CompactText, int> pros, ipis, publishers;  // each value with the credits carrying it
    int songs = 0;
    int credits = 0;
    ShareSum sum;
    WriterSummary summary;  // made again after every change of the group
};

// What a notice does to one group: its credits' changes and its change of songs.
struct Delta {
    std::vector<std::pair<Seen, int>> credits;  // each with +1 (joins) or -1 (leaves)
    int songs = 0;
};

// The values a group's credits carry, each once, ascending by character code.
QStringList sortedValues(const QHash<CompactText, int>& counts) {
    QStringList out;
    out.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) out.append(it.key());
    std::sort(out.begin(), out.end());  // by character code, case-sensitive
    return out;
}

void countValue(QHash<CompactText, int>& counts, const CompactText& value, int sign) {
    if (value.isEmpty()) return;
    int& count = counts[value];
    count += sign;
    if (count <= 0) counts.remove(value);
}

void count(Group& group, const Seen& credit, int sign) {
    countValue(group.pros, credit.pro, sign);
    countValue(group.ipis, credit.ipi, sign);
    countValue(group.publishers, credit.publisher, sign);
    group.credits += sign;
    group.sum.add(credit.split, sign);
}

void summarize(Group& group) {
    WriterSummary& summary = group.summary;
    summary.name = group.name;
    summary.pros = sortedValues(group.pros);
    summary.ipis = sortedValues(group.ipis);
    summary.publishers = sortedValues(group.publishers);
    summary.songs = group.songs;
    summary.avgShare = group.sum.value() / std::max(1, group.credits);
}

}  // namespace

class RightsWriters::Groups {
public:
    std::vector<Group> groups;  // by slot
    std::vector<int> freeSlots;
    QHash<CompactText, int> slotOf;           // name → group
    QHash<RecordId, std::vector<Seen>> seen;  // canonical song id → its writer credits

    // The group of a name, made on need.
    int groupOf(const CompactText& name) {
        if (const auto found = slotOf.constFind(name); found != slotOf.cend()) return *found;
        int slot;
        if (!freeSlots.empty()) {
            slot = freeSlots.back();
            freeSlots.pop_back();
        } else {
            slot = int(groups.size());
            groups.emplace_back();
        }
        Group& group = groups[size_t(slot)];
        group = Group{};
        group.name = name;
        group.lowered = QString(name).toLower();
        slotOf.insert(name, slot);
        return slot;
    }
    void release(int slot) {
        slotOf.remove(groups[size_t(slot)].name);
        groups[size_t(slot)] = Group{};
        freeSlots.push_back(slot);
    }
    // The song's writer credits with a name, as they are now.
    std::vector<Seen> creditsOf(const CatalogReader& catalog, const RecordId& songId) {
        std::vector<Seen> out;
        const RecordList<Credit>& credits = catalog.credits();
        for (const RecordSlot at : catalog.index().positionsOf<Credit>(songId)) {
            const Credit& credit = credits[at];
            if (credit.name.isEmpty() || !credit.isWriter()) continue;
            out.push_back({groupOf(credit.name), credit.pro, credit.ipi, credit.publisher, credit.split});
        }
        return out;
    }
};

namespace {

// Whether a group occurs in a song's credits before position `at`.
bool seenBefore(const std::vector<Seen>& credits, size_t at) {
    return std::any_of(credits.begin(), credits.begin() + qsizetype(at),
                       [&](const Seen& other) { return other.group == credits[at].group; });
}

}  // namespace

RightsWriters::RightsWriters()
    : groups_(std::make_shared<Groups>()), shown_([this](int a, int b) { return before(a, b); }) {}

RightsWriters::~RightsWriters() = default;

bool RightsWriters::before(int a, int b) const {
    const WriterSummary& u = groups_->groups[size_t(a)].summary;
    const WriterSummary& v = groups_->groups[size_t(b)].summary;
    if (u.songs != v.songs) return u.songs > v.songs;
    return u.name < v.name;  // names are distinct: no two groups tie
}

bool RightsWriters::shows(int group) const {
    const Group& g = groups_->groups[size_t(group)];
    return g.credits > 0 && (query_.isEmpty() || g.lowered.contains(query_));
}

std::shared_ptr<RightsWriters::Groups> RightsWriters::group(const CatalogReader& catalog) {
    auto made = std::make_shared<Groups>();
    WriterRoles roles;
    for (const Credit& credit : catalog.credits()) {
        if (credit.name.isEmpty() || !roles.contains(credit)) continue;
        const Seen seen{made->groupOf(credit.name), credit.pro, credit.ipi, credit.publisher, credit.split};
        count(made->groups[size_t(seen.group)], seen, +1);
        made->seen[credit.songId.canonical()].push_back(seen);
    }
    // Songs per group: each song once, however often a writer is on it.
    for (const std::vector<Seen>& credits : std::as_const(made->seen))
        for (size_t i = 0; i < credits.size(); ++i)
            if (!seenBefore(credits, i)) ++made->groups[size_t(credits[i].group)].songs;
    for (Group& group : made->groups) summarize(group);
    return made;
}

void RightsWriters::adopt(std::shared_ptr<Groups> groups) {
    groups_ = std::move(groups);
    refilter();
}

void RightsWriters::rebuild(const CatalogReader& catalog) { adopt(group(catalog)); }

void RightsWriters::apply(const CatalogReader& catalog, const StoreChange& change, RowListener& listener) {
    if (!change.kinds.testFlag(RecordKind::credits)) return;
    Groups& g = *groups_;
    // What the songs named did to each group: their credits as last seen leave, as they
    // are now join.
    QHash<int, Delta> deltas;
    std::vector<std::pair<RecordId, std::vector<Seen>>> now;
    now.reserve(size_t(change.songIds.size()));
    for (const QString& id : change.songIds) {
        const RecordId song = RecordId(id).canonical();
        std::vector<Seen> after = g.creditsOf(catalog, song);
        const std::vector<Seen> before = g.seen.value(song);
        QSet<int> had, has;
        for (const Seen& credit : before) {
            deltas[credit.group].credits.push_back({credit, -1});
            had.insert(credit.group);
        }
        for (const Seen& credit : after) {
            deltas[credit.group].credits.push_back({credit, +1});
            has.insert(credit.group);
        }
        for (const int group : had)
            if (!has.contains(group)) --deltas[group].songs;
        for (const int group : has)
            if (!had.contains(group)) ++deltas[group].songs;
        now.emplace_back(song, std::move(after));
    }
    // Group by group: each is found under its old figures, then placed by its new ones.
    for (auto it = deltas.cbegin(); it != deltas.cend(); ++it) {
        const int slot = it.key();
        Group& group = g.groups[size_t(slot)];
        const std::optional<qsizetype> from = shows(slot) ? shown_.find(slot) : std::nullopt;
        for (const auto& [credit, sign] : it->credits) count(group, credit, sign);
        group.songs += it->songs;
        const bool left = group.credits <= 0;
        if (!left) summarize(group);
        shown_.place(slot, from, !left && shows(slot), listener);
        if (left) g.release(slot);
    }
    for (auto& [song, credits] : now) {
        if (credits.empty())
            g.seen.remove(song);
        else
            g.seen.insert(song, std::move(credits));
    }
}

void RightsWriters::setSearch(const QString& query) {
    if (query == query_) return;
    query_ = query;
    refilter();
}

void RightsWriters::refilter() {
    std::vector<int> shown;
    for (size_t slot = 0; slot < groups_->groups.size(); ++slot)
        if (shows(int(slot))) shown.push_back(int(slot));
    shown_.assignSorted(std::move(shown));
}

WriterSummary RightsWriters::row(qsizetype at) const { return groups_->groups[size_t(shown_[at])].summary; }

std::vector<WriterSummary> RightsWriters::rows() const {
    std::vector<WriterSummary> out;
    out.reserve(size_t(shown_.size()));
    for (const int slot : shown_.keys()) out.push_back(groups_->groups[size_t(slot)].summary);
    return out;
}
