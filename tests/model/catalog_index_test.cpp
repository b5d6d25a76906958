/*
 * Checks CatalogIndex, which is built from eight record lists and answers by id with record
 * positions, child records grouped and ordered per song or release, the releases a song appears
 * on, and the songs sharing an ISRC. The lookups that return records are given the same lists the
 * index was built from. The helpers below fill only the fields these lookups read, and the last
 * test checks a large catalogue against a grouping done by hand.
 */
#include "model/catalog_index.h"

#include <gtest/gtest.h>

namespace {

Song song(const char* id, const char* isrc = "") {
    Song s;
    s.id = id;
    s.isrc = isrc;
    return s;
}

Credit credit(const char* songId, std::int64_t sortIndex, const char* name) {
    Credit c;
    c.songId = songId;
    c.sortIndex = sortIndex;
    c.name = name;
    return c;
}

ReleaseTrack track(const char* releaseId, const char* songId, std::int64_t disc, std::int64_t number) {
    ReleaseTrack t;
    t.releaseId = releaseId;
    t.songId = songId;
    t.disc = disc;
    t.trackNumber = number;
    return t;
}

RoyaltyEntry royalty(const char* songId, double periodEnd, const char* ref) {
    RoyaltyEntry r;
    r.songId = songId;
    r.periodEnd = Date{periodEnd};
    r.statementRef = ref;
    return r;
}

// Reads one field from each record through a pointer to member, so a whole grouped list can be
// compared, in order, with a QStringList in a single assertion.
template <class R, class Field>
QStringList names(const QList<R>& list, Field R::*field) {
    QStringList out;
    for (const auto& r : list) out << r.*field;
    return out;
}

}  // namespace

TEST(CatalogIndex, EmptyCatalogueHasEmptyTables) {
    // With every list empty, no table gains a key, and an unknown id gives a position that tests
    // as false.
    const CatalogIndex index({}, {}, {}, {}, {}, {}, {}, {});
    EXPECT_TRUE(index.songPos.isEmpty() && index.credits.isEmpty() && index.tracksByRelease.isEmpty() &&
                index.isrcOwners.isEmpty() && index.releaseIDsBySong.isEmpty());
    EXPECT_FALSE(index.songPosition("x"));
}

TEST(CatalogIndex, GroupsAndOrdersChildren) {
    const std::vector<Song> songs = {song("S1", "FR-Q9T-26-00007"), song("S2", "frq9t2600007"), song("S3")};
    // Credits sort by sortIndex, and equal indexes keep their input order, so a1 comes before a2.
    // The GHOST credit names no listed song but is still grouped under its own id.
    const std::vector<Credit> credits = {credit("S1", 2, "c"), credit("S1", 0, "a1"), credit("S1", 1, "b"),
                                         credit("S1", 0, "a2"), credit("GHOST", 0, "orphan")};
    Release r1, r2;
    r1.id = "R1";
    r2.id = "R2";
    // Tracks sort by disc, then by track number, with ties in array order. R1 gives (1,5) S2, then
    // (1,5) S1, then (2,1) S1.
    const std::vector<ReleaseTrack> tracks = {track("R1", "S1", 2, 1), track("R1", "S2", 1, 5), track("R1", "S1", 1, 5),
                                              track("R2", "S1", 1, 1)};
    // Royalties put the latest periodEnd first (200 before 100), and the two entries at 100 keep
    // their input order.
    const std::vector<RoyaltyEntry> royalties = {royalty("S1", 100, "old-a"), royalty("S1", 100, "old-b"),
                                                 royalty("S1", 200, "new")};
    const CatalogIndex index(songs, credits, {r1, r2}, tracks, {}, {}, royalties, {});

    EXPECT_EQ(index.songPosition("S3"), 2);
    EXPECT_EQ(index.releasePosition("R2"), 1);
    EXPECT_EQ(names(index.creditsOf("S1", credits), &Credit::name), (QStringList{"a1", "a2", "b", "c"}));
    EXPECT_EQ(names(index.creditsOf("GHOST", credits), &Credit::name), QStringList{"orphan"});
    EXPECT_FALSE(index.credits.contains("S3"));  // no key rather than an empty list
    EXPECT_EQ(names(index.royaltiesOf("S1", royalties), &RoyaltyEntry::statementRef),
              (QStringList{"new", "old-a", "old-b"}));

    const QList<ReleaseTrack> r1Tracks = index.tracksOf("R1", tracks);
    ASSERT_EQ(r1Tracks.size(), 3);
    EXPECT_EQ(r1Tracks[0].disc, 1);
    EXPECT_EQ(r1Tracks[0].songId, "S2");  // disc 1 track 5 keeps array order before the second disc-1 track 5
    EXPECT_EQ(r1Tracks[1].songId, "S1");
    EXPECT_EQ(r1Tracks[2].disc, 2);

    // S1 appears twice on R1 and once on R2, but the answer is a set, so R1 is listed once.
    EXPECT_EQ(index.releaseIDsOf("S1"), (QSet<QString>{"R1", "R2"}));
    EXPECT_EQ(index.releaseIDsOf("S2"), QSet<QString>{"R1"});

    EXPECT_EQ(index.isrcOwners.size(), 1);
    EXPECT_EQ(index.isrcOwners.value("FRQ9T2600007").size(), 2);
    EXPECT_EQ(index.isrcCount("fr-q9t-26-00007"), 2);
}

