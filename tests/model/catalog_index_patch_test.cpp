// Patching the index record by record must give what a full build gives for the lists
// as they are afterwards: checked after every step of long random edit sequences.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "model/catalog_index.h"

namespace {

// Small pools, so that keys collide: shared ISRCs (in two spellings), ties in every
// sort key, orphans (children of no song), several tracks of one song on one release.
struct Pools {
    // Fresh songs take only the first six ids, so GHOST is never a song and whatever points at it
    // stays an orphan.
    QStringList songIds{"S0", "S1", "S2", "S3", "S4", "S5", "GHOST"};
    // Fresh releases take only the first three ids, so tracks on NOWHERE never have a release.
    QStringList releaseIds{"R0", "R1", "R2", "NOWHERE"};
    QStringList isrcs{"", "FR-Q9T-26-00007", "frq9t2600007", "GB-XYZ-26-00013"};
};

// Every choice comes from one mt19937 seeded in the constructor, so a seed replays the same edit
// sequence step for step.
class Editor {
public:
    explicit Editor(unsigned seed) : rng_(seed) {}

    // Gives 0 to n-1 inclusive; n must be at least 1, which is why step only picks a slot once the
    // list is known not to be empty.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    const QString& pick(const QStringList& list) { return list[pick(int(list.size()))]; }

    // A song's id is left alone, so replacing a song changes only the keys hung on its ISRC.
    void randomise(Song& s) { s.isrc = pick(pools_.isrcs); }
    void randomise(Release&) {}
    // sortIndex takes 0, 1 or 2, so credits of one song often tie on it.
    void randomise(Credit& c) {
        c.songId = pick(pools_.songIds);
        c.sortIndex = pick(3);
    }
    void randomise(RoyaltyEntry& r) {
        r.songId = pick(pools_.songIds);
        r.periodEnd = Date{double(pick(3))};
    }
    // Disc 1-2 and track 1-3 on three or four releases make two tracks at one release, disc and
    // number common.
    void randomise(ReleaseTrack& t) {
        t.songId = pick(pools_.songIds);
        t.releaseId = pick(pools_.releaseIds);
        t.disc = 1 + pick(2);
        t.trackNumber = 1 + pick(3);
    }
    // Overloads that are not templates win an exact match, so this covers only the types with
    // none: SampleClearance, SyncDeal and FileLink.
    template <class R>
    void randomise(R& r) {
        r.songId = pick(pools_.songIds);
    }

    template <class R>
    R fresh() {
        R r;
        // Songs cycle S0 to S5 and releases R0 to R2, so after a few additions a fresh id may
        // belong to a record still in the list.
        if constexpr (std::is_same_v<R, Song>)
            r.id = pools_.songIds[nextSong_++ % 6];  // songs reuse the pool's ids once gone
        else if constexpr (std::is_same_v<R, Release>)
            r.id = pools_.releaseIds[nextRelease_++ % 3];
        randomise(r);
        return r;
    }

