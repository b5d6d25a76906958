// Planning scenarios: album groups, unpublished groups and single-work applications,
// in every mode and scope, with the group limits of 20 and 10.
#include <gtest/gtest.h>

#include <QDateTime>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "registration/registration_planner.h"
#include "registration/test_catalog.h"

namespace {

namespace RP = RegistrationPlanner;

// Midnight at the start of that local day, so the value depends on the TZ that SetUp or the test
// pins.
Date day(int y, int m, int d) { return Date::fromQDateTime(QDate(y, m, d).startOfDay()); }

// Made once through a function-local static; every song from `songs()` links this same 1000-byte
// path.
const QString& master() {
    static const QString path = sizedFile("master.wav", 1000);
    return path;
}

// Two-digit padding: `numbered("Track", 5)` gives "Track 05", which is the form the expected
// strings use.
QString numbered(const QString& prefix, int i) { return prefix + QStringLiteral(" %1").arg(i, 2, 10, QChar('0')); }

// Songs with writers and a master; released when `released` is set (or the status says so).
std::vector<Song> songs(TestCatalog& c, const QString& prefix, int count, QStringList writers = {"Mia"},
                        std::optional<Date> released = std::nullopt, QString status = {}) {
    // A given status wins; otherwise a date means "Released" and no date means "Mixed", so a
    // scenario can still ask for "Released" with no date.
    if (status.isEmpty()) status = released ? "Released" : "Mixed";
    std::vector<Song> out;
    // Counting starts at 1, so the first title is "<prefix> 01".
    for (int i = 1; i <= count; ++i)
        out.push_back(c.addSong(numbered(prefix, i),
                                {.writers = writers, .status = status, .released = released, .master = master()}));
    return out;
}

// Keeps the list order, which `addRelease` turns into track numbers.
std::vector<QString> ids(const std::vector<Song>& list) {
    std::vector<QString> out;
    for (const Song& s : list) out.push_back(s.id);
    return out;
}

// Released songs on one album of that many tracks.
std::vector<Song> album(TestCatalog& c, int count, const QString& title = "Night Drive",
                        std::optional<Date> date = day(2024, 5, 1), QStringList writers = {"Mia"}) {
    // The status is forced to "Released" even when `date` is empty, which is how the undated-album
    // scenario gets released songs.
    std::vector<Song> list = songs(c, "Track", count, writers, date, "Released");
    c.addRelease(title, "Album", date, ids(list));
    return list;
}

// `a` is taken by value and `b` appended after it; pick order matters in the Standard scenario,
// where batches follow it.
std::vector<Song> join(std::vector<Song> a, const std::vector<Song>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// "gramSR Night Drive [Track 01, Track 02]", long lists as "[first … last (n)]", " (not ready)" when so;
// with texts, every problem ("!"), note ("•") and work note ("-") on lines of their own.
std::string describe(const RegBatch& b, bool texts) {
    QStringList titles;
    for (const RegWork& w : b.works) titles.append(w.title);
    // Up to three titles are listed in full; a list of 20 prints as "Track 01 … Track 20 (20)".
    const QString list = titles.size() <= 3
                             ? titles.join(", ")
                             : titles.front() + " … " + titles.back() + " (" + QString::number(titles.size()) + ")";
    QString out = RegKinds::id(b.kind) + " " + b.label + " [" + list + "]";
    // Marked from `ready()`, so a batch with a problem reads "(not ready)" before its texts.
    if (!b.ready()) out += " (not ready)";
    // Order is fixed: batch problems, then batch notes, then each work's notes, so expected
    // strings must list them the same way.
    if (texts) {
        for (const QString& p : b.problems) out += "\n! " + p;
        for (const QString& n : b.notes) out += "\n• " + n;
        for (const RegWork& w : b.works)
            for (const QString& n : w.notes) out += "\n- " + w.title + ": " + n;
    }
    return out.toStdString();
}

// One table row: `pick` fills a fresh catalogue and returns the songs picked; `batches` and
// `skipped` are the expected lines in plan order.
struct Scenario {
    const char* name;
    std::function<std::vector<Song>(TestCatalog&)> pick;
    RegMode mode = RegMode::automatic;
    RegSettings settings = {};
    std::vector<std::string> batches;
    std::vector<std::string> skipped;
    // When false, only the first line of each batch is compared.
    bool texts = false;  // compare problems and notes too
};

// Exact note texts the planner is expected to print; any change to its wording must be copied
// here.
const char* kBothNote =
    "• One application can cover the sound recording and the music when the same claimant owns both (choose “Sound "
    "Recording” as the type of work).";
const char* kGruwBothNote =
    "• Choose “Sound recording” as the type of work. The group can also cover the music in each recording because the "
    "claimant is the same — say so in the author's contribution (e.g. “sound recording, music, lyrics”).";
const char* kStandardNote =
    "• Co-written or the claimant is not the only author, so the Single Application can't be used.";
const char* kSplitNote =
    "• This album has more than 20 eligible tracks; GRAM allows 20 per application, so it is split.";

// Only the scope differs from the defaults, so claimant and other settings stay as in RegSettings.
const RegSettings kRecordings{.scope = RegScope::recordings};
const RegSettings kCompositions{.scope = RegScope::compositions};

// Each row runs against its own empty catalogue, so song indices like `c.song(0)` refer to the
// first song the row adds.
const std::vector<Scenario> kScenarios = {
    {.name = "nothing picked", .pick = [](TestCatalog&) { return std::vector<Song>{}; }},
    {.name = "nothing picked, standard mode",
     .pick = [](TestCatalog&) { return std::vector<Song>{}; },
     .mode = RegMode::standard},
    {.name = "album of two: both GRAM kinds under one label",
     .pick = [](TestCatalog& c) { return album(c, 2); },
     .batches = {"gramPA Night Drive [Track 01, Track 02]", "gramSR Night Drive [Track 01, Track 02]"},
     .texts = true},
    {.name = "album of 20: one application per kind, not split",
     .pick = [](TestCatalog& c) { return album(c, 20); },
     .batches = {"gramPA Night Drive [Track 01 … Track 20 (20)]", "gramSR Night Drive [Track 01 … Track 20 (20)]"},
     .texts = true},
    {.name = "album of 21: split in parts of 20 and 1",
     .pick = [](TestCatalog& c) { return album(c, 21); },
     .batches = {"gramPA Night Drive (part 1) [Track 01 … Track 20 (20)]\n" + std::string(kSplitNote),
                 "gramPA Night Drive (part 2) [Track 21] (not ready)\n! Needs at least 2 works.\n" +
                     std::string(kSplitNote),
                 "gramSR Night Drive (part 1) [Track 01 … Track 20 (20)]\n" + std::string(kSplitNote),
                 "gramSR Night Drive (part 2) [Track 21] (not ready)\n! Needs at least 2 works.\n" +
                     std::string(kSplitNote)},
     .texts = true},
    {.name = "ten unreleased by one writer: one group",
     .pick = [](TestCatalog& c) { return songs(c, "Demo", 10); },
     .batches = {"gruwSR Unpublished · Mia [Demo 01 … Demo 10 (10)]"}},
    {.name = "eleven unreleased: a group of ten and the last title alone",
     .pick = [](TestCatalog& c) { return songs(c, "Demo", 11); },
     .batches = {"gruwSR Unpublished · Mia (1 of 2) [Demo 01 … Demo 10 (10)]\n" + std::string(kGruwBothNote),
                 "standardApp Demo 11 [Demo 11]\n• Only one unpublished song by Mia — a group needs at least 2, so "
                 "this one goes on its own application (or wait and group it with your next songs)."},
     .texts = true},
    {.name = "a lone unreleased song by the claimant: Single Application",
     .pick = [](TestCatalog& c) { return songs(c, "Solo", 1, {"ARDENHOLT"}); },
     .batches = {"singleApp Solo 01 [Solo 01]"}},
    {.name = "writers grouped by trimmed, sorted names; two writers are co-written",
     .pick =
         [](TestCatalog& c) {
             // The A and B songs have the same writers written with stray spaces and in other
             // order; the expected single group requires names to be trimmed and sorted before
             // grouping.
             return join(join(songs(c, "A", 1, {"Mia", "Jo"}), songs(c, "B", 1, {" Jo\t", "Mia "})),
                         songs(c, "C", 2, {"Mia"}));
         },
     .batches = {"gruwSR Unpublished · Jo · Mia [A 01, B 01]\n• Co-written: every co-author must be named as an "
                 "author AND as a claimant on a GRUW application.\n" +
                     std::string(kGruwBothNote),
                 "gruwSR Unpublished · Mia [C 01, C 02]\n" + std::string(kGruwBothNote)},
     .texts = true},
    {.name = "compositions only: musical-work groups",
     .pick = [](TestCatalog& c) { return join(album(c, 2), songs(c, "Demo", 2)); },
     .settings = kCompositions,
     .batches = {"gramPA Night Drive [Track 01, Track 02]", "gruwPA Unpublished · Mia [Demo 01, Demo 02]"}},
    {.name = "recordings only: recording groups, and songs without writers are planned",
     .pick =
         [](TestCatalog& c) {
             // The Loose songs have no writers and are expected under the default claimant's name;
             // Bare 01 is released, dated and writerless, and is expected as a Single Application.
             return join(join(album(c, 2), songs(c, "Demo", 2)),
                         join(songs(c, "Bare", 1, {}, day(2024, 1, 1)), songs(c, "Loose", 2, {})));
         },
     .settings = kRecordings,
     .batches = {"gramSR Night Drive [Track 01, Track 02]", "gruwSR Unpublished · Ardenholt [Loose 01, Loose 02]",
                 "gruwSR Unpublished · Mia [Demo 01, Demo 02]", "singleApp Bare 01 [Bare 01]"}},
    {.name = "no writers with compositions in scope: skipped",
     .pick = [](TestCatalog& c) { return songs(c, "Bare", 1, {}); },
     .skipped = {"Bare 01: No writers credited — add the songwriters first"}},
    {.name = "registered songs",
     .pick =
         [](TestCatalog& c) {
             // The edits are made on the returned copies, not in the catalogue, so the expected
             // skips require the planner to read registration fields from the picked songs: SR and
             // PA together or a case number skip, SR alone does not.
             std::vector<Song> list = songs(c, "Reg", 4, {"Mia"}, day(2024, 1, 1));
             list[0].srNumber = "SR0001";
             list[0].paNumber = "PA0001";
             list[1].srNumber = "SR0002";
             list[2].crCaseNumber = "1-2345";
             return list;
         },
     .batches = {"standardApp Reg 02 [Reg 02]", "standardApp Reg 04 [Reg 04]"},
     .skipped = {"Reg 01: Already registered (SR/PA number on file)",
                 "Reg 03: Registration already filed (case 1-2345)"}},
    {.name = "registered songs planned again when asked",
     .pick =
         [](TestCatalog& c) {
             // With `includeRegistered` both songs plan again, and as the writer is the claimant
             // each gets a Single Application.
             std::vector<Song> list = songs(c, "Reg", 2, {"Ardenholt"}, day(2024, 1, 1));
             list[0].srNumber = "SR0001";
             list[0].paNumber = "PA0001";
             list[1].crCaseNumber = "1-2345";
             return list;
         },
     .settings = {.includeRegistered = true},
     .batches = {"singleApp Reg 01 [Reg 01]", "singleApp Reg 02 [Reg 02]"}},
    {.name = "album group where one recording is registered: no recording group, nothing skipped",
     .pick =
         [](TestCatalog& c) {
             std::vector<Song> list = album(c, 2);
             // Marked in the catalogue and in the picked copy, so the recording counts as
             // registered whichever one is read; expected is a musical-works group only, with
             // nothing skipped.
             c.song(0).srNumber = "SR0001";
             list[0].srNumber = "SR0001";
             return list;
         },
     .batches = {"gramPA Night Drive [Track 01, Track 02]"}},
    {.name = "a song released only as a single files alone",
     .pick =
         [](TestCatalog& c) {
             // A release of type "Single" forms no album group, so each song is expected on its
             // own Standard Application.
             std::vector<Song> list = songs(c, "Hit", 2, {"Mia"}, day(2024, 1, 1));
             c.addRelease("Hit", "Single", day(2024, 1, 1), ids(list));
             return list;
         },
     .batches = {"standardApp Hit 01 [Hit 01]", "standardApp Hit 02 [Hit 02]"}},
    {.name = "one chosen song of a long album files alone",
     .pick =
         [](TestCatalog& c) {
             // Only the fifth of twelve tracks is picked; one song cannot make a group, and the
             // writer is not the claimant.
             std::vector<Song> list = album(c, 12);
             return std::vector<Song>{list[4]};
         },
     .batches = {"standardApp Track 05 [Track 05]\n" + std::string(kStandardNote) + "\n" + kBothNote},
     .texts = true},
    {.name = "GRAM musical works need a common author, in any letter case",
     .pick =
         [](TestCatalog& c) {
             // The common writer is credited as "mia" on one song and "MIA" as Composer on the
             // other, so a match has to ignore letter case; the "Apart" EP has no shared writer.
             std::vector<Song> shared = songs(c, "Same", 2, {"mia"}, day(2024, 1, 1));
             c.addCredit(shared[1].id, "MIA", "Composer");
             c.addRelease("Shared", "EP", day(2024, 1, 1), ids(shared));
             const std::vector<Song> apart =
                 join(songs(c, "Jo", 1, {"Jo"}, day(2024, 2, 1)), songs(c, "Ann", 1, {"Ann"}, day(2024, 2, 1)));
             c.addRelease("Apart", "EP", day(2024, 2, 1), ids(apart));
             return join(shared, apart);
         },
     .settings = kCompositions,
     .batches = {"gramPA Apart [Jo 01, Ann 01] (not ready)\n! GRAM needs at least one author common to every song. "
                 "No writer is on all of these songs.",
                 "gramPA Shared [Same 01, Same 02]"},
     .texts = true},
    {.name = "a single released earlier than its album, by more than a day",
     .pick =
         [](TestCatalog& c) {
             std::vector<Song> list = album(c, 3, "Later", day(2024, 5, 2));
             // At midnight on May 1 and 1 second before it the album date is May 2 at midnight;
             // only the second is more than a day earlier, and as 23:59:59 local it prints as
             // 2024-04-30.
             c.song(0).dateReleased = day(2024, 5, 1);                    // exactly a day before
             c.song(1).dateReleased = day(2024, 5, 1).addingSeconds(-1);  // a day and a second before
             // The picked copies get the same dates as the catalogue records, so both agree.
             list[0].dateReleased = c.songs()[0].dateReleased;
             list[1].dateReleased = c.songs()[1].dateReleased;
             return list;
         },
     .settings = kCompositions,
     .batches = {"gramPA Later [Track 01, Track 02, Track 03]\n- Track 02: Released earlier as a single on "
                 "2024-04-30. Claim it in the Note to Copyright Office with that date (MM/DD/YYYY)."},
     .texts = true},
    {.name = "an album without a release date",
     .pick = [](TestCatalog& c) { return album(c, 2, "Someday", std::nullopt); },
     .settings = kRecordings,
     .batches = {"gramSR Someday [Track 01, Track 02] (not ready)\n! The release “Someday” has no release date (the "
                 "first publication date is required)."},
     .texts = true},
    {.name = "status Released with no date anywhere",
     .pick = [](TestCatalog& c) { return songs(c, "Out", 1, {"Ardenholt"}, std::nullopt, "Released"); },
     .batches = {"singleApp Out 01 [Out 01] (not ready)\n! Status is Released but there is no release date (first "
                 "publication date is required).\n" +
                 std::string(kBothNote)},
     .texts = true},
    {.name = "a song on two albums joins the earliest dated one",
     .pick =
         [](TestCatalog& c) {
             // The first album is undated and added first; of the two dated ones, March 1 is
             // earlier than June 1, so "Early" is expected.
             std::vector<Song> list = album(c, 2, "Undated", std::nullopt);
             c.addRelease("Late", "Album", day(2024, 6, 1), ids(list));
             c.addRelease("Early", "Album", day(2024, 3, 1), ids(list));
             return list;
         },
     .settings = kCompositions,
     .batches = {"gramPA Early [Track 01, Track 02]"}},
    {.name = "mode GRAM leaves single and group songs out with their reasons",
     .pick =
         [](TestCatalog& c) { return join(songs(c, "Solo", 1, {"Ardenholt"}, day(2024, 1, 1)), songs(c, "Demo", 2)); },
     .mode = RegMode::gram,
     .skipped = {"Demo 01: Unreleased and grouped with others by the same writers — fits GRUW, not GRAM (SR + PA).",
                 "Demo 02: Unreleased and grouped with others by the same writers — fits GRUW, not GRAM (SR + PA).",
                 "Solo 01: Fits the Single Application, not GRAM (SR + PA)."}},
    {.name = "mode Single reports each album song once",
     .pick = [](TestCatalog& c) { return album(c, 2); },
     .mode = RegMode::single,
     .skipped = {"Track 01: Released on an album — fits GRAM, not Single.",
                 "Track 02: Released on an album — fits GRAM, not Single."}},
    {.name = "mode GRUW keeps groups and explains a lone song",
     .pick = [](TestCatalog& c) { return join(songs(c, "Demo", 2), songs(c, "Lone", 1, {"Ardenholt"})); },
     .mode = RegMode::gruw,
     .batches = {"gruwSR Unpublished · Mia [Demo 01, Demo 02]"},
     .skipped = {"Lone 01: Only one unreleased song by these writers — a group needs at least 2."}},
    {.name = "mode Standard: every plannable song alone, in the order picked",
     .pick =
         [](TestCatalog& c) {
             // Reg 01 is marked registered on its copy and is expected as the one skip; the album
             // tracks come after it in the picked order.
             std::vector<Song> list = join(songs(c, "Zed", 1), songs(c, "Reg", 1));
             list[1].srNumber = "SR1";
             list[1].paNumber = "PA1";
             return join(list, album(c, 2));
         },
     .mode = RegMode::standard,
     .settings = kRecordings,
     .batches = {"standardApp Zed 01 [Zed 01]", "standardApp Track 01 [Track 01]", "standardApp Track 02 [Track 02]"},
     .skipped = {"Reg 01: Already registered (SR/PA number on file)"},
     .texts = true},
};

class PlannerScenarioTest : public ::testing::TestWithParam<Scenario> {
protected:
    // Pins the zone so `day()` and the dates printed in notes come out the same on any machine;
    // `tzset` makes the C library read the new TZ.
    void SetUp() override {
        qputenv("TZ", "America/New_York");
        tzset();
    }
};

// Plans and skips are turned into strings, so a failure shows the whole expected and actual lists.
TEST_P(PlannerScenarioTest, Plan) {
    const Scenario& s = GetParam();
    TestCatalog catalog;
    const std::vector<Song> picked = s.pick(catalog);
    const RegPlan plan = RP::plan(picked, s.mode, catalog, s.settings);
    std::vector<std::string> batches;
    for (const RegBatch& b : plan.batches) batches.push_back(describe(b, s.texts));
    std::vector<std::string> skipped;
    for (const RegSkip& k : plan.skipped) skipped.push_back((k.song.displayTitle() + ": " + k.reason).toStdString());
    EXPECT_EQ(batches, s.batches);
    EXPECT_EQ(skipped, s.skipped);
    // In automatic mode the overload without a mode must give the same plan.
    if (s.mode == RegMode::automatic) {
        EXPECT_EQ(plan, RP::plan(picked, catalog, s.settings));
    }
}

// Even with a song in the catalogue, every mode must return an empty plan for an empty pick.
TEST(PlannerTest, NothingPickedPlansNothingInAnyMode) {
    TestCatalog catalog;
    catalog.addSong("Not picked", {.writers = {"Mia"}});
    for (RegMode mode : RegModes::allCases()) EXPECT_EQ(RP::plan(std::vector<Song>{}, mode, catalog, {}), RegPlan{});
}

// A song marked released whose own date is missing is dated through its releases.
TEST(PlannerTest, PublicationDateThroughTheRelease) {
    // A plain TEST gets no SetUp, so the zone is pinned here as well.
    qputenv("TZ", "America/New_York");
    tzset();
    TestCatalog catalog;
    // The song is "Released" with no date of its own; of its releases one is undated, and March 1
    // is earlier than September 1, so March 1 is the expected publication date.
    const std::vector<Song> hit = songs(catalog, "Hit", 1, {"Ardenholt"}, std::nullopt, "Released");
    catalog.addRelease("Hit (Radio)", "Single", std::nullopt, ids(hit));
    catalog.addRelease("Hit", "Single", day(2024, 3, 1), ids(hit));
    catalog.addRelease("Hit (Remix)", "Single", day(2024, 9, 1), ids(hit));
    for (RegMode mode : {RegMode::automatic, RegMode::standard}) {
        const RegPlan plan = RP::plan(hit, mode, catalog, {});
        ASSERT_EQ(plan.batches.size(), 1u);
        EXPECT_TRUE(plan.batches[0].problems.isEmpty()) << plan.batches[0].problems.join("|").toStdString();
        EXPECT_EQ(plan.batches[0].works[0].publicationDate, day(2024, 3, 1));
    }
    // Only undated releases: the problem stays.
    TestCatalog undated;
    // A second catalogue whose only release is undated; the exact problem text is checked.
    const std::vector<Song> lost = songs(undated, "Lost", 1, {"Ardenholt"}, std::nullopt, "Released");
    undated.addRelease("Lost", "Single", std::nullopt, ids(lost));
    EXPECT_EQ(RP::plan(lost, RegMode::standard, undated, {}).batches[0].problems,
              QStringList({"Released but there is no release date (the first publication date is required)."}));
}

// A plan that takes over what the last one left equals a plan made afresh, whatever the
// picks do in between; the memo stands in only for the same catalogue and settings.
TEST(PlannerMemo, TakenOverPlansEqualFreshOnes) {
    TestCatalog catalog;
    std::vector<Song> all =
        join(join(album(catalog, 3), songs(catalog, "Single", 6, {"Ardenholt"}, day(2024, 1, 2))),
             join(songs(catalog, "Demo", 5), songs(catalog, "Duet", 3, {"Mia", "Jo"}, day(2024, 2, 3))));
    all.push_back(catalog.addSong("No writers", {.status = "Released"}));
    // A fixed seed keeps the 40 steps the same on every run.
    std::mt19937 random(46);
    QSet<QString> picked;
    std::shared_ptr<const RP::PlanMemo> memo;
    int takenOver = 0;
    for (int step = 0; step < 40; ++step) {
        const QString id = all[random() % all.size()].id;
        // Toggles the id: `remove` returns false when it was not picked, and then it is added.
        if (!picked.remove(id)) picked.insert(id);
        // Each call's new memo becomes the next call's old one, so memos also pass between
        // automatic and GRAM modes; equality with a fresh plan must hold anyway.
        for (const RegMode mode : {RegMode::automatic, RegMode::gram}) {
            auto next = std::make_shared<RP::PlanMemo>();
            const RegPlan taken = RP::plan(picked, mode, catalog, {}, memo.get(), *next);
            EXPECT_EQ(taken, RP::plan(picked, mode, catalog, {})) << "step " << step;
            // Adds up the single-song applications the previous memo held, showing that memos were
            // offered something to take over.
            if (memo) takenOver += int(memo->alone.size());
            memo = next;
        }
    }
    EXPECT_GT(takenOver, 0) << "the memos held applications";

    // A memo holding a marked application: taken over for the same catalogue and settings only.
    const QSet<QString> one = {all[3].id};  // "Single 01", planned alone
    // `album(catalog, 3)` fills indices 0 to 2, which makes index 3 the first "Single" song.
    RP::PlanMemo planted;
    const RegPlan fresh = RP::plan(one, RegMode::automatic, catalog, {}, nullptr, planted);
    ASSERT_EQ(planted.alone.size(), 1);
    // The stored application is relabelled so that a plan which takes it over shows "Marked"
    // rather than the song title.
    planted.alone.begin()->label = "Marked";
    RP::PlanMemo ignored;
    EXPECT_EQ(RP::plan(one, RegMode::automatic, catalog, {}, &planted, ignored).batches[0].label, "Marked");
    EXPECT_EQ(fresh.batches[0].label, "Single 01");
    // Only the claimant differs, and that alone is expected to make the memo unusable.
    EXPECT_EQ(RP::plan(one, RegMode::automatic, catalog, {.claimant = "Mia"}, &planted, ignored).batches[0].label,
              "Single 01")
        << "other settings";
    RP::PlanMemo old = planted;
    // One second older than `FileStatus::ttl` makes the memo's file checks too old to reuse.
    old.madeAt -= std::chrono::seconds(int(FileStatus::ttl) + 1);
    EXPECT_EQ(RP::plan(one, RegMode::automatic, catalog, {}, &old, ignored).batches[0].label, "Single 01")
        << "files looked at too long ago";
    // Adding a song calls `changed()`, which raises the catalogue revision while the pick stays
    // the same.
    catalog.addSong("Another");
    EXPECT_EQ(RP::plan(one, RegMode::automatic, catalog, {}, &planted, ignored).batches[0].label, "Single 01")
        << "another catalogue";
}

// Test names keep only the letters and digits of `name`, cut to 60, because parameter names may
// not hold spaces or punctuation; "nothing picked, standard mode" becomes
// "nothingpickedstandardmode".
INSTANTIATE_TEST_SUITE_P(Scenarios, PlannerScenarioTest, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name.substr(0, 60);
                         });

}  // namespace
