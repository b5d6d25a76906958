/*
 * Builds release card texts from the catalogue and keeps the release list's rows ordered and
 * filtered. Each release lives in a slot of rows_; slotOf_ maps its id to that slot, and slots
 * freed by removals are reused by later additions. sorted_ holds every slot in the order before()
 * gives, and shown_ holds, in the same order, those slots that pass the search query_; both
 * compare slots by reading rows_, so a row must be found in them before it is refilled. rebuild()
 * reads everything afresh, follow() re-places only the named releases, and setSearch() rebuilds
 * shown_ from sorted_.
 */
#include "ui/releases/releases_list.h"

#include <cmath>
#include <limits>

#include "model/fmt.h"
#include "model/search_form.h"
#include "store/catalog_reader.h"

namespace ReleasesList {

// The release's own artwork wins; otherwise the first track position the index lists under the
// release leads to its song. The result is empty when the release has no tracks, the song id has
// no position, or the list holds no song at that slot.
QString artworkPath(const CatalogReader& catalog, const Release& release) {
    if (!release.artworkPath.isEmpty()) return release.artworkPath;
    const auto& tracks = catalog.index().positionsOf<ReleaseTrack>(release.id);
    if (tracks.isEmpty()) return {};
    // Read in place: the first track's song, not a copy of it.
    const std::optional<RecordSlot> song = catalog.index().songPosition(catalog.tracks()[tracks[0]].songId);
    if (!song || !catalog.songs().contains(*song)) return {};
    return catalog.songs()[*song].artworkPath;
}

ReleaseCardData card(const CatalogReader& catalog, const Release& release) {
    // The track count is the number of track positions the index holds under the release id; three
    // of them and a date give countDate "3 tracks · " followed by the formatted date.
    const qsizetype tracks = catalog.index().positionsOf<ReleaseTrack>(release.id).size();
    ReleaseCardData card;
    card.id = release.id;
    card.title = release.title.isEmpty() ? QStringLiteral("Untitled release") : QString(release.title);
    card.seed = release.title;
    card.typeArtist = release.type + QStringLiteral(" · ") + release.artist;
    card.status = release.status;
    // Only the exact status "Released" marks the card as released.
    card.released = release.status == u"Released";
    card.countDate = Fmt::count(tracks, QStringLiteral("track"), QStringLiteral("tracks")) + QStringLiteral(" · ") +
                     Fmt::date(release.releaseDate);
    card.artworkPath = artworkPath(catalog, release);
    return card;
}

// subtitle(1) reads "1 release · …"; 0, 2 or more take "releases".
QString subtitle(qsizetype releases) {
    return QString::number(releases) + (releases == 1 ? QStringLiteral(" release") : QStringLiteral(" releases")) +
           QStringLiteral(" · singles, EPs and albums with full tracklists");
}

}  // namespace ReleasesList

// ---- ReleaseRows ----

ReleaseRows::ReleaseRows()
    : sorted_([this](int a, int b) { return before(a, b); }), shown_([this](int a, int b) { return before(a, b); }) {}

// A larger newest comes first, so a date of 200 seconds leads one of 100, and undated rows (+∞)
// lead all. Equal values fall back on the catalogue position ascending, which also keeps undated
// releases in catalogue order.
bool ReleaseRows::before(int a, int b) const {
    const Row& u = rows_[size_t(a)];
    const Row& v = rows_[size_t(b)];
    if (u.newest != v.newest) return u.newest > v.newest;
    return u.position < v.position;
}

// An empty query passes every slot; otherwise the query, already in search form, must appear
// somewhere in the row's haystack.
bool ReleaseRows::shows(int slot) const { return query_.isEmpty() || rows_[size_t(slot)].haystack.contains(query_); }

void ReleaseRows::fill(Row& row, const Release& release, std::int32_t position) const {
    row.id = release.id;
    // No date, or one that is not a number (which orders with nothing), counts as the
    // farthest future: undated releases lead.
    const double seconds = release.releaseDate ? (*release.releaseDate).secondsSince1970 : 0;
    row.newest = release.releaseDate && !std::isnan(seconds) ? seconds : std::numeric_limits<double>::infinity();
    row.position = position;
    // The fields are joined with single spaces, so a query holding a space can match the end of
    // one field and the start of the next.
    row.haystack = Text::searchForm(release.title + u' ' + release.artist + u' ' + release.upc + u' ' +
                                    release.catalogNumber + u' ' + release.type);
}

