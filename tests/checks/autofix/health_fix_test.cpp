// The automatic health fixes: what each fills, the question asked, applying onto the songs as
// stored, the run token, and undo through the batch history.
#include "checks/autofix/health_fix.h"

#include <gtest/gtest.h>

#include <QDate>

#include "app/core/toast_board.h"
#include "batch/batch_fixture.h"
#include "batch/batch_undo.h"
#include "checks/isrc/isrc_prefix.h"
#include "model/fmt.h"
#include "store/sqlite_db.h"

namespace batchtest {
namespace {

using HealthGuide::FixAlert;
using HealthGuide::FixPlan;

// The start of the given calendar day in local time, as a Date.
Date day(int year, int month, int dayOfMonth) {
    return Date::fromQDateTime(QDate(year, month, dayOfMonth).startOfDay());
}

// Records the last question (`asked`) and alert (`alerted`) a run raised, and reads toasts from a
// board that follows the store.
class HealthFixTest : public BatchTest {
protected:
    // Runs a fix on the songs as stored, answering the question with `answer`.
    void runFix(HealthAutoFix fix, const std::vector<Song>& songs, bool answer = true) {
        // Cleared first, so a test can tell that this run raised nothing.
        asked.reset();
        alerted.reset();
        // The question callback answers with `answer`, which decides whether the fix is applied;
        // the alert callback only records.
        HealthGuide::run(
            fix, songs, *store, toasts, *log,
            [&](const FixAlert& question) {
                asked = question;
                return answer;
            },
            [&](const FixAlert& alert) { alerted = alert; });
    }
    void SetUp() override {
        BatchTest::SetUp();
        // Follows the store so that toasts raised by the runs can be read through toastText.
        toasts.follow(*store);
    }
    // Empty when no toast is shown.
    QString toastText() const { return toasts.toast() ? toasts.toast()->message : QString(); }
    // Re-reads each song from the store, so plans see fields saved after addSong returned its
    // copy.
    std::vector<Song> now(const std::vector<Song>& songs) const {
        std::vector<Song> out;
        for (const Song& song : songs) out.push_back(stored(song.id));
        return out;
    }
    // Saves a writer credit. Its sortIndex sets the order of names in a © line, so A at 0 and B at
    // 1 give "A, B".
    Credit writer(const Song& song, const QString& name, int sortIndex) {
        Credit credit;
        credit.songId = song.id;
        credit.name = name;
        credit.sortIndex = sortIndex;
        store->save(credit);
        return credit;
    }

