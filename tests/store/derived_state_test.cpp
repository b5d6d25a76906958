// The store keeps its derived state record by record. After every operation of a long
// random sequence, the index, health, score and earnings must equal what a full
// recomputation gives, and the notice must name every song whose health changed.
#include <random>

#include "store/earnings.h"
#include "store/prefs.h"
#include "store/store_edit.h"
#include "store_fixture.h"

namespace {

// A rule that reads every lookup the real rules read, with titles that change
// whenever what they count changes.
HealthIssues countingRule(const Song& song, const CatalogReader& catalog) {
    using S = HealthIssue::Severity;
    // Each issue's title is the count the rule read, so if the store's incrementally kept health
    // missed a change to a lookup, the titles differ from fullHealth's and the comparison fails.
    HealthIssues out;
    const auto add = [&](S severity, HealthKind kind, const QString& title) {
        out.append(HealthIssue{song.id, severity, kind, title, {}, DetailTab::overview});
    };
    // The count is only used for a non-empty ISRC shared by at least two songs; a song with an
    // ISRC no other song has gets no duplicate issue.
    if (const qsizetype n = catalog.index().isrcCount(song.isrc); !song.isrc.isEmpty() && n >= 2)
        add(S::critical, HealthKind::duplicateISRC, QString::number(n));
    // These three issues are added even when their count is zero, so a record moving from one song
    // to another changes the titles of both songs.
    add(S::warning, HealthKind::noWriters, QString::number(catalog.writersFor(song.id).size()));
    add(S::info, HealthKind::unclearedSamples, QString::number(catalog.samplesFor(song.id).size()));
    add(S::info, HealthKind::filesMissing, QString::number(catalog.filesFor(song.id).size()));
    // These two issues have empty titles and depend only on release membership and the favorite
    // flag, which track edits and toggleFavorite change.
    if (catalog.releasesContaining(song.id).isEmpty()) add(S::info, HealthKind::notOnRelease, {});
    if (song.favorite) add(S::info, HealthKind::noMoods, {});
    return out;
}

// Recomputes every song's issues from scratch with the same rule, giving the reference the store's
// incremental health must equal after each step.
HealthBySong fullHealth(const CatalogReader& catalog) {
    HealthBySong all;
    for (const Song& song : catalog.songs()) all.insert(song.id, countingRule(song, catalog));
    return all;
}

// Drives the store with pseudo-random operations from a seed. A given seed repeats its sequence on
// one standard library, since uniform_int_distribution's mapping is not fixed by the standard.
class RandomOps {
public:
    RandomOps(CatalogStore& store, unsigned seed) : store_(store), rng_(seed) {}

    // Returns a value in [0, n-1]; n must be at least 1, which is why callers check for empty
    // lists first. With n = 3 it yields 0, 1 or 2.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    const QString& pick(const QStringList& list) { return list[pick(int(list.size()))]; }

    QString songId() {
        // One call in five, or always when there are no songs, gives an id no song has, so
        // operations on unknown ids are exercised too.
        if (store_.songs().empty() || pick(5) == 0) return QStringLiteral("GHOST");
        return store_.songs()[size_t(pick(int(store_.songs().size())))].id;
    }
    QString releaseId() {
        if (store_.releases().empty() || pick(5) == 0) return QStringLiteral("NOWHERE");
        return store_.releases()[size_t(pick(int(store_.releases().size())))].id;
    }

