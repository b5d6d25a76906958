// Applying batches to the catalogue and to real files, with the log, the record and undo.
#include "batch/batch_apply.h"

#include <QtCore/qtestsupport_core.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <atomic>
#include <memory>
#include <numeric>
#include <stop_token>

#include "app/core/job_runner.h"
#include "audio/reader/tag_reader.h"
#include "batch/batch_fixture.h"
#include "batch/batch_plan.h"
#include "batch/batch_undo.h"
#include "store/sqlite_db.h"
#include "store/store_edit.h"

namespace batchtest {
namespace {

// Everything of the songs but the update time, which every save stamps.
std::vector<Song> withoutStamps(std::vector<Song> songs) {
    // The sort by id makes equality independent of the order in which the store lists songs.
    for (Song& song : songs) song.updatedAt = Date{};
    std::sort(songs.begin(), songs.end(), [](const Song& a, const Song& b) { return a.id < b.id; });
    return songs;
}

// Adds to the shared batch fixture a preset with templated values, a one-call apply over every
// song, and byte copies of masters to compare with after undo.
class BatchApplyTest : public BatchTest {
protected:
    // Starts from the first seed preset. "{year}" and "{title}" expand per song, so song One
    // released in 2025 gets "© 2025 One". The custom MOOD value is expected under "mood" in MP3
    // and FLAC files.
    BatchPreset seedPreset() {
        BatchPreset preset = BatchPresets::seeds().front();
        preset.values["copyright"] = "© {year} {title}";
        preset.values["album"] = "{release}";
        preset.values["genre"] = "House";
        preset.custom = {{"MOOD", "calm"}};
        preset.addWriterIfMissing = true;
        preset.syncCodes = true;
        return preset;
    }
    // Plans over every song in the store and applies in one step, so the record holds all rows the
    // preset changes.
    BatchRecord applyAll(const BatchPreset& preset, const QString& name = "My 2025 songs") {
        return BatchEngine::apply(*store, *backups, *log, BatchEngine::plan(allSongs(), preset, *store), name);
    }
    // Copies of the files as they are now, to compare with after an undo.
    std::map<QString, QString> keepOriginals(const QStringList& paths) {
        // Copies go into folder, not media, so the count of files in media at the end of the
        // runner test sees only the masters.
        std::map<QString, QString> copies;
        for (const QString& path : paths) {
            const QString copy = folder + "/original-" + QFileInfo(path).fileName();
            // QFile::copy fails when the copy already exists, so each master's file name must be
            // unique within a test.
            EXPECT_TRUE(QFile::copy(path, copy));
            copies[path] = copy;
        }
        return copies;
    }
};

// One master per container is written, checked by ffprobe and mutagen, and checked for unchanged
// audio. Undo must then give back the exact bytes and catalogue.
TEST_F(BatchApplyTest, FilesOfEveryContainerAndUndoByteForByte) {
    const QString mp3 = makeAudio(media, "one.mp3", Audio::mp3);
    const QString flac = makeAudio(media, "two.flac", Audio::flac);
    const QString wav = makeAudio(media, "three.wav", Audio::wav);
    if (mp3.isEmpty() || flac.isEmpty() || wav.isEmpty()) GTEST_SKIP() << "sox, lame or flac is missing";
    // Each song is released in 2025, which is what "{year}" and the "date" tag resolve to.
    const Date released = Date::fromQDateTime(QDate(2025, 6, 1).startOfDay());
    Song one = addSong("One", mp3);
    one.dateReleased = released;
    one.isrc = "US-ABC-25-00001";
    one.bpm = 124;
    store->save(one);
    for (const auto& [title, path] : {std::pair{"Two", flac}, std::pair{"Three", wav}}) {
        Song song = addSong(title, path);
        song.dateReleased = released;
        store->save(song);
    }
    // Snapshots taken before the batch: the catalogue without stamps, byte copies, and the audio
    // digests that the rewrite must leave equal.
    const auto songsBefore = withoutStamps(allSongs());
    const auto originals = keepOriginals({mp3, flac, wav});
    std::map<QString, QString> digests;
    for (const QString& path : {mp3, flac, wav}) digests[path] = audioDigest(path);

    const BatchRecord record = applyAll(seedPreset());
    EXPECT_EQ(record.filesWritten.size(), 3) << record.log.join("\n").toStdString();
    EXPECT_EQ(record.songsBefore.size(), 3u);
    // One writer credit per song, because addWriterIfMissing is set and no song had a writer.
    EXPECT_EQ(record.createdCreditIDs.size(), 3);
    EXPECT_EQ(record.log.last(), "Finished: 3 catalog records and 3 files changed.");

    // What independent readers find in each container.
    const std::map<QString, QString> common = {{"artist", "DJ Testwave"}, {"genre", "House"}, {"date", "2025"}};
    // The same value shows under different keys per container and reader. The label is "publisher"
    // in ffprobe's MP3 view, "label" for FLAC and "organization" in mutagen's MP3 view. WAV's
    // composer shows as "imus". An empty mutagen map means mutagen is not asked.
    const struct {
        QString path;
        std::map<QString, QString> ffprobe;
        std::map<QString, QString> mutagen;
    } expected[] = {
        {mp3,
         {{"title", "One"},
          {"copyright", "© 2025 One"},
          {"composer", "Ardenholt"},
          {"publisher", "Tamsel Records"},
          {"mood", "calm"}},
         {{"composer", "Ardenholt"}, {"organization", "Tamsel Records"}, {"isrc", "USABC2500001"}, {"bpm", "124"}}},
        {flac,
         {{"title", "Two"},
          {"copyright", "© 2025 Two"},
          {"composer", "Ardenholt"},
          {"label", "Tamsel Records"},
          {"mood", "calm"}},
         {{"composer", "Ardenholt"}, {"label", "Tamsel Records"}, {"mood", "calm"}}},
        {wav, {{"title", "Three"}, {"copyright", "© 2025 Three"}, {"imus", "Ardenholt"}}, {}},
    };
    for (const auto& e : expected) {
        const auto probed = ffprobeTags(e.path);
        auto wanted = e.ffprobe;
        // Range insert never overwrites, so a per-container key would win over a common one. None
        // overlaps here, so all three common keys are checked.
        wanted.insert(common.begin(), common.end());
        // A missing key compares as "(none)" instead of throwing from at(), so the report names
        // what was absent.
        for (const auto& [key, value] : wanted)
            EXPECT_EQ(probed.count(key) ? probed.at(key) : "(none)", value)
                << e.path.toStdString() << " " << key.toStdString();
        // mutagen runs only when there is something to check, so the WAV case does not need it.
        const auto read = e.mutagen.empty() ? std::map<QString, QString>{} : mutagenTags(e.path);
        for (const auto& [key, value] : e.mutagen)
            EXPECT_EQ(read.count(key) ? read.at(key) : "(none)", value)
                << e.path.toStdString() << " " << key.toStdString();
        // Rewriting tags must not touch the audio: the digest equals the one taken before the
        // batch.
        EXPECT_EQ(audioDigest(e.path), digests[e.path]) << e.path.toStdString();
    }

    const Song after = stored(one.id);
    EXPECT_EQ(after.artist, "DJ Testwave");
    EXPECT_EQ(after.label, "Tamsel Records");
    EXPECT_EQ(after.copyrightLine, "© 2025 One");
    EXPECT_EQ(after.genre, "House");
    // ASSERT first, because first() on an empty list would be undefined.
    ASSERT_EQ(store->writersFor(one.id).size(), 1);
    // The added writer takes the whole split and the PRO "None".
    EXPECT_EQ(store->writersFor(one.id).first().split, 100);
    EXPECT_EQ(store->writersFor(one.id).first().pro, "None");

    // The batch just applied is the only entry in history.
    const BatchRecord undone = BatchEngine::undo(*store, *backups, *log, log->history().first());
    EXPECT_TRUE(undone.undoneAt);
    for (const auto& [path, copy] : originals) EXPECT_TRUE(sameBytes(path, copy)) << path.toStdString();
    // The catalogue equals its pre-batch state in every field except the update stamps.
    EXPECT_EQ(withoutStamps(allSongs()), songsBefore);
    // Undo removes the credits the batch created, leaving none because the songs had none before.
    EXPECT_TRUE(store->credits().empty());
    // The stored record is updated as well: it has the undo's log and its undone time.
    const BatchRecord saved = log->history().first();
    EXPECT_EQ(saved.log, undone.log);
    EXPECT_TRUE(saved.undoneAt);
    for (const char* line : {"✓ Catalog: 3 songs restored", "✓ File restored: one.mp3", "✓ File restored: two.flac",
                             "✓ File restored: three.wav"})
        EXPECT_TRUE(undone.log.contains(line)) << line;
}

// The log of every kind of row, and what the record keeps.
TEST_F(BatchApplyTest, LogLinesOfEveryKindOfRow) {
    // Covers each row kind: a file gone after planning, a credit-only change, no master, a written
    // file, and a row with nothing to do.
    const QString written = makeAudio(media, "written.mp3", Audio::mp3);
    const QString vanishing = makeAudio(media, "vanishing.mp3", Audio::mp3);
    if (written.isEmpty() || vanishing.isEmpty()) GTEST_SKIP() << "sox or lame is missing";
    const BatchPreset preset = BatchPresets::seeds().front();
    const Song withFile = addSong("Written", written);
    const Song unlinked = addSong("No Master");
    // Already as the preset has it, with a writer: nothing to do.
    Song done = addSong("Done", std::nullopt, "DJ Testwave");
    done.label = "Tamsel Records";
    done.copyrightLine = "© 2025 Ardenholt";
    done.phonogramLine = "℗ 2025 Tamsel Records";
    store->save(done);
    // Reloaded so that its updatedAt is the stored one, against which the untouched check
    // compares.
    done = stored(done.id);
    Credit credit;
    credit.songId = done.id;
    credit.name = "Ardenholt";
    store->save(credit);
    // The same but without a writer: only the credit is added.
    Song writerOnly = done;
    writerOnly.id = Text::newId();
    writerOnly.title = "Writer Only";
    store->save(writerOnly);
    const Song lost = addSong("Lost File", vanishing);

    BatchPreset withWriters = preset;
    withWriters.addWriterIfMissing = true;
    // The rows are planned in this order, and the log follows it.
    const auto rows =
        BatchEngine::plan({lost, stored(writerOnly.id), unlinked, withFile, stored(done.id)}, withWriters, *store);
    // Removed after planning, so the plan still links a file that the apply cannot find.
    ASSERT_TRUE(QFile::remove(vanishing));  // gone between preview and apply
    const BatchRecord record = BatchEngine::apply(*store, *backups, *log, rows, "Seeds");

    // The catalogue change text shared by the three rows that start from a plain song.
    const QString changes =
        "Artist “Someone” → “DJ Testwave”; Label “” → “Tamsel Records”; "
        "© line “” → “© 2025 Ardenholt”; ℗ line “” → “℗ 2025 Tamsel Records”; "
        "Writer credit “” → “Ardenholt — 100%”";
    std::vector<QString> titles;
    for (const BatchRow& row : rows)
        if (row.hasChanges()) titles.push_back(row.song.title);
    // Done has no changes, so only four rows count. They keep the order given to plan.
    ASSERT_EQ(titles, (std::vector<QString>{"Lost File", "Writer Only", "No Master", "Written"}));
    // Ten lines: the header, a catalogue line and a file line for each of the four rows, and the
    // closing line.
    ASSERT_EQ(record.log.size(), 10) << record.log.join("\n").toStdString();
    EXPECT_TRUE(record.log[0].startsWith("Batch “Seeds” — ")) << record.log[0].toStdString();
    EXPECT_TRUE(record.log[0].endsWith(" — 4 songs")) << record.log[0].toStdString();
    EXPECT_EQ(record.log[1], "✓ Catalog · Lost File: " + changes);
    EXPECT_TRUE(record.log[2].startsWith("✗ File · vanishing.mp3: Not written: ")) << record.log[2].toStdString();
    EXPECT_EQ(record.log[3], "✓ Catalog · Writer Only: Writer credit “” → “Ardenholt — 100%”");
    EXPECT_EQ(record.log[4], "– File · Writer Only: skipped (No master audio linked)");
    EXPECT_EQ(record.log[5], "✓ Catalog · No Master: " + changes);
    EXPECT_EQ(record.log[6], "– File · No Master: skipped (No master audio linked)");
    EXPECT_EQ(record.log[7], "✓ Catalog · Written: " + changes);
    EXPECT_TRUE(record.log[8].startsWith("✓ File · written.mp3: Artist → “DJ Testwave”; "))
        << record.log[8].toStdString();
    EXPECT_TRUE(record.log[8].endsWith(" (audio verified identical)"));
    EXPECT_EQ(record.log[9], "Finished: 4 catalog records and 1 file changed.");

    // Only the file actually written is listed. The lost file's failure and the skips add nothing.
    EXPECT_EQ(record.filesWritten, QStringList{written});
    // Four credits: every changed row lacked a writer, while Done already had one.
    EXPECT_EQ(record.createdCreditIDs.size(), 4);
    std::vector<QString> before;
    for (const Song& song : record.songsBefore) before.push_back(song.title);
    EXPECT_EQ(before, (std::vector<QString>{"Lost File", "Writer Only", "No Master", "Written"}));
    EXPECT_EQ(record.songsBefore.back(), withFile);        // as stored before the batch
    // An unchanged row is not saved, so its update stamp stays as it was.
    EXPECT_EQ(stored(done.id).updatedAt, done.updatedAt);  // untouched
    EXPECT_EQ(stored(unlinked.id).artist, "DJ Testwave");
    // A failed file write does not take back the row's catalogue change.
    EXPECT_EQ(stored(lost.id).artist, "DJ Testwave");  // its catalogue part still applied

    // A batch without changes logs its header and the closing line only.
    const BatchRecord empty =
        BatchEngine::apply(*store, *backups, *log, BatchEngine::plan({done}, preset, *store), "None");
    ASSERT_EQ(empty.log.size(), 2);
    EXPECT_TRUE(empty.log[0].endsWith(" — 0 songs"));
    EXPECT_EQ(empty.log[1], "Finished: 0 catalog records and 0 files changed.");
    const auto history = log->history();
    // Both batches are in history, including the one that changed nothing.
    EXPECT_EQ(history.size(), 2);
    EXPECT_TRUE(std::any_of(history.begin(), history.end(), [&](const BatchRecord& r) { return r.id == empty.id; }));
}

// Catalogue saves that fail, songs deleted and songs edited between preview and apply.
TEST_F(BatchApplyTest, TheCatalogueAsItIsWhenApplied) {
    BatchPreset preset = BatchPresets::seeds().front();
    // Catalogue only, so no master is needed and nothing is written to disk.
    preset.toFiles = false;
    preset.addWriterIfMissing = true;
    const Song fails = addSong("Fails");
    const Song gone = addSong("Gone");
    Song edited = addSong("Edited");
    // Planned before the changes below, so the rows describe the catalogue as it was at preview
    // time.
    const auto rows = BatchEngine::plan(allSongs(), preset, *store);

    // Meanwhile: the inspector saves an edit, a song is deleted, and saving one song fails.
    edited.notes = "typed while the preview was open";
    edited.bpm = 99;
    edited.title = "Edited Later";
    store->save(edited);
    // Reloaded to get the stored version, which is what the record must keep as the song before
    // the batch.
    edited = stored(edited.id);
    store->deleteSongs({gone.id});
    // Aborts an insert into songs for a row titled "Fails". The batch's save of that song is
    // expected to fail with this message, while other saves go through.
    store->db().exec(
        "CREATE TRIGGER fail_one BEFORE INSERT ON songs WHEN NEW.title = 'Fails' "
        "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;");
    const size_t songCount = store->songs().size();

    const BatchRecord record = BatchEngine::apply(*store, *backups, *log, rows, "Meanwhile");
    // Dropped right after the apply, so the undo below can save freely.
    store->db().exec("DROP TRIGGER fail_one;");
    EXPECT_EQ(store->songs().size(), songCount);  // the deleted song is not back
    EXPECT_FALSE(store->song(gone.id));

    const Song now = stored(edited.id);
    // The preset's fields are applied on top of the song as stored at apply time. The later title,
    // notes and bpm survive.
    EXPECT_EQ(now.artist, "DJ Testwave");
    EXPECT_EQ(now.label, "Tamsel Records");
    EXPECT_EQ(now.notes, "typed while the preview was open");
    EXPECT_EQ(now.bpm, 99);
    EXPECT_EQ(now.title, "Edited Later");
    // A failed save changes nothing, and no writer credit is made for that song.
    EXPECT_EQ(stored(fails.id).artist, "Someone");
    EXPECT_TRUE(store->writersFor(fails.id).isEmpty());

    // Only the edited song is applied: Gone is skipped and Fails failed.
    ASSERT_EQ(record.songsBefore.size(), 1u);
    EXPECT_EQ(record.songsBefore[0], edited);  // as stored at apply time
    EXPECT_EQ(record.createdCreditIDs, QStringList{store->writersFor(edited.id).first().id});
    EXPECT_TRUE(record.log.contains("– Catalog · Gone: skipped (no longer in the catalog)"));
    const auto failed = std::find_if(record.log.begin(), record.log.end(),
                                     [](const QString& line) { return line.startsWith("✗ Catalog · Fails: "); });
    ASSERT_NE(failed, record.log.end());
    EXPECT_TRUE(failed->contains("injected failure")) << failed->toStdString();
    // The count is singular for one record.
    EXPECT_EQ(record.log.last(), "Finished: 1 catalog record and 0 files changed.");

    // Undo puts back the song as it was when the batch changed it, the later edit included.
    BatchEngine::undo(*store, *backups, *log, log->history().first());
    // Undo restores the artist but keeps the notes, because it puts back the song as it was at
    // apply time.
    const Song back = stored(edited.id);
    EXPECT_EQ(back.artist, "Someone");
    EXPECT_EQ(back.notes, "typed while the preview was open");
    EXPECT_TRUE(store->writersFor(edited.id).isEmpty());
}

// Three songs share one master. Each row writes its own title as artist, so the last row's write
// wins. Undo must end with the bytes from before the first write.
TEST_F(BatchApplyTest, RowsOfOneFileAreWrittenInRowOrder) {
    const QString shared = makeAudio(media, "shared.mp3", Audio::mp3);
    if (shared.isEmpty()) GTEST_SKIP() << "sox or lame is missing";
    const auto originals = keepOriginals({shared});
    std::vector<Song> songs;
    for (const char* title : {"First", "Second", "Third"}) songs.push_back(addSong(title, shared));
    BatchPreset preset;
    preset.values["artist"] = "{title}";
    preset.toFiles = true;
    const BatchRecord record =
        BatchEngine::apply(*store, *backups, *log, BatchEngine::plan(songs, preset, *store), "Shared");
    // The path is listed once per write, and each write takes its own backup.
    EXPECT_EQ(record.filesWritten, QStringList({shared, shared, shared}));
    EXPECT_EQ(ffprobeTags(shared).at("artist"), "Third");
    EXPECT_EQ(backups->batch(record.id).size(), 3);

    BatchEngine::undo(*store, *backups, *log, record);
    EXPECT_TRUE(sameBytes(shared, originals.at(shared)));
}

// Adds songs linked to freshly made MP3 masters and keeps their paths in creation order.
class BatchRun : public BatchApplyTest {
protected:
    // Songs with MP3 masters, in catalogue order.
    std::vector<Song> songsWithFiles(int count) {
        for (int i = 0; i < count; ++i) {
            const QString path = makeAudio(media, QString("track-%1.mp3").arg(i), Audio::mp3);
            // Returns empty on the first master that cannot be made, so the test skips. Songs
            // added before that stay in the store.
            if (path.isEmpty()) return {};
            paths.append(path);
            addSong(QString("Track %1").arg(i), path);
        }
        return allSongs();
    }
    QStringList paths;
};

// Whenever the catalogue changes, the record on disk already names every song changed and
// every credit made, so that a batch cut short at any point can be undone.
TEST_F(BatchRun, RecordedBeforeTheCatalogueChanges) {
    // On every change notice, the single record in history must already list each song showing the
    // new artist and each credit present.
    const auto songs = songsWithFiles(6);
    if (songs.empty()) GTEST_SKIP() << "sox or lame is missing";
    BatchPreset preset = BatchPresets::seeds().front();
    preset.addWriterIfMissing = true;
    const auto rows = BatchEngine::plan(songs, preset, *store);
    int notices = 0;
    QObject::connect(store.get(), &CatalogStore::changed, [&](const StoreChange&) {
        ++notices;
        const auto history = log->history();
        // An ASSERT inside the lambda only leaves this notice's checks, not the test.
        ASSERT_EQ(history.size(), 1);
        QSet<QString> recorded;
        for (const Song& song : history[0].songsBefore) recorded.insert(song.id);
        for (const Song& song : store->songs()) {
            if (song.artist == "DJ Testwave") {
                EXPECT_TRUE(recorded.contains(song.id)) << song.title.toStdString();
            }
        }
        for (const Credit& credit : store->credits()) EXPECT_TRUE(history[0].createdCreditIDs.contains(credit.id));
    });
    std::vector<size_t> seen;
    const BatchRecord record = BatchEngine::apply(
        *store, *backups, *log, rows, "Step by step", [&](size_t index, size_t total, const QString& text) {
            seen.push_back(index);
            EXPECT_EQ(total, 6u);
            EXPECT_EQ(text, index < total ? songs[index].displayTitle() : QString("Done"));
        });
    EXPECT_GE(notices, 1);
    // Seven calls: one per row and the final one.
    EXPECT_EQ(seen, (std::vector<size_t>{0, 1, 2, 3, 4, 5, 6}));
    // The record saved in history carries the same log as the one returned.
    EXPECT_EQ(log->history().first().log, record.log);
    EXPECT_EQ(record.songsBefore.size(), 6u);
}

// A batch over many songs writes its record whole once, as it starts, and then only appends
// to it: each group of rows adds what it changed as one part, so that the bytes written grow
// with the batch, not with the batch times its groups. Read back, the record is the batch's.
TEST_F(BatchRun, TheRecordIsWrittenWholeOnceAndThenInParts) {
    // Three hundred catalogue-only rows, enough to make several groups.
    constexpr int kSongs = 300;
    for (int i = 0; i < kSongs; ++i) addSong(QString("Song %1").arg(i));
    BatchPreset preset = BatchPresets::seeds().front();
    preset.toFiles = false;
    const auto rows = BatchEngine::plan(allSongs(), preset, *store);
    std::optional<QByteArray> first;
    QString id;
    const auto contents = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const BatchRecord record =
        BatchEngine::apply(*store, *backups, *log, rows, "In parts", [&](size_t, size_t, const QString&) {
            // Only the first progress call captures the record file. By then the batch is in
            // history and its record file exists.
            if (first) return;
            id = log->history().value(0).id;
            first = contents(log->recordFile(id));
        });
    ASSERT_TRUE(first);
    ASSERT_FALSE(first->isEmpty());
    EXPECT_EQ(record.id, id);
    EXPECT_EQ(record.songsBefore.size(), size_t(kSongs));
    // Identical bytes at the end mean the record file was never rewritten after the start.
    EXPECT_EQ(contents(log->recordFile(id)), *first) << "the record file was written again";
    EXPECT_GE(contents(log->partsFile(id)).count('\n'), 3) << "a part per group of rows and one at the end";
    // Loading joins the record file and its parts. Comparing with an encode/decode round trip of
    // the returned record leaves out fields the encoding does not keep.
    EXPECT_EQ(log->load(id), BatchRecords::decode(BatchRecords::encode(record)));
}

TEST_F(BatchRun, CancelStopsAfterTheFirstRows) {
    const auto songs = songsWithFiles(12);
    if (songs.empty()) GTEST_SKIP() << "sox or lame is missing";
    std::map<QString, QString> originals = keepOriginals(paths);
    const auto rows = BatchEngine::plan(songs, BatchPresets::seeds().front(), *store);
    // Asked to stop as soon as the first row is applied.
    std::shared_ptr<BatchApply> batch;
    batch = BatchApply::start(*store, *backups, *log, rows, "Cut short", [&](size_t index, size_t, const QString&) {
        // Cancels as soon as the first row is reported.
        if (index == 0) batch->cancel();
    });
    // An empty job context and a runner that calls each step at once, so the catalogue steps run
    // inline on this thread.
    batch->writeFiles({}, [](const std::function<void()>& step) { step(); });
    ASSERT_TRUE(batch->finished());
    const BatchRecord& record = batch->record();

    // The rows applied are the first ones, whole: only those already being written finish.
    const size_t applied = record.songsBefore.size();
    EXPECT_GE(applied, 1u);
    EXPECT_LE(applied, 8u);
    EXPECT_EQ(size_t(record.filesWritten.size()), applied);
    EXPECT_EQ(size_t(backups->batch(record.id).size()), applied);
    // Applied rows form a prefix: for each row, being written, changed on disk and changed in the
    // catalogue all match i < applied.
    for (size_t i = 0; i < songs.size(); ++i) {
        const QString path = *rows[i].file;
        EXPECT_EQ(i < applied, record.filesWritten.contains(path)) << i;
        EXPECT_EQ(i < applied, !sameBytes(path, originals[path])) << i;
        EXPECT_EQ(i < applied, stored(songs[i].id).artist == "DJ Testwave") << i;
    }
    // The stop line comes just before the last line, e.g. "Stopped after 3 of 12 songs." when
    // three rows were applied.
    EXPECT_EQ(record.log[record.log.size() - 2], QString("Stopped after %1 of 12 songs.").arg(applied));
    // The record on disk says the same, and the journal has nothing more to say.
    EXPECT_EQ(log->load(record.id), BatchRecords::decode(BatchRecords::encode(record)));
    // The journal is gone once the batch has finished.
    EXPECT_FALSE(QFile::exists(log->journalFile(record.id)));

    // Undo must give back every original, including rows never applied, whose bytes were never
    // changed.
    BatchEngine::undo(*store, *backups, *log, record);
    for (const auto& [path, copy] : originals) EXPECT_TRUE(sameBytes(path, copy)) << path.toStdString();
}

// The split the batch screen uses: files on a job, the catalogue in posted steps.
TEST_F(BatchRun, AsAJobWithStepsOnTheMainThread) {
    const auto songs = songsWithFiles(12);
    if (songs.empty()) GTEST_SKIP() << "sox or lame is missing";
    std::map<QString, QString> originals = keepOriginals(paths);
    // Every third file disappears after planning: its write fails in its place in the log.
    const auto rows = BatchEngine::plan(songs, BatchPresets::seeds().front(), *store);
    // Removes the masters of rows 2, 5, 8 and 11, so four writes fail and eight succeed.
    for (size_t i = 2; i < rows.size(); i += 3) QFile::remove(*rows[i].file);

    std::vector<size_t> progress;
    auto batch = BatchApply::start(*store, *backups, *log, rows, "As a job",
                                   [&](size_t index, size_t, const QString&) { progress.push_back(index); });
    JobRunner runner;
    std::optional<BatchRecord> result;
    BatchLogLines lines;
    // Files are written in the job's work function. Catalogue steps are posted through the job
    // context, and the finish callback takes the record and log lines.
    const auto job = runner.run(
        {"Applying"},
        [batch](const JobContext& work) {
            batch->writeFiles(work, [&work](std::function<void()> step) { work.post(std::move(step)); });
        },
        [&] {
            result = batch->record();
            lines = batch->takeLogLines();
        });
    ASSERT_TRUE(runner.waitFor(job, 60000));
    ASSERT_TRUE(result);
    ASSERT_TRUE(batch->finished());

    // Progress runs 0 through 12: one call per row and a final one.
    std::vector<size_t> inOrder(rows.size() + 1);
    std::iota(inOrder.begin(), inOrder.end(), 0);
    EXPECT_EQ(progress, inOrder);
    QStringList expectedFiles;
    QStringList fileLines;
    for (size_t i = 0; i < rows.size(); ++i) {
        const QString name = QFileInfo(*rows[i].file).fileName();
        // Removed files are expected as failures in their own place in the log.
        if (i % 3 == 2) {
            fileLines.append("✗ File · " + name);
        } else {
            expectedFiles.append(*rows[i].file);
            fileLines.append("✓ File · " + name);
        }
    }
    EXPECT_EQ(result->filesWritten, expectedFiles);
    QStringList logged;
    for (const QString& line : result->log)
        if (line.contains(" File · ")) logged.append(line.section(':', 0, 0));
    EXPECT_EQ(logged, fileLines);
    // All twelve catalogue rows apply, because a missing file does not stop the catalogue part,
    // but only eight files are written.
    EXPECT_EQ(result->log.last(), "Finished: 12 catalog records and 8 files changed.");
    EXPECT_EQ(log->history().first().log, result->log);
    // The log's lines as the sheet keeps them, made as the batch logged them, are the record's.
    EXPECT_EQ(lines, BatchLogLines(result->log));

    // Undone as a job too.
    auto undo = BatchUndo::start(*store, *backups, *log, *result);
    std::optional<BatchRecord> undone;
    const auto undoJob = runner.run(
        {"Undoing"}, [undo](const JobContext& work) { undo->restoreFiles(work); }, [&] { undone = undo->finish(); });
    ASSERT_TRUE(runner.waitFor(undoJob, 60000));
    ASSERT_TRUE(undone && undone->undoneAt);
    for (size_t i = 0; i < rows.size(); ++i) {
        // Removed masters are not compared, because they no longer exist.
        if (i % 3 != 2) {
            EXPECT_TRUE(sameBytes(*rows[i].file, originals[*rows[i].file])) << i;
        }
    }
    // The catalogue reverts for all twelve songs, including those whose file write failed.
    for (const Song& song : songs) EXPECT_EQ(stored(song.id).artist, "Someone");
}

// The program ending while a batch writes its files: the runner stops the job and waits for
// the writes under way, in whatever group they are. Every file is left whole, either as it
// was or with the batch's tags, and no new file is left beside it.
TEST_F(BatchRun, TheRunnerGoingWhileFilesAreWrittenLeavesEveryFileWhole) {
    // Forty masters, so that writes are still under way when the runner is destroyed.
    const auto songs = songsWithFiles(40);
    if (songs.empty()) GTEST_SKIP() << "sox or lame is missing";
    std::map<QString, QString> originals = keepOriginals(paths);
    const auto rows = BatchEngine::plan(songs, BatchPresets::seeds().front(), *store);
    std::atomic<size_t> handedOver{0};
    auto batch = BatchApply::start(*store, *backups, *log, rows, "Cut short by the end",
                                   [&](size_t, size_t, const QString&) { ++handedOver; });
    auto runner = std::make_unique<JobRunner>();
    bool applied = false;
    runner->run(
        {"Applying"},
        [batch](const JobContext& work) {
            batch->writeFiles(work, [&work](std::function<void()> step) { work.post(std::move(step)); });
        },
        [&] { applied = true; });
    // qWaitFor processes events while waiting, so posted steps can run until at least one row has
    // been handed over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return handedOver > 0; }, 60000));
    // Destroys the runner while the job is still running.
    runner.reset();
    // The finish callback never ran, because the job was stopped before it ended.
    EXPECT_FALSE(applied);

    size_t written = 0;
    for (const QString& path : paths) {
        // Unchanged files are whole by definition. Each changed one must read back with the
        // batch's artist and still be writable.
        if (sameBytes(path, originals.at(path))) continue;
        ++written;
        const FileMetadata meta = TagReader::read(path);
        EXPECT_EQ(meta.value(TagKey::artist), "DJ Testwave") << path.toStdString();
        EXPECT_TRUE(meta.canWrite()) << path.toStdString();
    }
    // At least one write finished before the runner went.
    EXPECT_GE(written, 1u);
    const QStringList besides = QDir(media).entryList(QDir::Files);
    // Only the masters are in media: no temporary or half-made file is left beside them.
    EXPECT_EQ(besides.size(), int(paths.size())) << besides.join(", ").toStdString();
}

}  // namespace
}  // namespace batchtest
