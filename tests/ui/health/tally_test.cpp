// The health screen's tally over a real store with rules read from each song's mood tags:
// the tiles' counts, the groups (one per kind and severity) and their order, the filter by
// focus and search, the song list's scores and order, and that following random changes
// song by song gives what a fresh reload gives.
#include <gtest/gtest.h>

#include <QSettings>
#include <algorithm>
#include <random>

#include "store/catalog_store.h"
#include "support/temp_env.h"
#include "ui/health/health_tally.h"

using Severity = HealthIssue::Severity;
using GroupKey = HealthTally::GroupKey;

namespace {

// Each mood tag of a song is one issue: a severity letter (c, w, i), the kind's case name
// and, after "=", a title ("wmissingBPM=No tempo"); without one the title is the kind's name.
HealthIssues issuesFromTags(const Song& song, const CatalogReader&) {
    HealthIssues out;
    for (const QString& tag : QStringList(song.moodTags)) {
        const QString spec = tag.section(u'=', 0, 0);
        const std::optional<HealthKind> kind = healthKindFromName(spec.mid(1));
        if (spec.isEmpty() || !kind) continue;
        HealthIssue issue;
        issue.songId = song.id;
        issue.severity = spec[0] == u'c' ? Severity::critical : spec[0] == u'w' ? Severity::warning : Severity::info;
        issue.kind = *kind;
        issue.title = tag.contains(u'=') ? tag.section(u'=', 1) : spec.mid(1);
        issue.detail = QStringLiteral("About ") + song.title;
        out.append(issue);
    }
    return out;
}

class TallyTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings().clear();
        CatalogStore::HealthRules rules;
        rules.issues = &issuesFromTags;
        store = std::make_unique<CatalogStore>(testsupport::makeTempDir(QStringLiteral("tally")),
                                               QStringLiteral("Cadenzo.sqlite"), rules);
    }
    Song add(const QString& title, const QStringList& tags) {
        Song song;
        song.title = title;
        song.moodTags = tags;
        store->save(song);
        return *store->song(song.id);
    }
    HealthTally taken(HealthTally::Focus focus = {}, const QString& query = {}) {
        HealthTally tally(*store);
        tally.reload(focus, query);
        return tally;
    }
    std::unique_ptr<CatalogStore> store;
};

class NoFollower : public HealthTally::Follower {
public:
    void songChanging(HealthTally::Slot) override {}
    void songChanged(HealthTally::Slot, bool) override {}
};

QStringList titlesOf(const CatalogStore& store, const std::vector<HealthTally::Slot>& list) {
    QStringList out;
    for (const HealthTally::Slot slot : list) out << store.songs()[RecordSlot{slot}].title.toQString();
    return out;
}

}  // namespace

TEST_F(TallyTest, CountsIgnoreFocusAndSearchWhileTheGroupsNarrow) {
    add("Night Drive", {"cmissingISRC=Missing ISRC", "wmissingGenre=No genre"});
    add("Morning", {"wmissingBPM=No tempo"});
    HealthTally tally = taken();
    EXPECT_EQ(tally.issues(Severity::critical), 1);
    EXPECT_EQ(tally.issues(Severity::warning), 2);
    EXPECT_EQ(tally.issues(Severity::info), 0);

    const auto passing = [&] {
        qsizetype n = 0;
        for (const GroupKey key : tally.groups()) n += tally.passing(key);
        return n;
    };
    // The song's stored title matches: every issue of that song passes, in any case.
    tally.setFilter(std::nullopt, "night");
    EXPECT_EQ(passing(), 2);
    tally.setFilter(std::nullopt, "NIGHT");
    EXPECT_EQ(passing(), 2);
    // An issue title matches on its own.
    tally.setFilter(std::nullopt, "tempo");
    EXPECT_EQ(passing(), 1);
    // The focus narrows before the search.
    tally.setFilter(Severity::warning, "night");
    EXPECT_EQ(passing(), 1);
    EXPECT_EQ(tally.issues(Severity::warning), 2) << "the tiles count the whole catalogue";
    tally.setFilter(Severity::info, {});
    EXPECT_FALSE(tally.anyPassing());
}

TEST_F(TallyTest, AKindFoundAtTwoSeveritiesMakesTwoGroupsWhoseCountsNameTheirSongs) {
    // Released songs miss their ISRC critically, unreleased ones as a warning: a card that
    // said "Critical" over all of them would count songs that are not critical.
    for (int i = 0; i < 3; ++i) add(QStringLiteral("Released %1").arg(i), {"cmissingISRC"});
    for (int i = 0; i < 5; ++i) add(QStringLiteral("Demo %1").arg(i), {"wmissingISRC"});
    HealthTally tally = taken();
    const GroupKey critical{HealthKind::missingISRC, Severity::critical};
    const GroupKey warning{HealthKind::missingISRC, Severity::warning};
    EXPECT_EQ(tally.groups(), (std::vector<GroupKey>{critical, warning}));
    EXPECT_EQ(tally.passing(critical), 3);
    EXPECT_EQ(tally.passing(warning), 5);
    EXPECT_EQ(titlesOf(*store, tally.passingSongs(critical, 10)),
              (QStringList{"Released 0", "Released 1", "Released 2"}));
    // Narrowed to critical issues, the card counts the same three songs.
    tally.setFilter(Severity::critical, {});
    EXPECT_EQ(tally.groups(), (std::vector<GroupKey>{critical}));
    EXPECT_EQ(tally.passing(critical), 3);
}

