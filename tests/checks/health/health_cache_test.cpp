// What the store's health cache keeps for every song: each song's issues as shapes shared
// between songs (a small table), in step with the rules after each change, and made anew
// (a new generation) only when the whole catalogue changes.
#include <gtest/gtest.h>

#include <QSettings>
#include <algorithm>
#include <optional>
#include <span>

#include "store/catalog_store.h"
#include "support/temp_env.h"

using Severity = HealthIssue::Severity;

namespace {

// A song's genre names its problems: every word is an issue of the kind of that name, a
// warning; "splits" is critical with the song's tempo in its title.
HealthIssues genreRules(const Song& song, const CatalogReader&) {
    HealthIssues out;
    for (const QString& word : song.genre.toQString().split(u' ', Qt::SkipEmptyParts)) {
        HealthIssue issue;
        issue.songId = song.id;
        if (word == QLatin1String("splits")) {
            issue.kind = HealthKind::splitsNot100;
            issue.severity = Severity::critical;
            issue.title = QStringLiteral("Writer splits total %1%").arg(song.bpm);
            issue.tab = DetailTab::credits;
        } else if (const std::optional<HealthKind> kind = healthKindFromName(word)) {
            issue.kind = *kind;
            issue.severity = Severity::warning;
            issue.title = word;
        } else {
            continue;
        }
        issue.detail = QStringLiteral("On ") + song.title;  // a text of each song's own
        out.append(issue);
    }
    return out;
}

class HealthCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings().clear();
        CatalogStore::HealthRules rules;
        rules.issues = &genreRules;
        store = std::make_unique<CatalogStore>(testsupport::makeTempDir(QStringLiteral("cache")),
                                               QStringLiteral("Cadenzo.sqlite"), rules);
    }
    Song add(const QString& title, const QString& genre, double bpm = 0) {
        Song song;
        song.title = title;
        song.genre = genre;
        song.bpm = bpm;
        store->save(song);
        return song;
    }
    // The kept shapes of a song, as issues without song and detail.
    QStringList kept(const QString& songId) {
        QStringList out;
        const HealthCache& health = store->health();
        const std::span<const HealthCache::ShapeRef> refs = health.shapesOf(RecordId(songId));
        // Read by the song's place in the stored order, as a pass over the songs does: the same.
        if (const std::optional<RecordSlot> slot = store->index().songPosition(songId)) {
            const std::span<const HealthCache::ShapeRef> atSlot = health.shapesAt(*slot, RecordId(songId));
            EXPECT_TRUE(std::equal(refs.begin(), refs.end(), atSlot.begin(), atSlot.end())) << songId.toStdString();
        }
        for (const HealthCache::ShapeRef ref : refs) {
            const HealthCache::Shape& shape = health.shape(ref);
            out << healthKindName(shape.kind) + u'/' + HealthIssue::label(shape.severity) + u'/' + shape.title;
        }
        return out;
    }
    QStringList fromRules(const QString& songId) {
        QStringList out;
        for (const HealthIssue& issue : genreRules(*store->song(songId), *store))
            out << healthKindName(issue.kind) + u'/' + HealthIssue::label(issue.severity) + u'/' + issue.title;
        return out;
    }
    std::unique_ptr<CatalogStore> store;
};

}  // namespace

TEST_F(HealthCacheTest, SongsWithTheSameProblemShareOneShape) {
    for (int i = 0; i < 50; ++i) add(QStringLiteral("Song %1").arg(i), QStringLiteral("missingBPM missingKey"));
    const Song odd = add("Odd", "missingKey splits", 90);
    store->health().catalogScore();  // every song's results
    EXPECT_EQ(store->health().shapeCount(), 3) << "missingBPM, missingKey and the splits of 90%";
    for (const Song& song : store->songs()) EXPECT_EQ(kept(song.id), fromRules(song.id)) << song.title.toStdString();
    // The details are each song's own, made when a song is shown.
    EXPECT_EQ(store->health().issues(odd.id).constFirst().detail, "On Odd");
}

TEST_F(HealthCacheTest, AChangeKeepsTheGenerationAndReshapesOnlyItsSong) {
    const Song a = add("A", "missingBPM");
    const Song b = add("B", "missingBPM");
    store->health().catalogScore();
    const quint64 generation = store->health().generation();
    const std::span<const HealthCache::ShapeRef> before = store->health().shapesOf(RecordId(b.id));
    const std::vector<HealthCache::ShapeRef> shapesOfB(before.begin(), before.end());

    Song changed = *store->song(a.id);
    changed.genre = "splits noMoods";
    changed.bpm = 75;
    store->save(changed);
    EXPECT_EQ(kept(a.id), fromRules(a.id));
    EXPECT_EQ(store->health().generation(), generation) << "shapes of other songs keep their numbers";
    const std::span<const HealthCache::ShapeRef> after = store->health().shapesOf(RecordId(b.id));
    EXPECT_EQ(std::vector<HealthCache::ShapeRef>(after.begin(), after.end()), shapesOfB);
    EXPECT_EQ(store->health().catalogScore(), (100 - 18 - 8 + 100 - 8) / 2);

    const RecordSlot slotOfA = *store->index().songPosition(a.id);
    EXPECT_TRUE(store->health().shapesAt(slotOfA, RecordId(b.id)).empty()) << "the slot holds another song";
    store->deleteSongs({a.id});
    EXPECT_TRUE(store->health().shapesOf(RecordId(a.id)).empty());
    EXPECT_TRUE(store->health().shapesAt(slotOfA, RecordId(a.id)).empty());
    EXPECT_EQ(store->health().catalogScore(), 100 - 8);

    // A change of the whole catalogue makes the results anew.
    store->refreshFileStatus();
    store->health().catalogScore();
    EXPECT_NE(store->health().generation(), generation);
    EXPECT_EQ(kept(b.id), fromRules(b.id));
}