    // One random change of the list of R, mirrored into the index.
    template <class R>
    void step(RecordList<R>& list, CatalogIndex& index) {
        // An empty list can only be added to; otherwise 0 to 3 are drawn, and 3 changes a list
        // only when it holds songs.
        const int what = pick(list.empty() ? 1 : 4);
        if (what == 0) {
            R r = fresh<R>();
            // A fresh record whose id is already present is dropped, and this step then changes
            // nothing.
            if (std::any_of(list.begin(), list.end(), [&](const R& x) { return x.id == r.id; })) return;
            index.added(list, list.append(r));
        } else if (what == 1) {
            const RecordSlot slot = list.slotAt(size_t(pick(int(list.size()))));
            // The record is copied before it is changed, so the index is handed the old keys to
            // take out.
            const R before = list[slot];
            randomise(list.writable(slot));
            index.replaced(list, slot, before);
        } else if (what == 2) {
            std::vector<RecordSlot> at;
            for (int i = 0, n = 1 + pick(3); i < n; ++i) at.push_back(list.slotAt(size_t(pick(int(list.size())))));
            std::sort(at.begin(), at.end());
            // One to three slots are drawn; sorting and removing repeats keeps a slot from being
            // erased twice in one step.
            at.erase(std::unique(at.begin(), at.end()), at.end());
            for (const RecordSlot slot : at) {
                const R removed = list[slot];
                list.erase(slot);
                // The index hears of each erase at once, with the list already without the record.
                index.erased(list, slot, removed);
            }
        } else if constexpr (std::is_same_v<R, Song>) {
            // To the front, as a new song goes.
            const RecordSlot from = list.slotAt(size_t(pick(int(list.size()))));
            const Song song = list[from];
            list.erase(from);
            index.erased(list, from, song);
            index.added(list, list.prepend(song));
        }
    }

private:
    std::mt19937 rng_;
    Pools pools_;
    int nextSong_ = 0;
    int nextRelease_ = 0;
};

// The order of ids under one ISRC is not compared; sorting each list lets patched and built owners
// match whatever order they were filled in.
QHash<QString, QStringList> sortedOwners(QHash<QString, QStringList> owners) {
    for (QStringList& ids : owners) ids.sort();
    return owners;
}

void expectSame(const CatalogIndex& patched, const CatalogIndex& built, int step) {
    EXPECT_EQ(patched.songPos, built.songPos) << "step " << step;
    EXPECT_EQ(patched.releasePos, built.releasePos) << "step " << step;
    EXPECT_EQ(patched.credits, built.credits) << "step " << step;
    EXPECT_EQ(patched.samples, built.samples) << "step " << step;
    EXPECT_EQ(patched.syncDeals, built.syncDeals) << "step " << step;
    EXPECT_EQ(patched.royalties, built.royalties) << "step " << step;
    EXPECT_EQ(patched.files, built.files) << "step " << step;
    EXPECT_EQ(patched.tracksByRelease, built.tracksByRelease) << "step " << step;
    EXPECT_EQ(patched.releaseIDsBySong, built.releaseIDsBySong) << "step " << step;
    EXPECT_EQ(sortedOwners(patched.isrcOwners), sortedOwners(built.isrcOwners)) << "step " << step;
}

}  // namespace

TEST(CatalogIndexPatch, EveryStepMatchesAFullBuild) {
    // Each seed starts a new editor and empty lists.
    for (unsigned seed : {1u, 2u, 3u}) {
        Editor editor(seed);
        RecordTuple<RecordList> lists;
        const auto built = [&] {
            return CatalogIndex(lists.get<Song>(), lists.get<Credit>(), lists.get<Release>(), lists.get<ReleaseTrack>(),
                                lists.get<SampleClearance>(), lists.get<SyncDeal>(), lists.get<RoyaltyEntry>(),
                                lists.get<FileLink>());
        };
        CatalogIndex index = built();
        for (int step = 0; step < 400; ++step) {
            // Eight draws for eight record types; 7 falls to the default case and edits FileLinks.
            switch (editor.pick(8)) {
                case 0:
                    editor.step(lists.get<Song>(), index);
                    break;
                case 1:
                    editor.step(lists.get<Credit>(), index);
                    break;
                case 2:
                    editor.step(lists.get<Release>(), index);
                    break;
                case 3:
                    editor.step(lists.get<ReleaseTrack>(), index);
                    break;
                case 4:
                    editor.step(lists.get<SampleClearance>(), index);
                    break;
                case 5:
                    editor.step(lists.get<SyncDeal>(), index);
                    break;
                case 6:
                    editor.step(lists.get<RoyaltyEntry>(), index);
                    break;
                default:
                    editor.step(lists.get<FileLink>(), index);
                    break;
            }
            // A full index is built from the lists as they now are and compared with the patched
            // one after every step.
            expectSame(index, built(), step);
            // HasFailure also sees failures from earlier seeds, so the test stops at the first
            // step that differs.
            if (HasFailure()) return;
        }
    }
}