// Every slot is cleared, so slots are numbered afresh from 0 in the catalogue's iteration order;
// of two releases under one id, the first one seen wins.
void ReleaseRows::rebuild(const CatalogReader& catalog) {
    const RecordList<Release>& releases = catalog.releases();
    rows_.clear();
    freeSlots_.clear();
    slotOf_.clear();
    rows_.reserve(releases.size());
    slotOf_.reserve(qsizetype(releases.size()));
    std::vector<int> all;
    all.reserve(releases.size());
    for (auto it = releases.begin(); it != releases.end(); ++it) {
        if (slotOf_.contains(it->id)) continue;  // a second release with an id already seen
        // The catalogue slot becomes the row's position, the tie-break in before().
        fill(rows_.emplace_back(), *it, it.slot().value);
        slotOf_.insert(it->id, int(rows_.size() - 1));
        all.push_back(int(rows_.size() - 1));
    }
    sorted_.assignSorted(std::move(all));
    refilter();
}

// Whether a rebuild is better is decided by OrderedRows from the number of changed releases
// against the number of releases known.
bool ReleaseRows::wantsRebuild(qsizetype changedReleases) const {
    return OrderedRows<int>::prefersReload(changedReleases, qsizetype(slotOf_.size()));
}

// For each id, the catalogue tells whether it still exists and the slot map tells whether it was
// known; an id that is neither is skipped.
void ReleaseRows::follow(const CatalogReader& catalog, const QSet<QString>& releaseIds, RowListener& listener) {
    for (const QString& id : releaseIds) {
        const std::optional<RecordSlot> at = catalog.index().releasePosition(id);
        const Release* release = at && catalog.releases().contains(*at) ? &catalog.releases()[*at] : nullptr;
        const auto found = slotOf_.constFind(RecordId(id));
        if (!release && found == slotOf_.cend()) continue;
        // Found under its old values, then placed by its new ones.
        int slot = -1;
        // Both positions are looked up before fill(), because the lookups compare by before(),
        // which reads the row; refilling first would search with the new values. shownAt is only
        // sought when the row passes the current query, since only then is it in shown_.
        std::optional<qsizetype> shownAt, sortedAt;
        if (found != slotOf_.cend()) {
            slot = *found;
            if (shows(slot)) shownAt = shown_.find(slot);
            sortedAt = sorted_.find(slot);
        }
        // The release is gone: it leaves both orders, only the shown_ removal is reported, and its
        // row is cleared and its slot kept for reuse.
        if (!release) {
            shown_.place(slot, shownAt, false, listener);
            sorted_.place(slot, sortedAt, false, RowListener::none());
            slotOf_.remove(rows_[size_t(slot)].id);
            rows_[size_t(slot)] = Row{};
            freeSlots_.push_back(slot);
            continue;
        }
        // A new release takes the most recently freed slot, else a new one at the end of rows_.
        if (slot < 0) {
            if (freeSlots_.empty()) {
                slot = int(rows_.size());
                rows_.emplace_back();
            } else {
                slot = freeSlots_.back();
                freeSlots_.pop_back();
            }
            slotOf_.insert(release->id, slot);
        }
        fill(rows_[size_t(slot)], *release, at->value);
        // sorted_ is re-placed silently; shown_ reports to the listener, and shows(slot) decides
        // whether the row stays, enters or leaves, so a changed date or text arrives as a move,
        // insert or removal.
        sorted_.place(slot, sortedAt, true, RowListener::none());
        shown_.place(slot, shownAt, shows(slot), listener);
    }
}

void ReleaseRows::setSearch(const QString& search) {
    const QString query = Text::searchForm(search);
    // Texts that reduce to the same search form leave the rows untouched.
    if (query == query_) return;
    query_ = query;
    refilter();
}

// shown_ is taken by walking sorted_ in order, so it needs no sort of its own; it is assigned
// whole, with no listener.
void ReleaseRows::refilter() {
    std::vector<int> shown;
    shown.reserve(size_t(sorted_.size()));
    for (const int slot : sorted_.keys())
        if (shows(slot)) shown.push_back(slot);
    shown_.assign(std::move(shown));
}

// Empty for an unknown id or for a release the search hides.
std::optional<qsizetype> ReleaseRows::rowOf(const QString& releaseId) const {
    const auto found = slotOf_.constFind(RecordId(releaseId));
    if (found == slotOf_.cend() || !shows(*found)) return std::nullopt;
    return shown_.find(*found);
}

QStringList ReleaseRows::shownIds() const {
    QStringList ids;
    ids.reserve(shown_.size());
    for (const int slot : shown_.keys()) ids.append(rows_[size_t(slot)].id);
    return ids;
}
