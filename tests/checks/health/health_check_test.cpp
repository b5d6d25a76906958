// The health rules: one clean song, then one change per case and the issues it causes.
#include "checks/health/health_check.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <functional>
#include <stop_token>

#include "model/file_status.h"
#include "support/temp_env.h"

namespace {

using S = HealthIssue::Severity;

// Holds a single-song bundle. song() and writer() read element 0 of songs and credits, so they
// need clean() to have filled both first. writer() is the first credit added.
struct Catalogue {
    DeletedBundle bundle;
    Song& song() { return bundle.songs[0]; }
    Credit& writer() { return bundle.credits[0]; }

    // Ties the credit to song 0 and gives it an IPI that the clean song passes with. The returned
    // reference is used at once, as in the .pro assignments, because a later push_back may move
    // the credits.
    Credit& addCredit(const QString& name, const QString& role, double split) {
        Credit c;
        c.songId = song().id;
        c.name = name;
        c.role = role;
        c.split = split;
        c.ipi = "00512345678";
        bundle.credits.push_back(c);
        return bundle.credits.back();
    }
    // The status decides whether a sample counts as cleared. The cases show that "Royalty-Free" is
    // not counted, while "Requested" and "Denied" are.
    void addSample(const QString& title, const QString& status) {
        SampleClearance s;
        s.songId = song().id;
        s.sourceTitle = title;
        s.status = status;
        bundle.samples.push_back(s);
    }
    void addFile(const QString& kind, const QString& path) {
        FileLink f;
        f.songId = song().id;
        f.kind = kind;
        f.path = path;
        bundle.files.push_back(f);
    }
};

// Creates an empty file, so the rules that look on disk find it. Opening it for writing is what
// makes the file. The directory is made once and shared by every call.
QString existingFile(const QString& name) {
    static const QString dir = testsupport::makeTempDir("health-files");
    const QString path = dir + "/" + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    return path;
}

// A released song on a release that every rule finds in order.
Catalogue clean() {
    Catalogue c;
    Song song;
    song.title = "Clean";
    song.isrc = "GB-XYZ-26-00013";
    song.iswc = "T-341.520.000-5";
    song.bpm = 120;
    song.musicalKey = "A minor";
    song.genre = "House";
    song.duration = 200;
    song.moodTags = {"Dark"};
    song.copyrightLine = "\u00A9 2026 P";
    song.phonogramLine = "\u2117 2026 L";
    song.srNumber = "SR0000912300";
    song.publisher = "P";
    song.status = "Released";
    song.dateReleased = Date{1.7e9};
    song.artworkPath = existingFile("cover.png");
    c.bundle.songs = {song};
    c.addCredit("Ann", "Composer", 100);
    // The producer has zero split and pro "None", yet the clean song raises nothing.
    c.addCredit("Bo", "Producer", 0).pro = "None";
    c.addFile("Master Audio", existingFile("master.wav"));
    Release release;
    ReleaseTrack track;
    // Without this track the song raises notOnRelease, as the case that clears tracks shows.
    track.releaseId = release.id;
    track.songId = song.id;
    c.bundle.releases = {release};
    c.bundle.tracks = {track};
    return c;
}

// An empty title or detail is not compared, which lets cases check only kind and severity.
struct Expected {
    HealthKind kind;
    S severity;
    QString title;
    QString detail;  // checked when not empty
};

struct Case {
    const char* name;
    std::function<void(Catalogue&)> change;
    std::vector<Expected> issues;
};

class HealthCheckTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { QSettings().clear(); }
};

// The rules over plain records: no database is involved.
HealthIssues run(const Catalogue& c) { return HealthCheck::issues(c.bundle.songs[0], *CatalogSnapshot::of(c.bundle)); }

