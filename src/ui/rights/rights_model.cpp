#include "ui/rights/rights_model.h"

#include <QSet>
#include <algorithm>
#include <cmath>

#include "model/code_check.h"
#include "store/catalog_reader.h"
#include "store/store_change.h"
#include "ui/kit/title_order.h"

namespace {

QStringList sortedDistinct(const QSet<QString>& values) {
    QStringList list(values.begin(), values.end());
    std::sort(list.begin(), list.end());  // by character code, case-sensitive
    return list;
}

}  // namespace

// ---- RightsRow ----

RightsSong RightsSong::of(const Song& song) {
    return {song.id, song.title, song.version, song.iswc, song.srNumber, song.paNumber, song.displayTitle()};
}

int RightsRow::splitStatus() const {
    if (writers.isEmpty()) return 0;
    return std::abs(total - 100.0) < 0.001 ? 2 : 1;  // NaN compares false: 1
}

bool RightsRow::needsAttention() const { return splitStatus() != 2 || openSamples > 0 || !validIswc; }

bool RightsRow::matches(const QString& query) const {
    if (query.isEmpty() || haystack.contains(query)) return true;
    return std::any_of(writerNames.begin(), writerNames.end(),
                       [&](const QString& name) { return name.contains(query); });
}

// ---- RightsModel ----

RightsRow RightsModel::makeRow(const CatalogReader& catalog, const Song& song) {
    RightsRow row;
    row.song = RightsSong::of(song);
    row.writers = catalog.writersFor(song.id);
    for (const Credit& credit : row.writers) {
        row.total += credit.split;
        row.writerNames.append(credit.name.toLower());
    }
    for (const SampleClearance& sample : catalog.samplesFor(song.id))
        if (!sample.isResolved()) ++row.openSamples;
    row.validIswc = CodeCheck::iswc(song.iswc).isValid();
    row.haystack = (song.title + u' ' + song.artist + u' ' + song.iswc + u' ' + song.isrc).toLower();
    return row;
}

void RightsModel::setSearch(const QString& search) {
    const QString query = search.toLower();
    if (query == query_) return;
    query_ = query;
    filter();
    counts_.balanced = int(std::count_if(visible_.begin(), visible_.end(), [](auto* r) { return r->balanced(); }));
}

void RightsModel::rebuild(const CatalogReader& catalog) {
    all_.clear();
    all_.reserve(catalog.songs().size());
    for (const Song& song : catalog.songs()) all_.push_back(makeRow(catalog, song));
    sortAll();
    filter();
    recount(catalog);
}

bool RightsModel::apply(const CatalogReader& catalog, const StoreChange& change, std::vector<int>* changedRows) {
    const RecordKinds relevant = RecordKind::songs | RecordKind::credits | RecordKind::samples;
    if (change.all) {
        rebuild(catalog);
        return false;
    }
    if (!(change.kinds & relevant)) return true;
    // A song added, removed or retitled moves rows: read everything again.
    if (change.kinds.testFlag(RecordKind::songs)) {
        if (catalog.songs().size() != all_.size()) {
            rebuild(catalog);
            return false;
        }
        for (const QString& id : change.songIds) {
            const auto at = positionOf_.find(id);
            const std::optional<Song> song = catalog.song(id);
            if (at == positionOf_.end() || !song || song->title != all_[size_t(*at)].song.title) {
                rebuild(catalog);
                return false;
            }
        }
    }
    const std::vector<const RightsRow*> before = visible_;
    std::vector<int> touched;
    for (const QString& id : change.songIds) {
        const auto at = positionOf_.find(id);
        if (at == positionOf_.end()) continue;
        const std::optional<Song> song = catalog.song(id);
        if (!song) continue;
        all_[size_t(*at)] = makeRow(catalog, *song);
        touched.push_back(*at);
    }
    if (!query_.isEmpty()) filter();
    recount(catalog);
    if (visible_ != before) return false;
    if (changedRows) {
        // Positions in the visible list: all rows are visible without a search.
        changedRows->clear();
        for (int index : touched) {
            const RightsRow* row = &all_[size_t(index)];
            const auto found = std::lower_bound(visible_.begin(), visible_.end(), row);
            if (found != visible_.end() && *found == row) changedRows->push_back(int(found - visible_.begin()));
        }
    }
    return true;
}