    ToastBoard toasts;
    std::optional<FixAlert> asked;
    std::optional<FixAlert> alerted;
};

// Expected rules: © uses the release year and the writers' names, replacing any earlier line.
// Without a release date or writers it uses the current year and the artist. ℗ prefers the label
// and creation year ("℗ 2023 Tamsel Records") and otherwise falls back the same way.
TEST_F(HealthFixTest, CopyrightAndPhonogramLines) {
    Song released = addSong("Released", std::nullopt, "Mira");
    released.dateReleased = day(2024, 3, 1);
    released.copyrightLine = "© 1999 Someone Else";  // replaced
    store->save(released);
    writer(released, "A", 0);
    writer(released, "B", 1);
    const Song bare = addSong("Bare", std::nullopt, "Mira");
    Song labelled = addSong("Labelled", std::nullopt, "Mira");
    labelled.label = "Tamsel Records";
    labelled.dateCreated = day(2023, 5, 5);
    store->save(labelled);
    // The current year, used for the fallback lines.
    const QString thisYear = QString::number(QDate::currentDate().year());

    const auto copyright = HealthGuide::planFix(HealthAutoFix::fillCopyright, now({released, bare}), *store);
    ASSERT_EQ(copyright.changes.size(), 2u);
    EXPECT_EQ(copyright.changes[0].after.copyrightLine, "© 2024 A, B");
    EXPECT_EQ(copyright.changes[1].after.copyrightLine, "© " + thisYear + " Mira");
    EXPECT_EQ(copyright.changes[1].summary, "© " + thisYear + " Mira");

    const auto phonogram = HealthGuide::planFix(HealthAutoFix::fillPhonogram, now({bare, labelled}), *store);
    ASSERT_EQ(phonogram.changes.size(), 2u);
    EXPECT_EQ(phonogram.changes[0].after.phonogramLine, "℗ " + thisYear + " Mira");
    EXPECT_EQ(phonogram.changes[1].after.phonogramLine, "℗ 2023 Tamsel Records");
}

// Expected rules for reading tags: an existing BPM (90) is kept, "Am" is read as "A minor" and
// "(13)" as "Pop". A master with a negative BPM and an unknown key, an unlinked song and a missing
// file each yield no change. The summary joins the parts with " · ".
TEST_F(HealthFixTest, DurationsAndTagsFromTheMasters) {
    const QString tagged = makeAudio(media, "tagged.mp3", Audio::mp3);
    const QString odd = makeAudio(media, "odd.mp3", Audio::mp3);
    if (tagged.isEmpty() || odd.isEmpty()) GTEST_SKIP() << "sox or lame is missing";
    ASSERT_TRUE(runTool("mid3v2", {"--TBPM", "124.5", "--TKEY", "Am", "--TCON", "(13)", tagged}));
    ASSERT_TRUE(runTool("mid3v2", {"--TBPM", "-3", "--TKEY", "not a key", odd}));
    Song hasTempo = addSong("Has Tempo", tagged);
    hasTempo.bpm = 90;
    store->save(hasTempo);
    const Song empty = addSong("Empty", tagged);
    const Song oddTags = addSong("Odd Tags", odd);
    const Song unlinked = addSong("Unlinked");
    const Song missing = addSong("Missing", media + "/gone.mp3");

    const auto tags =
        HealthGuide::planFix(HealthAutoFix::readTags, now({hasTempo, empty, oddTags, unlinked, missing}), *store);
    ASSERT_EQ(tags.changes.size(), 2u);
    EXPECT_EQ(tags.changes[0].after.bpm, 90);  // already had one
    EXPECT_EQ(tags.changes[0].after.musicalKey, "A minor");
    EXPECT_EQ(tags.changes[0].after.genre, "Pop");
    EXPECT_EQ(tags.changes[0].summary, "90 BPM · A minor · Pop");
    EXPECT_EQ(tags.changes[1].after.bpm, 124.5);
    EXPECT_EQ(tags.changes[1].summary, "124.5 BPM · A minor · Pop");

    // Only "Empty" has a master on disk, so one duration is filled, about 0.3 s.
    const auto durations = HealthGuide::planFix(HealthAutoFix::fillDuration, now({empty, unlinked, missing}), *store);
    ASSERT_EQ(durations.changes.size(), 1u);
    EXPECT_NEAR(durations.changes[0].after.duration, 0.3, 0.06);
    EXPECT_EQ(durations.changes[0].summary, Fmt::duration(durations.changes[0].after.duration));
}

// A 2025 code ending 00007 is already taken, so the three new songs get 00008–00010 in list order.
// The song that already has a code is skipped and not counted in the question. The "25" comes from
// the 2025 release date.
TEST_F(HealthFixTest, IsrcsAreNeverGivenTwiceAndProblemsAreSaid) {
    CatalogTools::setIsrcPrefix("GB-XYZ");
    Song taken = addSong("Taken");
    taken.isrc = "GB-XYZ-25-00007";
    taken.dateReleased = day(2025, 1, 1);
    store->save(taken);
    std::vector<Song> songs;
    for (int i = 0; i < 3; ++i) {
        Song song = addSong(QString("New %1").arg(i));
        song.dateReleased = day(2025, 6, 1);
        store->save(song);
        songs.push_back(stored(song.id));
    }
    songs.insert(songs.begin() + 1, stored(taken.id));
    runFix(HealthAutoFix::assignISRC, songs);
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->message, "Assign Next ISRCs for 3 songs?");
    EXPECT_EQ(stored(songs[0].id).isrc, "GB-XYZ-25-00008");
    EXPECT_EQ(stored(songs[1].id).isrc, "GB-XYZ-25-00007");
    EXPECT_EQ(stored(songs[2].id).isrc, "GB-XYZ-25-00009");
    EXPECT_EQ(stored(songs[3].id).isrc, "GB-XYZ-25-00010");