// Issues are listed in the order issues() returns them: criticals first, then warnings, then
// suggestions, each in rule order.
const std::vector<Case> kCases = {
    {"clean song", [](Catalogue&) {}, {}},
    {"unreleased without ISRC",
     [](Catalogue& c) {
         // With a non-released status and no date, a missing ISRC is only a warning, while a
         // released song without one raises a critical.
         c.song().isrc.clear();
         c.song().status = "Mixed";
         c.song().dateReleased.reset();
     },
     {{HealthKind::missingISRC, S::warning, "Missing ISRC", "Not released yet: give it an ISRC before it comes out."}}},
    {"released without ISRC",
     [](Catalogue& c) { c.song().isrc = " - "; },
     {{HealthKind::missingISRC, S::critical, "Missing ISRC", "Every released recording needs its own ISRC."}}},
    {"invalid ISRC",
     [](Catalogue& c) { c.song().isrc = "GB-XYZ"; },
     {{HealthKind::invalidISRC, S::critical, "Invalid ISRC", "ISRC must be 12 characters (CC-XXX-YY-NNNNN)"}}},
    {"ISRC shared with another song",
     [](Catalogue& c) {
         Song other;
         // This ISRC is written without dashes and in lower case, yet it counts as the same code
         // as the clean song's.
         other.isrc = "gbxyz2600013";
         c.bundle.songs.push_back(other);
     },
     {{HealthKind::duplicateISRC, S::critical, "ISRC used by 2 songs",
       "The same ISRC is on 2 songs. Each recording and each version needs its own code."}}},
    {"no ISWC", [](Catalogue& c) { c.song().iswc.clear(); }, {{HealthKind::noISWC, S::info, "No ISWC yet", ""}}},
    {"bad ISWC check digit",
     [](Catalogue& c) { c.song().iswc = "T-341.520.000-6"; },
     {{HealthKind::invalidISWC, S::critical, "Invalid ISWC", "ISWC check digit should be 5"}}},
    {"bad UPC",
     [](Catalogue& c) { c.song().upc = "123"; },
     {{HealthKind::invalidUPC, S::warning, "Invalid UPC/EAN", "UPC has 12 digits, EAN has 13"}}},
    {"no writers skip the writer rules",
     [](Catalogue& c) {
         // A mix engineer is not a writer, so only noWriters appears. The cleared PRO and IPI
         // raise no writer issues because those rules are skipped.
         c.writer().role = "Mix Engineer";
         c.writer().pro = "None";
         c.writer().ipi.clear();
     },
     {{HealthKind::noWriters, S::critical, "No writers credited", ""}}},
    {"splits within a thousandth",
     [](Catalogue& c) {
         // 99 + 0.9995 = 99.9995 is within a thousandth of 100, so no issue is raised.
         c.writer().split = 99;
         c.addCredit("Cy", "Lyricist", 0.9995);
     },
     {}},
    {"splits off by a hundredth",
     [](Catalogue& c) { c.writer().split = 99.99; },
     {{HealthKind::splitsNot100, S::critical, "Writer splits total 99.99%", ""}}},
    {"PRO written in lower case counts", [](Catalogue& c) { c.writer().pro = "none"; }, {}},
    {"writers without PRO",
     [](Catalogue& c) {
         // The splits total 50 + 50 = 100, so only the PRO rule fires. The detail names both
         // writers joined by ", ": Ann with "None" and Cy with an empty PRO.
         c.writer().pro = "None";
         c.writer().split = 50;
         c.addCredit("Cy", "Lyricist", 50).pro = "";
     },
     {{HealthKind::writerNoPRO, S::warning, "Writer without PRO", "Ann, Cy not affiliated with a PRO."}}},
    {"empty IPI is missing, not invalid",
     [](Catalogue& c) { c.writer().ipi.clear(); },
     {{HealthKind::writerNoIPI, S::warning, "Missing IPI/CAE number", "Ann"}}},
    {"invalid IPI",
     [](Catalogue& c) { c.writer().ipi = "12"; },
     {{HealthKind::writerBadIPI, S::warning, "Invalid IPI/CAE number", "Ann"}}},
    {"co-producer counts as producer", [](Catalogue& c) { c.bundle.credits[1].role = "Co-Producer"; }, {}},
    {"no producer",
     [](Catalogue& c) { c.bundle.credits.pop_back(); },
     {{HealthKind::noProducer, S::info, "No producer credited", ""}}},
    {"musical data missing",
     [](Catalogue& c) {
         c.song().bpm = 0;
         c.song().musicalKey.clear();
         c.song().genre.clear();
         // A negative duration counts as missing, as 0 does for BPM.
         c.song().duration = -1;
         c.song().moodTags.clear();
     },
     {{HealthKind::missingBPM, S::warning, "Missing BPM", ""},
      {HealthKind::missingKey, S::warning, "Missing key", ""},
      {HealthKind::missingGenre, S::warning, "Missing genre", ""},
      {HealthKind::missingDuration, S::info, "Missing duration", ""},
      {HealthKind::noMoods, S::info, "No mood tags", ""}}},
    {"copyright lines missing",
     [](Catalogue& c) {
         c.song().copyrightLine.clear();
         c.song().phonogramLine.clear();
     },
     {{HealthKind::missingCopyright, S::warning, "Missing \u00A9 line", ""},
      {HealthKind::missingPhonogram, S::warning, "Missing \u2117 line", ""}}},
    {"released without SR, odd PA",
     [](Catalogue& c) {
         c.song().srNumber.clear();
         // Gives the warning for the odd PA before the suggestion for the cleared SR number.
         c.song().paNumber = "PA";
     },
     {{HealthKind::checkPA, S::warning, "Check PA number", ""},
      {HealthKind::recordingNotRegistered, S::info, "Recording not registered", ""}}},
    {"SR number of the wrong kind",
     [](Catalogue& c) { c.song().srNumber = "PA123"; },
     {{HealthKind::checkSR, S::warning, "Check SR number", ""}}},
    {"no publisher",
     [](Catalogue& c) { c.song().publisher.clear(); },
     {{HealthKind::noPublisher, S::info, "No publisher", ""}}},
    {"one uncleared sample",
     [](Catalogue& c) {
         // Only "Requested" counts, so the title says 1 sample and the detail names only Loop.
         c.addSample("Loop", "Requested");
         c.addSample("Free", "Royalty-Free");
     },
     {{HealthKind::unclearedSamples, S::critical, "1 uncleared sample", "Loop"}}},
    {"three uncleared samples",
     [](Catalogue& c) {
         for (const char* t : {"A", "B", "C"}) c.addSample(t, "Denied");
     },
     {{HealthKind::unclearedSamples, S::critical, "3 uncleared samples", "A, B, C"}}},
    {"master gone from disk",
     [](Catalogue& c) { c.bundle.files[0].path = "/nonexistent/gone.wav"; },
     {{HealthKind::filesMissing, S::critical, "1 file missing on disk", "gone.wav"}}},
    {"only a mix linked",
     [](Catalogue& c) { c.bundle.files[0].kind = "Mix"; },
     {{HealthKind::noMaster, S::warning, "No master audio linked", ""}}},
    {"no artwork",
     [](Catalogue& c) { c.song().artworkPath.clear(); },
     {{HealthKind::noArtwork, S::info, "No artwork", ""}}},
    {"artwork gone",
     [](Catalogue& c) { c.song().artworkPath = "/nonexistent/cover.jpg"; },
     {{HealthKind::artworkMissing, S::warning, "Artwork file missing", "/nonexistent/cover.jpg"}}},
    {"released status without a date",
     [](Catalogue& c) { c.song().dateReleased.reset(); },
     {{HealthKind::missingReleaseDate, S::warning, "Missing release date", ""}}},
    {"a release date alone makes it released",
     [](Catalogue& c) {
         // The date still marks the song as released, so clearing SR and tracks raises both
         // suggestions. The release record itself stays.
         c.song().status = "Mixed";
         c.song().srNumber.clear();
         c.bundle.tracks.clear();
     },
     {{HealthKind::recordingNotRegistered, S::info, "", ""},
      {HealthKind::notOnRelease, S::info, "Not on a release", ""}}},
    {"critical first, then rule order",
     [](Catalogue& c) {
         // Each change raises one issue in a different place, which checks that the critical comes
         // first whatever the rule order.
         c.song().bpm = 0;
         c.song().upc = "1";
         c.bundle.files[0].kind = "Mix";
         c.song().publisher.clear();
         c.addSample("Loop", "Requested");
     },
     {{HealthKind::unclearedSamples, S::critical, "", ""},
      {HealthKind::invalidUPC, S::warning, "", ""},
      {HealthKind::missingBPM, S::warning, "", ""},
      {HealthKind::noMaster, S::warning, "", ""},
      {HealthKind::noPublisher, S::info, "", ""}}},
};

}  // namespace