TEST(CatalogIndex, LaterDuplicateIdWinsAndCanonicalIdsMatch) {
    // The two "A" songs share an id and the later one's position (1) is kept. The third id and the
    // credit's song id are spelled with different byte sequences, yet both lookups treat them as
    // the same id.
    const std::vector<Song> songs = {song("A"), song("A"), song("Caf\xC3\xA9")};
    const std::vector<Credit> credits = {credit("Cafe\xCC\x81", 0, "x")};
    const CatalogIndex index(songs, credits, {}, {}, {}, {}, {}, {});
    EXPECT_EQ(index.songPosition("A"), 1);
    EXPECT_EQ(index.songPosition("Cafe\xCC\x81"), 2);
    EXPECT_EQ(index.creditsOf("Caf\xC3\xA9", credits).size(), 1);
}

TEST(CatalogIndex, LargeCataloguesGroupLikeASimpleScan) {
    // Large enough for the grouping to split its work; checked against a plain scan.
    std::vector<Song> songs;
    // Credits come in three rounds: round 0 covers every song, round 1 every second song and round
    // 2 every third. sortIndex is (i*7+round*3)%4; for i=2 in round 1 that is 17%4=1.
    for (int i = 0; i < 30'000; ++i) songs.push_back(song(qPrintable(QStringLiteral("S%1").arg(i))));
    std::vector<Credit> credits;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 30'000; i += (round + 1))
            credits.push_back(credit(qPrintable(QStringLiteral("S%1").arg(i)), (i * 7 + round * 3) % 4,
                                     qPrintable(QStringLiteral("c%1-%2").arg(i).arg(round))));
    credits.push_back(credit("NOBODY", 1, "orphan-1"));
    credits.push_back(credit("NOBODY", 0, "orphan-0"));
    const RecordList<Song> songList(songs);
    const RecordList<Credit> creditList(credits);
    const CatalogIndex index(songList, creditList, {}, {}, {}, {}, {}, {});

    QHash<QString, QList<Credit>> expected;
    for (const Credit& c : credits) expected[c.songId].append(c);
    // stable_sort keeps equal sortIndex values in the order the credits were added, which is the
    // order the index is expected to reproduce.
    for (auto& list : expected)
        std::stable_sort(list.begin(), list.end(),
                         [](const Credit& a, const Credit& b) { return a.sortIndex < b.sortIndex; });
    // The key count includes NOBODY, so orphan credits must be grouped too.
    ASSERT_EQ(index.credits.size(), expected.size());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        ASSERT_EQ(index.creditsOf(it.key(), creditList), it.value()) << it.key().toStdString();
    EXPECT_EQ(index.songPosition("S29999"), 29999);
}