    // The year's numbers used up: the run says so instead of changing nothing silently.
    Song last = addSong("Last");
    // Written without dashes, yet it still takes the last 2024 number under the same prefix, so
    // nothing is left to assign for a 2024 release.
    last.isrc = "GBXYZ2499999";
    last.dateReleased = day(2024, 1, 1);
    store->save(last);
    Song more = addSong("More");
    more.dateReleased = day(2024, 2, 2);
    store->save(more);
    runFix(HealthAutoFix::assignISRC, {stored(more.id)});
    // No question is asked when nothing can be assigned; the toast says why, and the song stays
    // without a code.
    EXPECT_FALSE(asked);
    EXPECT_EQ(toastText(), "No ISRC is left for 2024 under GB-XYZ: every number up to 99999 is taken.");
    EXPECT_TRUE(stored(more.id).isrc.isEmpty());
}

// The prefix is checked before the songs. The missing-prefix alert comes even though the only song
// already has a code. "GB-XY" has just four letters or digits, so it is rejected with a message
// naming five, and nothing enters the history.
TEST_F(HealthFixTest, IsrcsNeedAUsablePrefix) {
    const Song song = addSong("Song");
    Song coded = addSong("Coded");
    coded.isrc = "GB-XYZ-25-00001";
    store->save(coded);
    runFix(HealthAutoFix::assignISRC, {stored(coded.id)});  // even when nothing needs a code
    ASSERT_TRUE(alerted);
    EXPECT_EQ(*alerted, HealthGuide::missingPrefixAlert());
    EXPECT_EQ(alerted->message, "Set your ISRC registrant code first");
    EXPECT_FALSE(asked);

    CatalogTools::setIsrcPrefix("GB-XY");
    runFix(HealthAutoFix::assignISRC, {stored(song.id)});
    ASSERT_TRUE(alerted);
    EXPECT_TRUE(alerted->message.contains("must have 5 letters or digits")) << alerted->message.toStdString();
    EXPECT_TRUE(stored(song.id).isrc.isEmpty());
    EXPECT_TRUE(log->history().isEmpty());
}

// The question lists at most six changes as "• title: summary", then "… and N more", then a fixed
// footer. With seven changes that gives six lines plus "… and 1 more"; with six there is no tail.
// With one change the message says "1 song".
TEST_F(HealthFixTest, TheQuestionListsSixChanges) {
    std::vector<Song> songs;
    for (int i = 0; i < 7; ++i) songs.push_back(addSong(QString("Song %1").arg(i), std::nullopt, "Mira"));
    FixPlan plan = HealthGuide::planFix(HealthAutoFix::fillPhonogram, songs, *store);
    const QString line = "℗ " + QString::number(QDate::currentDate().year()) + " Mira";
    QStringList lines;
    for (int i = 0; i < 6; ++i) lines.append(QString("• Song %1: ").arg(i) + line);
    const QString end = "\n\nOnly the catalog changes (not your audio files). You can undo it in Batch Edit ▸ History.";
    EXPECT_EQ(HealthGuide::confirmation(plan),
              (FixAlert{"Fill ℗ Lines for 7 songs?", lines.join("\n") + "\n… and 1 more" + end}));
    plan.changes.pop_back();
    EXPECT_EQ(HealthGuide::confirmation(plan).informative, lines.join("\n") + end);
    plan.changes.resize(1);
    EXPECT_EQ(HealthGuide::confirmation(plan).message, "Fill ℗ Lines for 1 song?");
}

// A plan with no changes asks nothing and says so in a toast. Declining the question leaves the
// song unchanged, shows no toast and records no history.
TEST_F(HealthFixTest, NothingToFillAndCancel) {
    Song done = addSong("Done", std::nullopt, "Mira");
    done.phonogramLine = "℗ " + QString::number(QDate::currentDate().year()) + " Mira";
    store->save(done);
    runFix(HealthAutoFix::fillPhonogram, {stored(done.id)});
    EXPECT_FALSE(asked);
    EXPECT_EQ(toastText(), "Nothing to fill: the files or tags don't have this information.");

    toasts.clear();
    const Song open = addSong("Open");
    runFix(HealthAutoFix::fillPhonogram, {stored(open.id)}, false);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(stored(open.id).phonogramLine.isEmpty());
    EXPECT_FALSE(toasts.toast());
    EXPECT_TRUE(log->history().isEmpty());
}

// The plan is made before an edit and a deletion. Applying it sets only the planned field on each
// song as stored, so the typed notes stay and the deleted song is skipped, giving 2 updates. Undo
// clears the © lines but keeps the notes.
TEST_F(HealthFixTest, AppliedOntoTheSongsAsStoredAndUndoneFromTheHistory) {
    const Song kept = addSong("Kept", std::nullopt, "Mira");
    const Song edited = addSong("Edited", std::nullopt, "Mira");
    const Song gone = addSong("Gone", std::nullopt, "Mira");
    const auto before = now({kept, edited, gone});
    const FixPlan plan = HealthGuide::planFix(HealthAutoFix::fillCopyright, before, *store);
    ASSERT_EQ(plan.changes.size(), 3u);

    // While the question is open: an edit in the inspector, and a deletion.
    Song typed = stored(edited.id);
    typed.notes = "typed meanwhile";
    store->save(typed);
    store->deleteSongs({gone.id});
    const auto token = CatalogTools::ExclusiveRun::tryStart("Test");
    ASSERT_TRUE(token);
    const Date start = Date::now();
    const auto record = HealthGuide::applyFix(*token, *store, toasts, *log, plan);
    ASSERT_TRUE(record);

    const QString line = "© " + QString::number(QDate::currentDate().year()) + " Mira";
    EXPECT_EQ(stored(edited.id).copyrightLine, line);
    EXPECT_EQ(stored(edited.id).notes, "typed meanwhile");
    EXPECT_FALSE(store->song(gone.id));
    EXPECT_EQ(toastText(), "Updated 2 songs. Undo it in Batch Edit ▸ History.");
    EXPECT_EQ(record->name, "Health fix: Fill © Lines");
    // mid(4) skips the four characters of "fix-", leaving seconds since 1970 that must not precede
    // the run's start.
    EXPECT_GE(record->id.mid(4).toLongLong(), qint64(start.secondsSince1970));
    EXPECT_TRUE(record->id.startsWith("fix-"));
    EXPECT_EQ(record->log, QStringList({"✓ Kept: " + line, "✓ Edited: " + line}));
    EXPECT_TRUE(record->createdCreditIDs.isEmpty() && record->filesWritten.isEmpty());

    const auto history = log->history();
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].id, record->id);
    // Undoes through the batch engine, using the record the fix wrote to the history.
    BatchEngine::undo(*store, *backups, *log, history[0]);
    EXPECT_EQ(stored(kept.id).copyrightLine, "");
    EXPECT_EQ(stored(edited.id).copyrightLine, "");
    EXPECT_EQ(stored(edited.id).notes, "typed meanwhile");
    EXPECT_FALSE(store->song(gone.id));
    EXPECT_TRUE(log->history().first().undoneAt);

    // A second run in the same second gets a record of its own.
    const auto again = HealthGuide::applyFix(*token, *store, toasts, *log, plan);
    ASSERT_TRUE(again);
    EXPECT_NE(again->id, record->id);
    EXPECT_EQ(log->history().size(), 2);
}