    // An existing record to change, or a new one.
    template <class R>
    R some() {
        const auto& list = store_.list<R>();
        // One time in three, or when the list is empty, a default record; otherwise a copy of an
        // existing record, so saving it edits that record in place.
        R r = list.empty() || pick(3) == 0 ? R{} : list[size_t(pick(int(list.size())))];
        if constexpr (std::is_same_v<R, Song>) {
            // A small set of ISRC values, one of them empty, so songs often share or drop an ISRC
            // and the duplicate rule's count keeps changing.
            r.isrc = pick(QStringList{"", "FR-Q9T-26-00007", "frq9t2600007", "GB-XYZ-26-00013"});
            r.favorite = pick(2) == 1;
        } else if constexpr (std::is_same_v<R, Credit>) {
            r.songId = songId();
            r.role = pick(QStringList{"Writer", "Producer", "Composer"});
            r.sortIndex = pick(3);
        } else if constexpr (std::is_same_v<R, ReleaseTrack>) {
            r.songId = songId();
            r.releaseId = releaseId();
            r.trackNumber = 1 + pick(4);
        } else if constexpr (std::is_same_v<R, RoyaltyEntry>) {
            r.songId = songId();
            r.amount = 0.1 * pick(50);
            r.currency = pick(QStringList{"USD", "EUR"});
            // The period end is one of three values, 0, 1 or 2.
            r.periodEnd = Date{double(pick(3))};
        } else if constexpr (!std::is_same_v<R, Release>) {
            r.songId = songId();
        }
        return r;
    }

    template <class R>
    void saveOrRemove() {
        const R r = some<R>();
        // Songs and releases are only saved here; their removal goes through the deleteSongs and
        // deleteRelease cases in run().
        if constexpr (std::is_same_v<R, Song> || std::is_same_v<R, Release>) {
            store_.save(r);
        } else {
            // One time in four the record is removed, which may be a fresh record the store never
            // had.
            if (pick(4) == 0)
                store_.remove(r);
            else
                store_.save(r);
        }
    }

    void run() {
        // Fourteen outcomes of equal weight: 0 to 12 are the named cases and 13 falls to the
        // default, toggling a favorite.
        switch (pick(14)) {
            case 0:
                saveOrRemove<Song>();
                break;
            case 1:
                saveOrRemove<Credit>();
                break;
            case 2:
                saveOrRemove<Release>();
                break;
            case 3:
                saveOrRemove<SampleClearance>();
                break;
            case 4:
                saveOrRemove<SyncDeal>();
                break;
            case 5:
                saveOrRemove<RoyaltyEntry>();
                break;
            case 6:
                saveOrRemove<FileLink>();
                break;
            case 7:
                store_.newSong();
                break;
            case 8:
                // The two ids may be equal, or one may be the unknown id, so duplicate and missing
                // ids in one delete are covered.
                store_.deleteSongs({songId(), songId()});
                break;
            case 9:
                // Always removes the first release when there is one.
                if (!store_.releases().empty()) store_.deleteRelease(store_.releases()[0]);
                break;
            case 10:
                store_.addTrack(songId(), releaseId());
                break;
            case 11: {
                const QList<ReleaseTrack> tracks = store_.tracksFor(releaseId());
                if (tracks.isEmpty()) break;
                // Either removes a random track of the release or moves one by an offset of -1, 0
                // or 1.
                if (pick(2))
                    store_.removeTrack(tracks[pick(int(tracks.size()))]);
                else
                    store_.moveTrack(tracks[pick(int(tracks.size()))], pick(3) - 1);
                break;
            }
            case 12:
                // Several saves and removals in one edit; the loop still allows at most one notice
                // for the whole batch.
                store_.edit([&](StoreEdit& edit) {
                    edit.save(some<Song>());
                    edit.save(some<Credit>());
                    edit.remove(some<Credit>());
                    edit.save(some<ReleaseTrack>());
                    edit.remove(some<FileLink>());
                });
                break;
            default:
                store_.toggleFavorite(songId());
                break;
        }
    }

private:
    // Held by reference: the RandomOps must not outlive the store.
    CatalogStore& store_;
    std::mt19937 rng_;
};

}  // namespace