TEST_F(TallyTest, CardsOrderBySeverityThenSongsThenCaseName) {
    for (int i = 0; i < 5; ++i) add(QStringLiteral("K%1").arg(i), {"wmissingKey"});
    for (int i = 0; i < 3; ++i) add(QStringLiteral("M%1").arg(i), {"wnoMoods", "wmissingBPM"});
    add("S", {"csplitsNot100"});
    HealthTally tally = taken();
    EXPECT_EQ(tally.groups(), (std::vector<GroupKey>{{HealthKind::splitsNot100, Severity::critical},
                                                     {HealthKind::missingKey, Severity::warning},
                                                     {HealthKind::missingBPM, Severity::warning},
                                                     {HealthKind::noMoods, Severity::warning}}));
    // A card lists its first songs in stored order, as many as asked.
    EXPECT_EQ(titlesOf(*store, tally.passingSongs({HealthKind::missingKey, Severity::warning}, 2)),
              (QStringList{"K0", "K1"}));
}

TEST_F(TallyTest, SongListScoresFromEveryIssueAndKeepsStoredOrderOnTies) {
    const QStringList three = {"wmissingBPM", "wmissingKey", "wnoMoods"};
    add("A", three);
    add("B", {});
    add("C", three);
    add("", {"csplitsNot100=Splits", "wmissingBPM=No tempo", "wmissingKey=No key"});
    HealthTally tally = taken();
    EXPECT_EQ(titlesOf(*store, tally.songList(false)), (QStringList{"", "A", "C", "B"}));
    const HealthTally::Slot d = *tally.slotOf(store->songs()[3].id);
    EXPECT_EQ(tally.score(*tally.slotOf(store->songs()[1].id)), 100);

    // The focus shows warnings only; the score still counts the critical one.
    tally.setFilter(Severity::warning, {});
    EXPECT_EQ(tally.shownCount(d), 2);
    EXPECT_EQ(tally.score(d), 100 - 18 - 8 - 8);
    // Hiding perfect songs drops those with nothing shown at the focus.
    tally.setFilter(Severity::critical, {});
    EXPECT_EQ(tally.songList(true).size(), 1u);
    EXPECT_EQ(tally.songList(false).size(), 4u);
    // The search reads the stored title (an empty one is not "Untitled") and issue titles.
    tally.setFilter(std::nullopt, "untitled");
    EXPECT_TRUE(tally.songList(false).empty());
    tally.setFilter(std::nullopt, "tempo");
    EXPECT_EQ(tally.songList(false), std::vector<HealthTally::Slot>{d});
    // ... but only the titles of issues shown at the focus.
    tally.setFilter(Severity::critical, "tempo");
    EXPECT_TRUE(tally.songList(false).empty());
}

// What the screen shows of a tally, for comparing a followed tally with a fresh one.
struct Seen {
    std::array<qsizetype, 3> issues{};
    std::vector<std::pair<int, qsizetype>> groups;  // group (kind × 3 + severity), songs passing
    std::vector<std::vector<HealthTally::Slot>> members;
    std::vector<HealthTally::Slot> songs;
    std::vector<int> scores;
    bool operator==(const Seen&) const = default;
};

Seen seen(const HealthTally& tally) {
    Seen out;
    for (const Severity s : {Severity::info, Severity::warning, Severity::critical})
        out.issues[size_t(s)] = tally.issues(s);
    for (const GroupKey key : tally.groups()) {
        out.groups.emplace_back(int(key.kind) * 3 + int(key.severity), tally.passing(key));
        out.members.push_back(tally.passingSongs(key, 1000));
    }
    out.songs = tally.songList(true);
    for (const HealthTally::Slot slot : out.songs) out.scores.push_back(tally.score(slot));
    return out;
}

TEST_F(TallyTest, FollowingRandomChangesGivesWhatAFreshReloadGives) {
    std::mt19937 random(46);
    const QStringList tags = {"cmissingISRC",  "wmissingISRC", "wmissingBPM=No tempo", "inoMoods",
                              "csplitsNot100", "icheckSR",     "wmissingKey=Key"};
    const auto someTags = [&] {
        QStringList out;
        for (const QString& tag : tags)
            if (random() % 3 == 0) out << tag;
        return out;
    };
    for (int i = 0; i < 40; ++i) add(QStringLiteral("Song %1").arg(i), someTags());
    const std::vector<std::pair<HealthTally::Focus, QString>> filters = {
        {std::nullopt, {}}, {Severity::warning, {}}, {std::nullopt, "tempo"}, {Severity::critical, "song 1"}};
    HealthTally followed(*store);
    followed.reload();
    NoFollower follower;
    for (int step = 0; step < 200; ++step) {
        QSet<QString> named;
        const auto& songs = store->songs();
        const int what = int(random() % 10);
        if (what < 6 && !songs.empty()) {  // a song saved with other issues or another title
            Song song = songs[random() % songs.size()];
            song.moodTags = someTags();
            if (random() % 2) song.title = QStringLiteral("Song %1").arg(random() % 100);
            store->save(song);
            named << song.id;
        } else if (what < 8) {
            named << add(QStringLiteral("Song %1").arg(random() % 100), someTags()).id;
        } else if (!songs.empty()) {
            const QString id = songs[random() % songs.size()].id;
            store->deleteSongs({id});
            named << id;
        }
        const auto& [focus, query] = filters[size_t(step / 50)];
        followed.setFilter(focus, query);
        followed.update(named, follower);
        ASSERT_EQ(seen(followed), seen(taken(focus, query))) << "step " << step;
        // Lowest score first, ties in stored order: the order the song list's rows keep.
        const std::vector<HealthTally::Slot> list = followed.songList(false);
        ASSERT_TRUE(std::is_sorted(list.begin(), list.end(),
                                   [&](HealthTally::Slot a, HealthTally::Slot b) { return followed.songBefore(a, b); }))
            << "step " << step;
    }
}
