// The health and tools screens' derivations: verdicts, filters, card order, the song list,
// pill texts, the loudness report's rows and numbers, and the check's texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "store/catalog_snapshot.h"
#include "store/deleted_bundle.h"
#include "ui/health/health_figures.h"
#include "ui/health/health_runs.h"
#include "ui/health/tools_figures.h"

using namespace HealthFigures;

namespace {

HealthIssue issue(const QString& songId, Severity severity, HealthKind kind,
                  const QString& title = QStringLiteral("Problem")) {
    HealthIssue out;
    out.songId = songId;
    out.severity = severity;
    out.kind = kind;
    out.title = title;
    return out;
}

Song song(const QString& id, const QString& title) {
    Song out;
    out.id = id;
    out.title = title;
    return out;
}

// A catalogue of plain records (no database) for the title lookups.
CatalogSnapshotPtr catalogOf(std::vector<Song> songs) {
    DeletedBundle bundle;
    bundle.songs = std::move(songs);
    return CatalogSnapshot::of(std::move(bundle));
}

}  // namespace

TEST(HealthFigures, VerdictFollowsTheRingThresholds) {
    const std::vector<std::pair<int, QString>> cases = {
        {100, "Release-ready catalog"},  {85, "Release-ready catalog"}, {84, "Good, with gaps to fill"},
        {60, "Good, with gaps to fill"}, {59, "Needs attention"},       {0, "Needs attention"}};
    for (const auto& [score, text] : cases) EXPECT_EQ(verdict(score), text) << score;
    EXPECT_EQ(averageLine(0), "Average across 0 songs · click to show everything");
    EXPECT_EQ(averageLine(1), "Average across 1 song · click to show everything");
    EXPECT_EQ(allClearMessage(Severity::critical), "No critical issues right now.");
    EXPECT_EQ(focusPill(Severity::warning), "Showing warnings only");
}

TEST(HealthFigures, CountsIgnoreFocusAndSearchWhileTheFilterNarrows) {
    HealthBySong health;
    health["a"] = {issue("a", Severity::critical, HealthKind::missingISRC, "Missing ISRC"),
                   issue("a", Severity::warning, HealthKind::missingGenre, "No genre")};
    health["b"] = {issue("b", Severity::warning, HealthKind::missingBPM, "No tempo")};
    const auto catalog = catalogOf({song("a", "Night Drive"), song("b", "Morning")});

    const Counts counts = countAll(health);
    EXPECT_EQ(counts.of(Severity::critical), 1);
    EXPECT_EQ(counts.of(Severity::warning), 2);
    EXPECT_EQ(counts.of(Severity::info), 0);

    // The song's stored title matches: every issue of that song passes, in any case.
    EXPECT_EQ(filtered(health, std::nullopt, "night", *catalog).size(), 2u);
    EXPECT_EQ(filtered(health, std::nullopt, QString("NIGHT").toLower(), *catalog).size(), 2u);
    // An issue title matches on its own.
    EXPECT_EQ(filtered(health, std::nullopt, "tempo", *catalog).size(), 1u);
    // The focus narrows before the search.
    EXPECT_EQ(filtered(health, Severity::warning, "night", *catalog).size(), 1u);
    // An issue of a song that no longer exists only fails the title part.
    HealthBySong orphan{{"gone", {issue("gone", Severity::info, HealthKind::noMoods, "No moods")}}};
    EXPECT_EQ(filtered(orphan, std::nullopt, "moods", *catalog).size(), 1u);
    EXPECT_TRUE(filtered(orphan, std::nullopt, "night", *catalog).empty());
}