TEST_F(StoreTest, DerivedStateFollowsEveryChangeAndNoticesNameTheSongs) {
    CatalogStore::HealthRules rules;
    rules.issues = countingRule;
    // The store is opened with countingRule as its only health rule, so its kept health and
    // fullHealth use the same rule.
    auto store = open(rules);
    std::optional<StoreChange> notice;
    int notices = 0;
    // Keeps the last notice and counts them; both are reset before every step.
    QObject::connect(store.get(), &CatalogStore::changed, [&](const StoreChange& c) {
        notice = c;
        ++notices;
    });
    RandomOps ops(*store, 11);
    CatalogSnapshotPtr held;
    DeletedBundle heldContents;
    for (int step = 0; step < 300; ++step) {
        const HealthBySong before = fullHealth(*store);
        store->health().bySong();  // built, so that only what changes is recomputed
        notice.reset();
        notices = 0;
        // Holds a new snapshot at steps 10, 60, 110, 160, 210 and 260; each is checked on every
        // later step until the next one replaces it.
        if (step % 50 == 10) {  // a snapshot held across later changes must not move
            held = store->snapshot();
            heldContents = store->everything();
        }
        ops.run();
        // One operation, including the batched edit in case 12, may send no notice or one, never
        // more.
        ASSERT_LE(notices, 1) << "step " << step;

        const HealthBySong after = fullHealth(*store);
        ASSERT_EQ(store->health().bySong(), after) << "step " << step;
        qint64 total = 0;
        // The expected catalogue score is the integer mean of the per-song scores, truncated, and
        // 100 with no songs: scores 90 and 75 give 165 / 2 = 82.
        for (const Song& song : store->songs()) total += healthScoreOf(after.value(song.id));
        ASSERT_EQ(store->health().catalogScore(),
                  store->songs().empty() ? 100 : int(total / qint64(store->songs().size())));
        // Earnings must equal a fresh computation from all royalty lines in the preferred
        // currency.
        ASSERT_EQ(store->earnings(), Earnings::of(store->royalties(), Prefs::currency())) << "step " << step;
        // An index built from the full lists is the reference for the four maps the store keeps up
        // to date.
        const CatalogIndex built(store->songs(), store->credits(), store->releases(), store->tracks(), store->samples(),
                                 store->syncDeals(), store->royalties(), store->files());
        ASSERT_EQ(store->index().songPos, built.songPos) << "step " << step;
        ASSERT_EQ(store->index().credits, built.credits) << "step " << step;
        ASSERT_EQ(store->index().tracksByRelease, built.tracksByRelease) << "step " << step;
        ASSERT_EQ(store->index().releaseIDsBySong, built.releaseIDsBySong) << "step " << step;

        // A song counts as changed when it is new, its issues differ, or it is gone; each such
        // song must be named in the notice.
        QSet<QString> changedSongs;
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (!before.contains(it.key()) || before.value(it.key()) != *it) changedSongs.insert(it.key());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (!after.contains(it.key())) changedSongs.insert(it.key());
        if (!changedSongs.isEmpty()) {
            ASSERT_TRUE(notice) << "step " << step;
            // The revision must equal the store's current one, so the notice is the one this step
            // sent.
            ASSERT_EQ(notice->revision, store->revision());
            for (const QString& id : changedSongs) ASSERT_TRUE(notice->affects(id)) << "step " << step;
        }
        if (held) {
            ASSERT_EQ(held->songs(), heldContents.songs) << "step " << step;
            ASSERT_EQ(held->tracks(), heldContents.tracks) << "step " << step;
            // The held snapshot's credit count for its first song must still equal the count in
            // the copy taken when it was held; with no songs the id is empty and the expected
            // count is 0.
            ASSERT_EQ(
                held->creditsFor(held->songs().empty() ? QString() : QString(held->songs()[0].id)).size(),
                qsizetype(std::count_if(heldContents.credits.begin(), heldContents.credits.end(), [&](const Credit& c) {
                    return !held->songs().empty() && c.songId == held->songs()[0].id;
                })));
        }
    }
}