TEST_P(HealthCheckTest, FindsExactlyTheExpectedIssues) {
    Catalogue c = clean();
    GetParam().change(c);
    const HealthIssues found = run(c);
    // The count is asserted first so found can be indexed below. On failure the message lists the
    // kinds found.
    ASSERT_EQ(found.size(), qsizetype(GetParam().issues.size())) << [&] {
        std::string kinds;
        for (const HealthIssue& i : found) kinds += healthKindName(i.kind).toStdString() + " ";
        return kinds;
    }();
    for (size_t i = 0; i < GetParam().issues.size(); ++i) {
        const Expected& e = GetParam().issues[i];
        const HealthIssue& f = found[qsizetype(i)];
        EXPECT_EQ(f.kind, e.kind) << i;
        EXPECT_EQ(f.severity, e.severity) << i;
        // Every issue must carry the id of the checked song.
        EXPECT_EQ(f.songId, c.song().id);
        if (!e.title.isEmpty()) {
            EXPECT_EQ(f.title, e.title) << i;
        }
        if (!e.detail.isEmpty()) {
            EXPECT_EQ(f.detail, e.detail) << i;
        }
    }
}

// Test names keep only letters and digits from each case's name.
INSTANTIATE_TEST_SUITE_P(Rules, HealthCheckTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (char ch : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                             return name;
                         });