TEST(HealthFigures, CardsOrderBySeverityThenCountThenCaseName) {
    std::vector<HealthIssue> issues;
    for (int i = 0; i < 50; ++i) issues.push_back(issue(QString::number(i), Severity::warning, HealthKind::missingKey));
    for (int i = 0; i < 3; ++i) issues.push_back(issue(QString::number(i), Severity::warning, HealthKind::noMoods));
    for (int i = 0; i < 3; ++i) issues.push_back(issue(QString::number(i), Severity::warning, HealthKind::missingBPM));
    // One song with two issues of a kind (its issues stand together) counts once among the card's songs.
    issues.push_back(issue("2", Severity::info, HealthKind::missingBPM));
    issues.push_back(issue("x", Severity::critical, HealthKind::splitsNot100));
    std::vector<const HealthIssue*> pointers;
    for (const HealthIssue& i : issues) pointers.push_back(&i);

    const std::vector<ProblemGroup> cards = groups(pointers);
    ASSERT_EQ(cards.size(), 4u);
    EXPECT_EQ(cards[0].kind, HealthKind::splitsNot100);
    EXPECT_EQ(cards[1].kind, HealthKind::missingKey);
    EXPECT_EQ(cards[2].kind, HealthKind::missingBPM);  // 4 issues beat noMoods' 3
    EXPECT_EQ(cards[3].kind, HealthKind::noMoods);
    EXPECT_EQ(cards[2].songIds.size(), 3);
    EXPECT_EQ(cards[2].issueCount, 4);
    // A card keeps the first 200 issues it lists and counts the rest.
    std::vector<HealthIssue> many;
    for (int i = 0; i < 201; ++i) many.push_back(issue(QString::number(i), Severity::warning, HealthKind::noMoods));
    std::vector<const HealthIssue*> manyPointers;
    for (const HealthIssue& i : many) manyPointers.push_back(&i);
    const std::vector<ProblemGroup> big = groups(manyPointers);
    ASSERT_EQ(big.size(), 1u);
    EXPECT_EQ(big[0].issues.size(), 200u);
    EXPECT_EQ(big[0].issueCount, 201);
    EXPECT_EQ(cards[2].top, Severity::warning);
    EXPECT_EQ(songsPill(1), "1 song");
    EXPECT_EQ(songsPill(3), "3 songs");
    EXPECT_EQ(moreLine(201), "… and 1 more");
    EXPECT_TRUE(offersBatchEdit(HealthKind::noPublisher));
    EXPECT_FALSE(offersBatchEdit(HealthKind::missingISRC));
}

TEST(HealthFigures, SongListScoresFromEveryIssueAndKeepsStoredOrderOnTies) {
    HealthBySong health;
    health["a"] = {issue("a", Severity::warning, HealthKind::missingBPM),
                   issue("a", Severity::warning, HealthKind::missingKey),
                   issue("a", Severity::warning, HealthKind::noMoods)};  // 76
    health["c"] = {issue("c", Severity::warning, HealthKind::missingBPM),
                   issue("c", Severity::warning, HealthKind::missingKey),
                   issue("c", Severity::warning, HealthKind::noMoods)};  // 76
    health["d"] = {issue("d", Severity::critical, HealthKind::splitsNot100, "Splits"),
                   issue("d", Severity::warning, HealthKind::missingBPM, "No tempo"),
                   issue("d", Severity::warning, HealthKind::missingKey, "No key")};
    const std::vector<Song> songs = {song("a", "A"), song("b", "B"), song("c", "C"), song("d", "")};

    std::vector<SongEntry> list = songEntries(songs, health, std::nullopt, {}, false);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].songId, "d");
    EXPECT_EQ(list[1].songId, "a");
    EXPECT_EQ(list[2].songId, "c");
    EXPECT_EQ(list[3].songId, "b");
    EXPECT_EQ(list[3].score, 100);
    EXPECT_TRUE(alwaysOpen(list[1]));  // three issues: open, no chevron

    // The focus shows warnings only, the score still counts the critical one.
    list = songEntries(songs, health, Severity::warning, {}, true);
    const auto d = std::find_if(list.begin(), list.end(), [](const SongEntry& e) { return e.songId == "d"; });
    ASSERT_NE(d, list.end());
    EXPECT_EQ(d->shown.size(), 2);
    EXPECT_EQ(d->score, 100 - 18 - 8 - 8);
    // Hiding perfect songs drops those with nothing shown at the focus.
    EXPECT_EQ(songEntries(songs, health, Severity::critical, {}, true).size(), 1u);
    // The search reads the stored title (an empty one is not "Untitled") and issue titles.
    EXPECT_TRUE(songEntries(songs, health, std::nullopt, "untitled", false).empty());
    EXPECT_EQ(songEntries(songs, health, std::nullopt, "tempo", false).size(), 1u);

    HealthIssues four = health["a"];
    four.append(issue("a", Severity::info, HealthKind::noArtwork));
    EXPECT_FALSE(alwaysOpen(SongEntry{"a", four, 73}));
}

TEST(HealthFigures, PillAndLineTexts) {
    const std::vector<std::tuple<Severity, int, QString>> cases = {{Severity::critical, 1, "1 critical"},
                                                                   {Severity::critical, 4, "4 critical"},
                                                                   {Severity::warning, 1, "1 warning"},
                                                                   {Severity::warning, 2, "2 warnings"},
                                                                   {Severity::info, 1, "1 suggestion"},
                                                                   {Severity::info, 3, "3 suggestions"},
                                                                   {Severity::warning, 0, ""}};
    for (const auto& [severity, n, text] : cases) EXPECT_EQ(severityPill(severity, n), text);
    EXPECT_EQ(issueLine("Radio Edit", 3), "Radio Edit · 3 issues");
    EXPECT_EQ(issueLine("", 1), " · 1 issue");
    EXPECT_EQ(issueLine("Live", 0), "Live · 0 issues");
}

