/*
 * Keeps the slots of the songs a batch covers and, once needed, a per-slot table of each song's
 * year, genre and format, with counts of how many live songs have each year and genre. reset scans
 * the whole catalogue. follow then applies one StoreChange by re-checking only the named songs and
 * merging them into the ascending slot list, or by starting over for a whole-catalogue change. The
 * facts table is built on the first years() or genres() call, or when a year or format filter
 * needs it. From then on refreshFacts and dropGone keep it and the counts in step and report when
 * a year or genre choice appeared or vanished.
 */
#include "ui/batch/scope_targets.h"

#include <algorithm>

#include "store/store_change.h"

namespace {

// The format's text shared with the list of choices, so that a song's costs no text of its own.
QString sharedFormat(const QString& format) {
    // A format missing from the choices keeps its own text.
    const QStringList& choices = BatchScope::formats();
    const qsizetype at = choices.indexOf(format);
    return at < 0 ? format : choices[at];
}

}  // namespace

void ScopeTargets::reset(const CatalogReader& catalog, BatchScope::Kind kind, const QSet<QString>& handed,
                         const BatchScope::Filter& filter) {
    kind_ = kind;
    handed_ = handed;
    filter_ = filter;
    // Without a year or format filter, BatchScope::targets does the whole computation. Otherwise
    // the songs are walked here against the facts.
    if (!needsFacts()) {
        slots_ = BatchScope::targets(catalog, kind, handed, filter);
        return;
    }
    // The year and format filters read what the facts hold rather than work it out again.
    if (!factsBuilt_) buildFacts(catalog);
    // Slots are pushed in list order and so ascend, which follow's one-pass merge relies on.
    slots_.clear();
    const RecordList<Song>& songs = catalog.songs();
    slots_.reserve(songs.size());
    for (auto it = songs.begin(); it != songs.end(); ++it)
        if (passes(catalog, it.slot(), *it)) slots_.push_back(it.slot());
}

bool ScopeTargets::needsFacts() const {
    // Only year and format read the facts. Genre and release filters, and the other kinds, never
    // need them.
    return kind_ == BatchScope::Kind::filter && (filter_.year != 0 || filter_.format != BatchScope::Filter::any());
}

// The all and selection kinds are settled without facts. A filter falls back to BatchScope::passes
// until the facts exist.
bool ScopeTargets::passes(const CatalogReader& catalog, RecordSlot slot, const Song& song) {
    switch (kind_) {
        case BatchScope::Kind::all:
            return true;
        case BatchScope::Kind::selection:
            return handed_.contains(song.id);
        case BatchScope::Kind::filter:
            break;
    }
    if (!factsBuilt_) return BatchScope::passes(catalog, song, filter_);
    // A slot outside the table or marked not live, such as a song added since the build, gets its
    // facts computed first.
    if (slot.value < base_ || size_t(slot.value - base_) >= facts_.size() || !facts_[size_t(slot.value - base_)].live)
        refreshFacts(catalog, slot, song);
    // The index is worked out again because refreshFacts may have grown the table at the front and
    // moved base_.
    const SongFacts& facts = facts_[size_t(slot.value - base_)];
    return BatchScope::passes(catalog, song, filter_, facts.year, &facts.format);
}

void ScopeTargets::buildFacts(const CatalogReader& catalog) {
    const RecordList<Song>& songs = catalog.songs();
    base_ = songs.firstSlot().value;
    // The table spans the first to the end slot. Gaps between songs stay as entries that are not
    // live.
    facts_.assign(size_t(songs.endSlot().value - base_), SongFacts());
    yearCounts_.clear();
    genreCounts_.clear();
    factsBuilt_ = true;
    for (auto it = songs.begin(); it != songs.end(); ++it) refreshFacts(catalog, it.slot(), *it);
}

bool ScopeTargets::refreshFacts(const CatalogReader& catalog, RecordSlot slot, const Song& song) {
    // Growing at the front: with base_ 10 and slot 7, three entries are inserted, base_ becomes 7,
    // and the old first entry moves to index 3.
    if (slot.value < base_) {
        facts_.insert(facts_.begin(), size_t(base_ - slot.value), SongFacts());
        base_ = slot.value;
    }
    if (size_t(slot.value - base_) >= facts_.size()) facts_.resize(size_t(slot.value - base_) + 1);
    SongFacts& facts = facts_[size_t(slot.value - base_)];
    // The old year and genre are taken off the counts only if they had been counted, and then the
    // new ones are added. A choice coming or going in either step marks a change.
    bool changed = facts.live && count(facts, -1);
    facts.year = song.releaseYear().value_or(0);
    facts.genre = song.genre;
    facts.format = sharedFormat(BatchScope::formatOf(catalog, song.id));
    facts.live = true;
    changed |= count(facts, +1);
    return changed;
}