TEST(HealthScore, WeighsIssuesBySeverityNeverBelowZero) {
    const auto list = [](std::vector<S> severities) {
        HealthIssues out;
        // Only the severity matters to the score here, so every issue uses the same kind.
        for (S s : severities) out.append(HealthIssue{"s", s, HealthKind::noMoods, "", "", DetailTab::overview});
        return out;
    };
    EXPECT_EQ(HealthCheck::score({}), 100);
    // 100 - 18 - 2 * 8 - 3 * 3 = 57.
    EXPECT_EQ(HealthCheck::score(list({S::critical, S::warning, S::warning, S::info, S::info, S::info})), 57);
    // Nine criticals cost 162, and the score is held at 0.
    EXPECT_EQ(HealthCheck::score(list(std::vector<S>(9, S::critical))), 0);
    EXPECT_EQ(HealthIssue::label(S::info), "Suggestion");
    EXPECT_EQ(HealthIssue::plural(S::critical), "critical issues");
    // A raw value outside the known severities yields nothing.
    EXPECT_FALSE(HealthIssue::severityFromRaw(3));
    EXPECT_EQ(healthKindFromName("notOnRelease"), HealthKind::notOnRelease);
    // Kind names are case-sensitive.
    EXPECT_FALSE(healthKindFromName("NotOnRelease"));
    EXPECT_EQ(allHealthKinds().size(), 30u);
}

