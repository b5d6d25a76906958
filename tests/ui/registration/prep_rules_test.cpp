// The Copyright Prep screen's rules without widgets: which songs are picked, the texts
// made from a plan, the fee estimate against a clock, the filing steps, the export's
// notice and the links that may be opened.
#include <gtest/gtest.h>

#include <QLocale>
#include <functional>

#include "registration/print_text.h"
#include "registration/reg_kind.h"
#include "ui/registration/prep_links.h"
#include "ui/registration/prep_picks.h"
#include "ui/registration/prep_texts.h"

namespace {

using PrepPicks::QuickPick;

// Builds a Song whose id and title are both the given id; an empty callback is skipped, so
// song("a") is an unregistered song titled "a". Otherwise the callback runs last and may override
// any field, the title included.
Song song(const QString& id, const std::function<void(Song&)>& change = {}) {
    Song s;
    s.id = id;
    s.title = id;
    if (change) change(s);
    return s;
}

// Builds a RegBatch labelled "Night Drive" that holds `works` works, with songs named s0, s1, and
// so on. With works = 0 the batch is empty. Each string in `problems` is one problem, and
// readiness counts them as "N to fix".
RegBatch batch(RegKind kind, int works = 1, const QStringList& problems = {}) {
    RegBatch b;
    b.kind = kind;
    b.label = QStringLiteral("Night Drive");
    for (int i = 0; i < works; ++i) {
        RegWork w;
        w.song = song(QStringLiteral("s%1").arg(i));
        // The work's title copies its song's title, so headings and summary lines show the song id
        // given above.
        w.title = w.song.title;
        b.works.push_back(w);
    }
    b.problems = problems;
    return b;
}

// Collects the C strings into a QSet, so the comparisons below ignore order and duplicates.
QSet<QString> ids(std::initializer_list<const char*> list) {
    QSet<QString> out;
    for (const char* id : list) out.insert(QString::fromLatin1(id));
    return out;
}

// The first instant of the new fees: 2026-11-11 00:00 in New York.
const Date kNewFees = Date::fromSeconds(1'794'373'200);
// One second before kNewFees: the last instant at which feeEstimate and summaryLine still use the
// old fees.
const Date kJustBefore = kNewFees.addingSeconds(-1);

// ---- Picking -----------------------------------------------------------------------------

TEST(PrepPicksTest, PreselectionTakesTheUnregisteredSelectionOfTwoOrMoreElseEveryUnregisteredSong) {
    // Songs a to c hold no number. d, e and f each hold one (SR, case number, PA), so preselection
    // treats them as registered or filed.
    const std::vector<Song> songs = {
        song("a"),
        song("b"),
        song("c"),
        song("d", [](Song& s) { s.srNumber = "SR 1"; }),
        song("e", [](Song& s) { s.crCaseNumber = "1-234"; }),
        song("f", [](Song& s) { s.paNumber = " "; }),  // a blank counts as a number
    };
    // The fallback result: every unregistered song in the catalogue, whatever is selected.
    const auto unregistered = ids({"a", "b", "c"});
    struct Case {
        const char* name;
        QSet<QString> selected;
        QSet<QString> picked;
    };
    // The cases trace the rule. When the selection holds two or more unregistered songs, only
    // those are picked. Otherwise, as with none, one, or two registered songs selected, every
    // unregistered song is picked.
    const Case cases[] = {
        {"nothing selected", {}, unregistered},
        {"one unregistered song selected", ids({"a"}), unregistered},
        {"five selected, two registered", ids({"a", "b", "c", "d", "e"}), ids({"a", "b", "c"})},
        {"three selected, one registered", ids({"a", "b", "d"}), ids({"a", "b"})},
        {"two selected, both registered", ids({"d", "e"}), unregistered},
    };
    for (const Case& c : cases) EXPECT_EQ(PrepPicks::preselection(songs, c.selected), c.picked) << c.name;
    // An empty catalogue with an empty selection yields an empty set rather than failing.
    EXPECT_TRUE(PrepPicks::preselection({}, {}).isEmpty());
    // When every song holds a number, the fallback itself is empty.
    EXPECT_TRUE(PrepPicks::preselection({songs[3], songs[4]}, {}).isEmpty()) << "everything registered or filed";
}

TEST(PrepPicksTest, QuickPicksReplaceThePickedSetFromTheWholeCatalogue) {
    // "status" counts as released by its status alone, and "dated" by its release date, although
    // its status says Mastered. "unreleased" has neither.
    const std::vector<Song> songs = {
        song("unreleased"),
        song("status", [](Song& s) { s.status = "Released"; }),
        song("dated",
             [](Song& s) {
                 s.status = "Mastered";
                 s.dateReleased = Date::fromSeconds(1.7e9);
             }),
        song("filed", [](Song& s) { s.crCaseNumber = "1-234"; }),
        song("registered released",
             [](Song& s) {
                 s.status = "Released";
                 s.srNumber = "SR 9";
             }),
    };
    const QSet<QString> selection = ids({"registered released", "unreleased"});
    // allNotRegistered ignores the selection and leaves out both the filed song and the registered
    // released one.
    EXPECT_EQ(PrepPicks::quickPick(QuickPick::allNotRegistered, songs, selection),
              ids({"unreleased", "status", "dated"}));
    EXPECT_EQ(PrepPicks::quickPick(QuickPick::unreleasedOnly, songs, selection), ids({"unreleased"}));
    EXPECT_EQ(PrepPicks::quickPick(QuickPick::releasedOnly, songs, selection), ids({"status", "dated"}));
    // librarySelection returns the selection unchanged, so a registered song in it is picked as
    // well.
    EXPECT_EQ(PrepPicks::quickPick(QuickPick::librarySelection, songs, selection), selection) << "registered songs too";
    // QuickPick::none empties the picked set whatever was selected.
    EXPECT_TRUE(PrepPicks::quickPick(QuickPick::none, songs, selection).isEmpty());
}

TEST(PrepPicksTest, MarksAndFilter) {
    // A case number alone gives "filed". When a PA number is also present, "registered" wins over
    // "filed".
    EXPECT_EQ(PrepPicks::registrationMark(song("x", [](Song& s) { s.crCaseNumber = "1"; })), "filed");
    EXPECT_EQ(PrepPicks::registrationMark(song("x",
                                               [](Song& s) {
                                                   s.paNumber = "PA 1";
                                                   s.crCaseNumber = "1";
                                               })),
              "registered");
    // A song with no number gets an empty mark, not a placeholder.
    EXPECT_EQ(PrepPicks::registrationMark(song("x")), "");

    const Song byArtist = song("Night Drive", [](Song& s) { s.artist = "Lumen Kae"; });
    // A song with no title still matches the filter "UNTITLED", in upper case.
    const Song untitled = song("u", [](Song& s) { s.title.clear(); });
    // effectiveFilter trims leading and trailing tabs and spaces. Here " \tlumen  " becomes
    // "lumen", which matches the artist "Lumen Kae" regardless of case.
    const QString spaced = PrepPicks::effectiveFilter(QStringLiteral(" \tlumen  "));
    EXPECT_EQ(spaced, "lumen");
    EXPECT_TRUE(PrepPicks::matches(byArtist, spaced)) << "the artist when the title does not match";
    EXPECT_FALSE(PrepPicks::matches(byArtist, QStringLiteral("drove")));
    EXPECT_TRUE(PrepPicks::matches(untitled, QStringLiteral("UNTITLED")));
    // A filter of blanks trims to an empty string, which matches every song.
    EXPECT_TRUE(PrepPicks::matches(untitled, PrepPicks::effectiveFilter(QStringLiteral("   "))));
    // Letters written composed or decomposed, in the song or in the filter, find each other.
    const Song decomposed = song("Mo\u0308we", [](Song& s) { s.artist = "U\u0308nal"; });
    const Song composed = song("M\u00F6we", [](Song& s) { s.artist = "\u00DCnal"; });
    // Each typed form, composed or decomposed, lower or upper case, matches both songs and never
    // the song "Night Drive".
    for (const char16_t* typed : {u"m\u00F6we", u"MO\u0308WE", u"\u00FCnal", u"u\u0308nal"}) {
        const QString filter = PrepPicks::effectiveFilter(QString::fromUtf16(typed));
        EXPECT_TRUE(PrepPicks::matches(decomposed, filter)) << filter.toStdString();
        EXPECT_TRUE(PrepPicks::matches(composed, filter)) << filter.toStdString();
        EXPECT_FALSE(PrepPicks::matches(byArtist, filter)) << filter.toStdString();
    }
    // The noun follows the total: "songs" for 0 and "song" for 1.
    EXPECT_EQ(PrepPicks::pickedSubtitle(0, 0), "0 of 0 songs picked.");
    EXPECT_EQ(PrepPicks::pickedSubtitle(1, 1), "1 of 1 song picked.");
}

// ---- Texts of the plan -------------------------------------------------------------------

TEST(PrepTextsTest, CheckStepSubtitleAndMessage) {
    // A plan with no batches gets its own text instead of "0 of 0".
    EXPECT_EQ(PrepTexts::checkSubtitle({}), "Nothing to check yet.");
    // A single application with one work and no problems is ready. With a total of 1 the noun is
    // singular and the verb is "need".
    EXPECT_EQ(PrepTexts::checkSubtitle({batch(RegKind::singleApp)}), "0 of 1 application need fixes before filing.");
    // The verb follows the count needing fixes: one needs, so it reads "needs". The GRUW batch of
    // one work is the one not ready.
    EXPECT_EQ(PrepTexts::checkSubtitle({batch(RegKind::singleApp), batch(RegKind::gruwSR, 1)}),
              "1 of 2 applications needs fixes before filing.")
        << "a GRUW group of one is not ready";

    // With the first flag set, the message asks for a pick whatever the mode. With only the second
    // set, it names the mode's application, or "any application" in automatic mode. With neither
    // set there is no message.
    EXPECT_EQ(PrepTexts::checkMessage(true, true, RegMode::gram), "Pick at least one song in step 2.");
    EXPECT_EQ(PrepTexts::checkMessage(false, true, RegMode::automatic),
              "None of the picked songs fit any application yet. See “Not included” below.");
    EXPECT_EQ(PrepTexts::checkMessage(false, true, RegMode::gram),
              "None of the picked songs fit the GRAM (SR + PA) application yet. See “Not included” below.");
    EXPECT_EQ(PrepTexts::checkMessage(false, false, RegMode::single), std::nullopt);
}

TEST(PrepTextsTest, CardNeverSaysNoneToFixWhenNotReady) {
    struct Case {
        RegBatch batch;
        QString pill;
        bool ready;
        QString reason;
    };
    // The last two cases have no problems, yet their work counts fall outside their kind's range:
    // below the GRUW minimum of 2, and above the single application's maximum of 1. They read "Not
    // ready" with a reason instead of a problem count.
    const Case cases[] = {
        {batch(RegKind::singleApp), "Ready", true, {}},
        {batch(RegKind::singleApp, 1, {"a", "b"}), "2 to fix", false, {}},
        // The planner names no problem, yet the count is outside the kind's range.
        {batch(RegKind::gruwSR, 1), "Not ready", false, "Needs at least 2 works."},
        {batch(RegKind::singleApp, 2), "Not ready", false, "Holds 2 works; at most 1 fit one application."},
    };
    for (const Case& c : cases) {
        const PrepTexts::Readiness r = PrepTexts::readiness(c.batch);
        EXPECT_EQ(r.pill, c.pill);
        EXPECT_EQ(r.ready, c.ready) << c.pill.toStdString();
        EXPECT_EQ(r.reason, c.reason);
        // No batch, ready or not, is shown as "0 to fix".
        EXPECT_NE(r.pill, "0 to fix");
    }
}

TEST(PrepTextsTest, NumbersAndWorkLines) {
    // twoDigits takes a zero-based index and shows it one-based, padded to two digits: 0 becomes
    // "01", 9 becomes "10".
    EXPECT_EQ(PrepTexts::twoDigits(0), "01");
    EXPECT_EQ(PrepTexts::twoDigits(9), "10");
    EXPECT_EQ(PrepTexts::twoDigits(10), "11");

    RegWork w;
    w.title = "Lantern Walk";
    EXPECT_EQ(PrepTexts::workHeading(w), "Lantern Walk");
    // A bare work shows no deposit name. Its authors line keeps the separators around empty
    // authors and contribution, with "?" for the year and "unpublished" for a missing date.
    EXPECT_EQ(PrepTexts::depositLine(w), "Deposit file: no master linked");
    EXPECT_EQ(PrepTexts::authorsLine(w), "Authors:  ·  · completed ? · unpublished");
    // The track number is shown as given and padded, with no +1: track 3 heads as "03 ·", unlike
    // twoDigits.
    w.track = 3;
    w.depositName = "03lanternwalk.wav";
    w.authors = {"Corin Fallow", "Ardenholt"};
    w.contribution = "music, lyrics";
    w.yearCompleted = "2025";
    w.publicationDate = Date::fromSeconds(1'741'000'000);  // 2025-03-03 in every zone near UTC
    EXPECT_EQ(PrepTexts::workHeading(w), "03 · Lantern Walk");
    EXPECT_EQ(PrepTexts::depositLine(w), "Deposit file: 03lanternwalk.wav");
    EXPECT_EQ(PrepTexts::authorsLine(w),
              "Authors: Corin Fallow, Ardenholt · music, lyrics · completed 2025 · published 2025-03-03");
}

// ---- Fees against the clock --------------------------------------------------------------

TEST(PrepTextsTest, FeesSwitchAtTheNewFeeInstant) {
    // A plan of two applications and three works: one single application and one GRAM SR group of
    // two.
    const std::vector<RegBatch> plan = {batch(RegKind::singleApp), batch(RegKind::gramSR, 2)};
    const PrepTexts::FeeEstimate before = PrepTexts::feeEstimate(plan, kJustBefore);
    EXPECT_FALSE(before.newFeesInEffect);
    // Before the switch, today's total is the old fee, 110, against 185 under the new fees. The
    // saving note quotes the difference, 185 − 110 = $75.
    EXPECT_EQ(before.today(), 110);
    EXPECT_EQ(before.totalNew, 185);
    EXPECT_EQ(before.applications, 2);
    EXPECT_EQ(before.works, 3);
    EXPECT_EQ(before.savingNote(),
              "Filing (and paying) before November 11, 2026 saves $75 on this plan. The fee is the one in effect on "
              "the day the Office receives your payment.");
    // The GRAM batch of two works costs $65 before the switch and $130 at it. Its maximum group
    // size shows as "max 20".
    EXPECT_EQ(PrepTexts::summaryLine(plan[1], kJustBefore), "Night Drive · 2 of max 20 · $65");

    const PrepTexts::FeeEstimate at = PrepTexts::feeEstimate(plan, kNewFees);
    EXPECT_TRUE(at.newFeesInEffect);
    // Once the new fees are in effect, today's total equals totalNew and there is no saving note.
    EXPECT_EQ(at.today(), 185);
    EXPECT_EQ(at.savingNote(), std::nullopt);
    EXPECT_EQ(PrepTexts::summaryLine(plan[1], kNewFees), "Night Drive · 2 of max 20 · $130");

    EXPECT_EQ(PrepTexts::feeSubtitle(kJustBefore),
              "Fees change on November 11, 2026 (expected, after the 120-day review).");
    EXPECT_EQ(PrepTexts::feeSubtitle(kNewFees), "New fees in effect since November 11, 2026.");
    EXPECT_TRUE(PrepTexts::feeFootnote(kJustBefore).endsWith("expected Nov 11, 2026, after the 120-day review."));
    EXPECT_TRUE(PrepTexts::feeFootnote(kNewFees).endsWith("in effect since Nov 11, 2026."));
    // An empty plan has no saving note, even before the switch.
    EXPECT_EQ(PrepTexts::feeEstimate({}, kJustBefore).savingNote(), std::nullopt);
}

// ---- Filing steps ------------------------------------------------------------------------

TEST(PrepTextsTest, FilingStepsFollowTheKindsOfThePlan) {
    // With no batches there are 10 steps, and the second one lists the generic application names.
    const QStringList none = PrepTexts::filingSteps({});
    ASSERT_EQ(none.size(), 10);
    EXPECT_EQ(none[0], "Sign in (or create a free account) at eco.copyright.gov.");
    EXPECT_EQ(none[1], "Start the application named on each batch: Single, Standard or “Register a Group of Works”.");

    // Kinds are named in a fixed order, single before standard, not in the order the plan gives
    // them.
    const QStringList oneEach = PrepTexts::filingSteps({batch(RegKind::standardApp), batch(RegKind::singleApp)});
    ASSERT_EQ(oneEach.size(), 10);
    EXPECT_EQ(oneEach[1], "Start the application named on each batch: " + RegKinds::ecoName(RegKind::singleApp) + "; " +
                              RegKinds::ecoName(RegKind::standardApp));

    // A GRAM batch adds one step at index 5, for 11 in all. The repeated gramSR appears once, with
    // the PA kind first.
    const QStringList gram =
        PrepTexts::filingSteps({batch(RegKind::gramSR, 2), batch(RegKind::gramPA, 2), batch(RegKind::gramSR, 2)});
    ASSERT_EQ(gram.size(), 11);
    EXPECT_TRUE(gram[5].startsWith("GRAM: a track released earlier"));
    EXPECT_TRUE(gram[6].startsWith("Authors and claimant"));
    EXPECT_EQ(gram[1], "Start the application named on each batch: " + RegKinds::ecoName(RegKind::gramPA) + "; " +
                           RegKinds::ecoName(RegKind::gramSR))
        << "each kind once, musical works first";

    const QStringList gruw = PrepTexts::filingSteps({batch(RegKind::gruwSR, 2), batch(RegKind::gruwPA, 2)});
    EXPECT_EQ(gruw[1], "Start the application named on each batch: " + RegKinds::ecoName(RegKind::gruwPA) + "; " +
                           RegKinds::ecoName(RegKind::gruwSR))
        << "two kinds with one menu path are named twice";
}

// ---- The export's notice -----------------------------------------------------------------

TEST(PrepTextsTest, ExportNoticeSaysWhatIsOnDisk) {
    // Only the folder and three deposits are set: no failures and no cancellation, so the notice
    // says the folder is ready.
    PrepTexts::ExportOutcome outcome;
    outcome.summary.folder = "/x/Copyright Prep 2026-10-23 14.05";
    outcome.summary.deposits = 3;
    EXPECT_EQ(PrepTexts::exportNotice(outcome), "Copyright Prep folder ready: 3 deposit files.");
    EXPECT_FALSE(outcome.isError());
    // The converted count is appended only once it is above zero.
    outcome.summary.converted = 1;
    EXPECT_EQ(PrepTexts::exportNotice(outcome), "Copyright Prep folder ready: 3 deposit files, 1 converted.");
    // A copy that failed makes the folder incomplete: an error, with the first cause.
    outcome.summary.failed = {"Afterglow: “afterglow.wav” couldn't be saved. The disk is full.", "b: y"};
    EXPECT_TRUE(outcome.isError());
    EXPECT_EQ(PrepTexts::exportNotice(outcome),
              "Copyright Prep folder incomplete: 3 deposit files, 1 converted, 2 failed. First failure: Afterglow: "
              "“afterglow.wav” couldn't be saved. The disk is full. Its checklist names what is missing.");
    // Each unwritten document is named by the text before its ": ". markedIncomplete switches the
    // closing sentence to say the checklist still marks the folder incomplete.
    outcome.summary.notWritten = {"Title List.csv: The disk is full.",
                                  "00 START HERE - Checklist.txt: The disk is full."};
    outcome.summary.markedIncomplete = true;
    EXPECT_EQ(PrepTexts::exportNotice(outcome),
              "Copyright Prep folder incomplete: 3 deposit files, 1 converted, 2 failed. First failure: Afterglow: "
              "“afterglow.wav” couldn't be saved. The disk is full. Could not write Title List.csv, 00 START HERE - "
              "Checklist.txt. Its checklist still says the folder is not complete.");
    // A document alone.
    outcome.summary.failed.clear();
    // With no failed copies, a single unwritten document still makes the folder incomplete and
    // also serves as the first failure.
    outcome.summary.notWritten = {"01 Single - X/Worksheet.csv: The disk is full."};
    outcome.summary.markedIncomplete = false;
    EXPECT_EQ(PrepTexts::exportNotice(outcome),
              "Copyright Prep folder incomplete: 3 deposit files, 1 converted. First failure: 01 Single - "
              "X/Worksheet.csv: The disk is full. Could not write 01 Single - X/Worksheet.csv. Its checklist names "
              "what is missing.");
    // A stop the user asked for is no error.
    outcome.summary.cancelled = true;
    // A cancelled export is not an error. Its notice names the folder by its last path segment.
    EXPECT_FALSE(outcome.isError());
    EXPECT_EQ(PrepTexts::exportNotice(outcome),
              "Export stopped. The deposit copies made so far are in “Copyright Prep 2026-10-23 14.05”; its checklist "
              "says it is not complete.");
    // A cancelled export with no folder reports that nothing was exported.
    outcome.summary.folder.clear();
    EXPECT_EQ(PrepTexts::exportNotice(outcome), "Export stopped. Nothing was exported.");
    // folderError replaces every other text and makes the outcome an error, even though it was
    // cancelled.
    outcome.folderError = "The folder could not be created.";
    EXPECT_TRUE(outcome.isError());
    EXPECT_EQ(PrepTexts::exportNotice(outcome), "The folder could not be created.");
}

// ---- Counts ------------------------------------------------------------------------------

// The planning note stands where the pick count stands and counts in the same digits, in a
// locale that groups thousands too.
TEST(PrepTextsTest, ThePlanningNoteCountsAsThePickCountBesideIt) {
    // Keeps the default locale so it can be restored, so later tests in the process do not count
    // with US grouping.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(PrepPicks::pickedSubtitle(100000, 100000), "100,000 of 100,000 songs picked.");
    EXPECT_EQ(PrepTexts::planningNote(100000), "Planning 100,000 songs…");
    EXPECT_EQ(PrepTexts::planningNote(1), "Planning 1 song…");
    QLocale::setDefault(before);
}

// ---- Links -------------------------------------------------------------------------------

TEST(PrepLinksTest, OnlyTheAgencysHttpsPagesOpen) {
    // All six sources must pass allowed, so a change to any address has to stay within its rules.
    ASSERT_EQ(PrepLinks::sources().size(), 6u);
    for (const PrepLinks::Source& source : PrepLinks::sources())
        EXPECT_TRUE(PrepLinks::allowed(source.address).has_value()) << source.address.toStdString();
    // allowed returns the parsed URL. The eco() address passes and prints with no trailing slash.
    EXPECT_EQ(PrepLinks::allowed(PrepLinks::eco())->toString(), "https://eco.copyright.gov");
    // Refused forms: plain http, a lookalike host suffix, embedded credentials, a non-default
    // port, script and file schemes, the host appearing only in the query, a space in the path,
    // and the empty string.
    for (const char* refused : {
             "http://www.copyright.gov/about/fees.html",
             "https://www.copyright.gov.example.com/",
             "https://user:pw@www.copyright.gov/",
             "https://www.copyright.gov:8443/",
             "javascript:alert(1)",
             "file:///etc/passwd",
             "https://evil.example/?https://www.copyright.gov",
             "https://www.copyright.gov/a b",
             "",
         })
        EXPECT_FALSE(PrepLinks::allowed(QString::fromUtf8(refused)).has_value()) << refused;
}

}  // namespace