TEST_F(HealthFixTest, FailedSavesAreNamedAndNotRecorded) {
    const Song fine = addSong("Fine", std::nullopt, "Mira");
    const Song stuck = addSong("Stuck", std::nullopt, "Mira");
    // Makes the save of "Stuck" fail. The test relies on the fix's save issuing an INSERT on songs
    // even though the song already exists.
    store->db().exec(
        "CREATE TRIGGER fail_one BEFORE INSERT ON songs WHEN NEW.title = 'Stuck' "
        "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;");
    // Expected: an error toast counting both the saved and the unsaved song, and a history record
    // whose before-state holds only "Fine", with the log ending in a ✗ line for "Stuck".
    runFix(HealthAutoFix::fillPhonogram, now({fine, stuck}));
    ASSERT_TRUE(toasts.toast());
    EXPECT_TRUE(toasts.toast()->isError);
    EXPECT_TRUE(toastText().startsWith("Updated 1 song. Undo it in Batch Edit ▸ History. 1 song could not be saved: "))
        << toastText().toStdString();
    const BatchRecord record = log->history().first();
    ASSERT_EQ(record.songsBefore.size(), 1u);
    EXPECT_EQ(record.songsBefore[0].id, fine.id);
    EXPECT_TRUE(record.log.last().startsWith("✗ Stuck: "));
}