TEST(ToolsFigures, LoudnessRowsLoudestFirstWithUnmeasuredLeftOut) {
    const auto measuredSong = [](const QString& id, double lufs, double peak = -3) {
        Song s = song(id, id);
        s.lufs = lufs;
        s.truePeak = peak;
        s.audioCheckedAt = Date{1.7e9};
        return s;
    };
    std::vector<Song> songs = {measuredSong("a", -23),
                               measuredSong("b", -8),
                               measuredSong("c", -14),
                               measuredSong("d", -14),
                               measuredSong("zero", 0),
                               measuredSong("nan", std::numeric_limits<double>::quiet_NaN()),
                               measuredSong("inf", -10, std::numeric_limits<double>::infinity())};
    songs.push_back(song("never", "never"));
    const std::vector<ToolsFigures::LoudnessRow> rows = ToolsFigures::loudnessRows(songs);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].songId, "b");
    EXPECT_EQ(rows[1].songId, "c");
    EXPECT_EQ(rows[2].songId, "d");
    EXPECT_EQ(rows[3].songId, "a");
}

TEST(ToolsFigures, NumbersAndCheckTexts) {
    EXPECT_EQ(ToolsFigures::oneDecimal(-14.04), "-14.0");
    EXPECT_EQ(ToolsFigures::oneDecimal(-0.04), "-0.0");
    EXPECT_EQ(ToolsFigures::oneDecimal(-0.0), "-0.0");
    EXPECT_EQ(ToolsFigures::oneDecimal(0.3), "0.3");
    const std::vector<std::tuple<double, double, QString>> cases = {
        {-1.0, -8.0, "Very loud master"},    {-1.0, -14.0, "OK"},
        {-0.9, -14.0, "Peak above -1 dBTP"}, {-1.5, -9.0, "OK"},
        {-1.5, -8.9, "Very loud master"},    {0.3, -7.0, "Peak above -1 dBTP"}};
    for (const auto& [peak, lufs, text] : cases) EXPECT_EQ(ToolsFigures::checkText(peak, lufs), text) << peak << lufs;
    EXPECT_EQ(ToolsFigures::assignTitle(false), "Assign to All Songs Without One…");
    EXPECT_EQ(ToolsFigures::assignTitle(true), "Assign to Selected Songs Without One…");
    EXPECT_EQ(ToolsFigures::backupLine(1, 1500), "1 backup · 1.5 kB");
    EXPECT_TRUE(ToolsFigures::backupLine(0, 0).startsWith("0 backups · "));
}

TEST(ToolsFigures, CheckMessagesAndProgressLabel) {
    const std::vector<std::tuple<int, HealthRuns::Unread, QString>> messages = {
        {0, {}, "Checked 0 masters."},
        {1, {}, "Checked 1 master."},
        {2, {.unlinked = 3}, "Checked 2 masters · 3 song(s) have no master linked."},
        {1, {.offDisk = 1}, "Checked 1 master · 1 song(s) have no master file on disk."},
        {2,
         {.unlinked = 1, .offDisk = 2},
         "Checked 2 masters · 1 song(s) have no master linked · 2 song(s) have no master file on disk."},
    };
    for (const auto& [checked, unread, text] : messages) EXPECT_EQ(HealthRuns::checkMessage(checked, unread), text);
    EXPECT_EQ(HealthRuns::progressLabel({2, 12, "Night Drive"}), "3 of 12: Night Drive");
    // The label never counts past the total, also at the end.
    EXPECT_EQ(HealthRuns::progressLabel({12, 12, "Done"}), "12 of 12: Done");
    EXPECT_EQ(HealthRuns::progressLabel({0, 0, "Done"}), "0 of 0: Done");
}

TEST(ToolsFigures, TheAudioFiguresCountAmongTheSongsWithAMaster) {
    DeletedBundle bundle;
    const auto add = [&](const QString& id, const QString& sha, bool master) {
        Song s = song(id, id);
        s.audioSHA = sha;
        bundle.songs.push_back(s);
        if (!master) return;
        FileLink link;
        link.songId = id;
        link.path = "/masters/" + id + ".wav";
        link.kind = "Master Audio";
        bundle.files.push_back(link);
    };
    add("read", "f00d", true);
    add("unread", {}, true);
    add("none", {}, false);
    add("unlinked since", "beef", false);  // its fingerprint is of a master no longer linked
    const ToolsFigures::Counts counts = ToolsFigures::count(*CatalogSnapshot::of(std::move(bundle)));
    EXPECT_EQ(counts.songs, 4);
    EXPECT_EQ(counts.withMaster, 2);
    EXPECT_EQ(counts.fingerprinted, 1);
    EXPECT_EQ(counts.withoutISRC, 4);
}