// Adds the song's year and genre to the choices (step 1) or takes them away (step -1);
// whether a choice came or went.
bool ScopeTargets::count(const SongFacts& facts, int step) {
    bool changed = false;
    const auto tally = [&](auto& counts, const auto& key) {
        int& n = counts[key];
        n += step;
        if (n == 0 || (n == 1 && step > 0)) changed = true;
        if (n == 0) counts.erase(key);
    };
    // Year 0 and an empty genre are never counted, so they never show as choices.
    if (facts.year != 0) tally(yearCounts_, facts.year);
    if (!facts.genre.isEmpty()) tally(genreCounts_, facts.genre);
    return changed;
}

ScopeTargets::Followed ScopeTargets::dropGone(const CatalogReader& catalog) {
    const RecordList<Song>& songs = catalog.songs();
    Followed out;
    if (factsBuilt_) {
        for (size_t i = 0; i < facts_.size(); ++i) {
            SongFacts& facts = facts_[i];
            // Every live entry is checked, because a change notice names a deleted song only by an
            // ID that no longer resolves.
            if (!facts.live || songs.contains(RecordSlot{base_ + std::int32_t(i)})) continue;
            out.choices |= count(facts, -1);
            facts = SongFacts();
        }
    }
    // targets is set when at least one covered slot was erased.
    out.targets = std::erase_if(slots_, [&](RecordSlot slot) { return !songs.contains(slot); }) > 0;
    return out;
}

ScopeTargets::Followed ScopeTargets::follow(const CatalogReader& catalog, const StoreChange& change) {
    // A whole-catalogue notice rebuilds the facts only if they existed; otherwise reset builds
    // them if its filter needs them. Both flags are reported without comparing.
    if (change.all) {
        const bool keepFacts = factsBuilt_;
        factsBuilt_ = false;
        if (keepFacts) buildFacts(catalog);
        reset(catalog, kind_, handed_, filter_);
        return {true, true};
    }
    Followed out;
    // The release picker lists releases, so any release change may change the choices.
    out.choices = change.touches(RecordKind::releases);
    if (change.songIds.isEmpty()) return out;

    // The songs named, by slot, with whether each is covered now. A named song that is no
    // longer in the catalogue was deleted.
    const RecordList<Song>& songs = catalog.songs();
    std::vector<std::pair<RecordSlot, bool>> named;
    named.reserve(size_t(change.songIds.size()));
    bool gone = false;
    for (const QString& id : change.songIds) {
        const std::optional<RecordSlot> slot = catalog.index().songPosition(id);
        // A named ID that no longer resolves to a live slot triggers one sweep by dropGone,
        // whatever the number of such IDs.
        if (!slot || !songs.contains(*slot)) {
            gone = true;
            continue;
        }
        const Song& song = songs[*slot];
        // Facts are refreshed before passes, so a year or format filter sees the song's new
        // values.
        if (factsBuilt_) out.choices |= refreshFacts(catalog, *slot, song);
        named.emplace_back(*slot, passes(catalog, *slot, song));
    }
    if (gone) {
        const Followed dropped = dropGone(catalog);
        out.targets |= dropped.targets;
        out.choices |= dropped.choices;
    }
    if (named.empty()) return out;

    // One pass merges the named songs into the covered ones, in slot order.
    std::sort(named.begin(), named.end());
    std::vector<RecordSlot> merged;
    merged.reserve(slots_.size() + named.size());
    auto kept = slots_.begin();
    // For example, slots_ {2,5,9} with named {(5,false),(7,true)} copies 2, drops 5, adds 7 and
    // keeps 9, giving {2,7,9}. targets is set when a named song was or is covered.
    for (const auto& [slot, covered] : named) {
        for (; kept != slots_.end() && *kept < slot; ++kept) merged.push_back(*kept);
        const bool was = kept != slots_.end() && *kept == slot;
        if (was) ++kept;
        if (covered) merged.push_back(slot);
        out.targets |= was || covered;
    }
    merged.insert(merged.end(), kept, slots_.end());
    slots_ = std::move(merged);
    return out;
}

QList<int> ScopeTargets::years(const CatalogReader& catalog) {
    if (!factsBuilt_) buildFacts(catalog);
    QList<int> out;
    out.reserve(qsizetype(yearCounts_.size()));
    // The map is ordered greater-first, so years come out newest first.
    for (const auto& entry : yearCounts_) out.append(entry.first);
    return out;
}

QStringList ScopeTargets::genres(const CatalogReader& catalog) {
    if (!factsBuilt_) buildFacts(catalog);
    QStringList out;
    out.reserve(qsizetype(genreCounts_.size()));
    // QString's ordering of the map keys gives the genres in code-point order.
    for (const auto& entry : genreCounts_) out.append(entry.first);
    return out;
}