TEST(HealthScore, CatalogueScoreIsTheMeanWithTheFractionDropped) {
    QSettings().clear();
    // An empty catalogue scores 100.
    CatalogStore store(testsupport::makeTempDir("health"), "Cadenzo.sqlite", HealthCheck::rules());
    EXPECT_EQ(HealthCheck::catalogScore(store), 100);
    Catalogue good = clean();
    Catalogue poor = clean();  // one critical, two warnings, three suggestions: 57
    poor.song().id = Text::newId();
    // A different ISRC keeps duplicateISRC off the poor song.
    poor.song().isrc = "FR-Q9T-26-00007";
    poor.bundle.credits.clear();
    poor.bundle.files.clear();
    poor.bundle.tracks.clear();
    poor.song().bpm = 0;
    poor.song().srNumber.clear();
    poor.song().artworkPath.clear();
    store.bundles().insert(good.bundle);
    store.bundles().insert(poor.bundle);
    // The clearings give noWriters (critical), noMaster and missingBPM (warnings), and noProducer,
    // notOnRelease, recordingNotRegistered and noArtwork (suggestions). That makes 54.
    EXPECT_EQ(store.health().score(poor.song().id), 100 - 18 - 8 - 8 - 3 - 3 - 3 - 3) << "noProducer counts too";
    // (100 + 54) / 2 = 77, with the fraction dropped.
    EXPECT_EQ(HealthCheck::catalogScore(store), (100 + 100 - 18 - 16 - 12) / 2);
}

TEST(HealthFiles, ExistenceIsAskedOnceAndServedFromTheCacheUntilRefreshed) {
    QSettings().clear();
    Catalogue c = clean();
    const QString path = existingFile("soon-gone.wav");
    c.bundle.files[0].path = path;
    CatalogStore store(testsupport::makeTempDir("health"), "Cadenzo.sqlite", HealthCheck::rules());
    // Cleared before the insert, so the first check really asks the disk and keeps the answer.
    FileStatus::shared().clear();
    store.bundles().insert(c.bundle);
    EXPECT_TRUE(store.health().issues(c.song().id).isEmpty());
    ASSERT_TRUE(QFile::remove(path));
    // The file is gone, but the kept existence answer still says it exists.
    store.save(Credit{});  // drops the health cache, not the existence answers
    EXPECT_TRUE(store.health().issues(c.song().id).isEmpty()) << "answered from the cache";
    // Drops the kept answers, so the next check asks again and finds the file missing.
    store.refreshFileStatus();
    const HealthIssues now = store.health().issues(c.song().id);
    ASSERT_EQ(now.size(), 1);
    EXPECT_EQ(now[0].kind, HealthKind::filesMissing);
}

// A pass asked to stop (the program ending) looks at no file and works out nothing more: what
// it would give is of no use.
TEST(HealthPass, APassAskedToStopLooksAtNoFileAndGivesNothing) {
    QSettings().clear();
    const Catalogue c = clean();
    CatalogStore store(testsupport::makeTempDir("health"), "Cadenzo.sqlite", HealthCheck::rules());
    store.bundles().insert(c.bundle);
    // Stops background work so that no background pass fills FileStatus while the test watches it.
    store.stopBackgroundWork();
    FileStatus::shared().clear();
    std::stop_source stop;
    stop.request_stop();
    EXPECT_TRUE(HealthCheck::issuesOfAll(store, stop.get_token()).isEmpty());
    // Nothing was kept, so the stopped pass asked about no file.
    EXPECT_EQ(FileStatus::shared().kept(), 0);
    // Without a stop token the same call gives a result, so the empty result above comes from the
    // stop alone.
    EXPECT_EQ(HealthCheck::issuesOfAll(store).size(), 1);  // not stopped, the same pass
}