std::vector<const RightsRow*> RightsModel::problemRows() const {
    std::vector<const RightsRow*> out;
    std::copy_if(visible_.begin(), visible_.end(), std::back_inserter(out),
                 [](const RightsRow* row) { return row->needsAttention(); });
    return out;
}

void RightsModel::sortAll() {
    std::vector<QString> titles;
    titles.reserve(all_.size());
    for (const RightsRow& row : all_) titles.push_back(row.song.title);
    const std::vector<int> order = ScreenSort::byTitle(titles);
    std::vector<RightsRow> sorted;
    sorted.reserve(all_.size());
    for (int index : order) sorted.push_back(std::move(all_[size_t(index)]));
    all_ = std::move(sorted);
    positionOf_.clear();
    positionOf_.reserve(qsizetype(all_.size()));
    for (size_t i = 0; i < all_.size(); ++i) positionOf_.insert(all_[i].song.id, int(i));
}

void RightsModel::filter() {
    // Pointers into all_ in ascending address order, which is title order.
    visible_.clear();
    visible_.reserve(all_.size());
    for (const RightsRow& row : all_)
        if (row.matches(query_)) visible_.push_back(&row);
}

void RightsModel::recount(const CatalogReader& catalog) {
    RightsCounts counts;
    counts.songs = int(catalog.songs().size());
    for (const RightsRow& row : all_) {
        if (row.validIswc) ++counts.validIswc;
        if (row.registered()) ++counts.registered;
    }
    counts.balanced = int(std::count_if(visible_.begin(), visible_.end(), [](auto* r) { return r->balanced(); }));
    for (const SampleClearance& sample : catalog.samples())
        if (!sample.isResolved()) ++counts.openClearances;
    counts_ = counts;
}

std::vector<WriterSummary> RightsModel::writers(const CatalogReader& catalog, const QString& query) {
    struct Group {
        QSet<QString> pros, ipis, publishers, songs;
        double sum = 0;
        int credits = 0;
    };
    QHash<QString, Group> groups;
    QStringList order;  // names in the order first met
    for (const Credit& credit : catalog.credits()) {
        if (!credit.isWriter() || credit.name.isEmpty()) continue;
        auto found = groups.find(credit.name);
        if (found == groups.end()) {
            found = groups.insert(credit.name, Group{});
            order.append(credit.name);
        }
        Group& group = *found;
        if (!credit.pro.isEmpty()) group.pros.insert(credit.pro);
        if (!credit.ipi.isEmpty()) group.ipis.insert(credit.ipi);
        if (!credit.publisher.isEmpty()) group.publishers.insert(credit.publisher);
        group.songs.insert(credit.songId);
        group.sum += credit.split;
        ++group.credits;
    }
    std::vector<WriterSummary> out;
    for (const QString& name : order) {
        if (!query.isEmpty() && !name.toLower().contains(query)) continue;
        const Group& group = groups[name];
        WriterSummary summary;
        summary.name = name;
        summary.pros = sortedDistinct(group.pros);
        summary.ipis = sortedDistinct(group.ipis);
        summary.publishers = sortedDistinct(group.publishers);
        summary.songs = int(group.songs.size());
        summary.avgShare = group.sum / std::max(1, group.credits);
        out.push_back(std::move(summary));
    }
    // Most songs first; equal counts by name, so the order never depends on hashing.
    std::stable_sort(out.begin(), out.end(), [](const WriterSummary& a, const WriterSummary& b) {
        return a.songs != b.songs ? a.songs > b.songs : a.name < b.name;
    });
    return out;
}