// While another ExclusiveRun is held, the fix asks nothing, shows the busy message and changes
// nothing.
TEST_F(HealthFixTest, OneRunAtATime) {
    const auto other = CatalogTools::ExclusiveRun::tryStart("The audio check");
    ASSERT_TRUE(other);
    const Song song = addSong("Song", std::nullopt, "Mira");
    runFix(HealthAutoFix::fillPhonogram, {song});
    EXPECT_FALSE(asked);
    EXPECT_EQ(toastText(), "The audio check is still running. Try again when it has finished.");
    EXPECT_TRUE(stored(song.id).phonogramLine.isEmpty());
}

// Counts only store changes flagged `all`. Rechecking files needs no songs, sends exactly one such
// change, asks nothing and leaves the history empty.
TEST_F(HealthFixTest, RecheckFilesRefreshesWithoutSongs) {
    int notices = 0;
    QObject::connect(store.get(), &CatalogStore::changed,
                     [&](const StoreChange& change) { notices += change.all ? 1 : 0; });
    runFix(HealthAutoFix::recheckFiles, {});
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(toastText(), "Checked linked files again.");
    EXPECT_FALSE(asked);
    EXPECT_TRUE(log->history().isEmpty());
}

// Each fix's summary shows the field it fills. 3725.4 s gives 1:02:05 (3600 + 2 × 60 + 5, with the
// fraction dropped). readTags shows just the key for a song where only the key is set here, and
// recheckFiles shows nothing.
TEST(HealthFixSummary, PerFix) {
    Song song;
    song.duration = 3725.4;
    song.copyrightLine = "© 2025 A";
    song.phonogramLine = "℗ 2025 L";
    song.isrc = "GB-XYZ-25-00001";
    song.musicalKey = "A minor";
    EXPECT_EQ(HealthGuide::summary(HealthAutoFix::fillDuration, song), "1:02:05");
    EXPECT_EQ(HealthGuide::summary(HealthAutoFix::fillCopyright, song), "© 2025 A");
    EXPECT_EQ(HealthGuide::summary(HealthAutoFix::fillPhonogram, song), "℗ 2025 L");
    EXPECT_EQ(HealthGuide::summary(HealthAutoFix::assignISRC, song), "GB-XYZ-25-00001");
    EXPECT_EQ(HealthGuide::summary(HealthAutoFix::readTags, song), "A minor");
    EXPECT_EQ(HealthGuide::summary(HealthAutoFix::recheckFiles, song), "");
}

}  // namespace
}  // namespace batchtest