TEST(HealthPass, TheParallelPassAgreesWithTheRulesSongBySong) {
    QSettings().clear();
    DeletedBundle many;
    // 4500 songs make the pass run in parallel. Every third song gets an ISRC from i % 97, so some
    // repeat: for example, songs 0 and 291 share one. A zero BPM comes every fifth song, a bad IPI
    // every fourth, and a missing file on each odd index.
    for (int i = 0; i < 4500; ++i) {
        Catalogue c = clean();
        c.song().id = Text::newId();
        c.song().isrc = i % 3 == 0 ? QString("GB-XYZ-26-%1").arg(i % 97, 5, 10, QChar('0')) : QString();
        c.song().bpm = i % 5;
        // Credits and the file must point to the new id, or they would all belong to the clean
        // song's id.
        for (Credit& credit : c.bundle.credits) {
            credit.songId = c.song().id;
            credit.ipi = i % 4 == 0 ? "12" : "00512345678";
        }
        c.bundle.files[0].songId = c.song().id;
        c.bundle.files[0].path = i % 2 ? "/nonexistent/" + QString::number(i) : c.bundle.files[0].path;
        many.songs.push_back(c.song());
        many.credits.insert(many.credits.end(), c.bundle.credits.begin(), c.bundle.credits.end());
        many.files.push_back(c.bundle.files[0]);
    }
    CatalogStore store(testsupport::makeTempDir("health"), "Cadenzo.sqlite", HealthCheck::rules());
    store.bundles().insert(many);
    const HealthBySong& all = store.health().bySong();
    ASSERT_EQ(all.size(), 4500);
    for (const Song& song : store.songs())
        ASSERT_EQ(all.value(song.id), HealthCheck::issues(song, store)) << song.id.toStdString();
}

TEST(HealthPass, AChangeRecomputesTheSongsItAffectsAndNoOthers) {
    QSettings().clear();
    Catalogue first = clean();
    Catalogue second = clean();  // the same ISRC on a second song
    second.song().id = Text::newId();
    second.bundle.credits.clear();
    second.bundle.files.clear();
    second.bundle.tracks.clear();
    second.bundle.releases.clear();
    Catalogue third = clean();  // an ISRC of its own
    third.song().id = Text::newId();
    third.song().isrc = "FR-Q9T-26-00007";
    int passes = 0;
    CatalogStore::HealthRules rules = HealthCheck::rules();
    // Counts every time the rules run, to show which songs are checked again.
    rules.issues = [&passes](const Song& song, const CatalogReader& catalog) {
        ++passes;
        return HealthCheck::issues(song, catalog);
    };
    CatalogStore store(testsupport::makeTempDir("health"), "Cadenzo.sqlite", rules);
    for (const Catalogue* c : {&first, &second, &third}) store.bundles().insert(c->bundle);
    const auto kinds = [&](const QString& id) {
        QList<HealthKind> out;
        for (const HealthIssue& issue : store.health().issues(id)) out << issue.kind;
        return out;
    };
    ASSERT_TRUE(kinds(first.song().id).contains(HealthKind::duplicateISRC));
    // duplicateISRC is the only issue, costing 18.
    EXPECT_EQ(store.health().score(first.song().id), 100 - 18);
    // Fills every song's results, so any later run is a recomputation.
    store.health().catalogScore();

    Song moved = *store.song(second.song().id);
    moved.isrc = "GB-XYZ-26-00099";
    store.save(moved);
    // Reset after the save, so only the runs caused by the reads below are counted.
    passes = 0;
    EXPECT_FALSE(kinds(first.song().id).contains(HealthKind::duplicateISRC)) << "the other song of the old ISRC";
    EXPECT_FALSE(kinds(second.song().id).contains(HealthKind::duplicateISRC));
    // Only the two songs that held the old ISRC are checked again.
    EXPECT_EQ(passes, 2) << "the third song was not checked again";
    EXPECT_EQ(store.health().score(first.song().id), 100);
    // The mean of the three scores with the fraction dropped.
    EXPECT_EQ(store.health().catalogScore(),
              (100 + store.health().score(second.song().id) + store.health().score(third.song().id)) / 3);
}
