/*
 * Tests the store that keeps the bytes of a file outside its audio range, the prefix before
 * `audioStart` and the suffix after the audio, so that a tag write can be undone. Records are
 * saved directly or through `TagWriter::write`, then listed, filtered by file, batch and age,
 * restored and removed. Concurrent threads check that writes to one file, through the file or a
 * link to it, queue behind each other. Backups kept as three separate files are checked too. Each
 * test works in its own temporary folder with a "backups" subfolder, and skips when the fixture
 * maker reports a skip reason.
 */
#include "audio/writer/tag_backup_store.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <atomic>
#include <thread>

#include "audio/reader/tag_reader.h"
#include "audio/writer/tag_write_error.h"
#include "audio/writer/tag_writer.h"
#include "audio/writer/writer_fixtures.h"
#include "audio/writer/writer_test_files.h"
#include "support/temp_env.h"

using namespace writertest;

namespace {

// Gives an edit that sets only the title, so a write changes the tag's size by the length of the
// new text.
TagEdit title(const QString& text) {
    TagEdit edit;
    edit.set[TagKey::title] = text;
    return edit;
}

TEST(TagBackupStore, SavesPrefixAndSuffixAroundTheAudio) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("store"));
    // This fixture ends in a 128-byte ID3v1 tag, which the suffix checks below rely on.
    const Fixture mp3 = makeMp3(folder, "a.mp3", {Mp3Tag::V23, true});
    if (!mp3.skipReason.isEmpty()) GTEST_SKIP() << mp3.skipReason.toStdString();
    TagBackupStore store(folder + "/backups");
    const QByteArray bytes = readAll(mp3.path);
    const FileMetadata meta = TagReader::read(mp3.path);
    // "Why" ends up as the record's reason, and "B1" is the batch ID that `batch()` filters on
    // later.
    const TagBackupRecord r = store.save(mp3.path, meta, "f", "a", "Why", QStringLiteral("B1"));
    // The prefix is exactly the file's bytes from offset 0 up to `audioStart`.
    EXPECT_EQ(store.prefixBytes(r), bytes.left(static_cast<qsizetype>(meta.tech.audioStart)));
    const QByteArray suffix = store.suffixBytes(r).value_or(QByteArray());
    EXPECT_EQ(suffix.size(), 128);  // the ID3v1 tag
    EXPECT_TRUE(suffix.startsWith("TAG"));
    // `tagBytes` counts everything that is not audio, so a 10000-byte file with 9000 bytes of
    // audio gives 1000, prefix and suffix together.
    EXPECT_EQ(r.tagBytes(), meta.tech.fileSize - meta.tech.audioLength);
    EXPECT_EQ(r.container, QStringLiteral("MP3"));
    EXPECT_EQ(r.fileName, QStringLiteral("a.mp3"));

    // An audio range outside the file is never recorded.
    FileMetadata bad = meta;
    // With the length set to the whole file and a start above 0, the range runs past the end of
    // the file, so save throws and no second record appears.
    bad.tech.audioLength = meta.tech.fileSize;
    EXPECT_THROW(store.save(mp3.path, bad, "f", "a", "Why", std::nullopt), TagWriteError);
    EXPECT_EQ(store.all().size(), 1);
}

TEST(TagBackupStore, ListsNewestFirstAndSkipsWhatItCannotRead) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("store"));
    const Fixture mp3 = makeMp3(folder, "a.mp3", {});
    if (!mp3.skipReason.isEmpty()) GTEST_SKIP() << mp3.skipReason.toStdString();
    TagBackupStore store(folder + "/backups");
    // A store on a folder that does not exist reports zero bytes instead of failing.
    EXPECT_EQ(TagBackupStore(folder + "/none").totalBytes(), 0u);
    const FileMetadata meta = TagReader::read(mp3.path);
    const TagBackupRecord older = store.save(mp3.path, meta, "f1", "a", "First", QStringLiteral("B1"));
    // The pause gives the two saves distinct times, which the newest-first order below depends on.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const TagBackupRecord newer = store.save(mp3.path, meta, "f2", "a", "Second", std::nullopt);
    // A copy at another path: its record counts in `all()` and in batch "B1", but not in
    // `records()` for `a.mp3`.
    writeAll(folder + "/other.mp3", readAll(mp3.path));
    store.save(folder + "/other.mp3", meta, "f3", "a", "Other", QStringLiteral("B1"));
    // Neither file below is a usable record, one being JSON without record fields and one not JSON
    // at all, so listing still finds only the three saves.
    writeAll(folder + "/backups/junk.json", "{\"id\": 1}");
    writeAll(folder + "/backups/.hidden.json", "not json");

    EXPECT_EQ(store.all().size(), 3);
    const auto mine = store.records(mp3.path);
    ASSERT_EQ(mine.size(), 2);
    EXPECT_EQ(mine[0].id, newer.id);
    // `latest` is the newest record for the path and `original` the oldest.
    EXPECT_EQ(store.latest(mp3.path)->id, newer.id);
    EXPECT_EQ(store.original(mp3.path)->id, older.id);
    // Batch "B1" holds the older save and the other file's save. The newer save had no batch ID.
    EXPECT_EQ(store.batch("B1").size(), 2);
    EXPECT_FALSE(store.latest(folder + "/missing.mp3"));
    // Each of the three backups keeps at least its prefix of `audioStart` bytes.
    EXPECT_GT(store.totalBytes(), 3 * meta.tech.audioStart);

    store.remove(newer);
    // After removal the backup file is gone, and reading its prefix gives an empty optional.
    EXPECT_FALSE(QFile::exists(store.backupFile(newer)));
    EXPECT_FALSE(store.prefixBytes(newer));
    EXPECT_EQ(store.records(mp3.path).size(), 1);
}

TEST(TagBackupStore, RestoreRules) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("store"));
    const Fixture wav = makeWav(folder, "a.wav", {});
    if (!wav.skipReason.isEmpty()) GTEST_SKIP() << wav.skipReason.toStdString();
    TagBackupStore store(folder + "/backups");
    const QByteArray original = readAll(wav.path);
    // The write backs up the file's state before it; the longer title makes the tag grow, so the
    // audio moves within the file.
    const TagWriteResult first =
        TagWriter::write(wav.path, title("A much longer title than before"), "One", std::nullopt, store);

    // Onto a file that already is in that state: nothing happens at all.
    const QString copy = folder + "/copy.wav";
    writeAll(copy, original);
    const auto before = store.all().size();
    // The target already holds the backup's bytes, so restore returns the target and neither adds
    // a backup nor marks the record restored.
    EXPECT_EQ(store.restore(first.backup, copy), copy);
    EXPECT_EQ(store.all().size(), before);
    EXPECT_FALSE(store.all().first().restoredAt);

    // The audio moved (the tags changed size) and still comes back exactly.
    EXPECT_EQ(store.restore(first.backup, std::nullopt, "Undo"), wav.path);
    EXPECT_EQ(readAll(wav.path), original);
    const auto records = store.all();
    ASSERT_EQ(records.size(), before + 1);
    EXPECT_EQ(records.first().reason, QStringLiteral("Undo"));
    EXPECT_FALSE(records.first().batchID);
    for (const TagBackupRecord& r : records) {
        if (r.id == first.backup.id) {
            EXPECT_TRUE(r.restoredAt);
        }
    }

    // Other audio: refused, naming the file.
    const Fixture other = makeWav(folder, "other.wav", {true, true, true, true, true, 2.0});
    try {
        store.restore(first.backup, other.path);
        FAIL() << "restored onto other audio";
    } catch (const TagWriteError& e) {
        EXPECT_EQ(e, TagWriteError::verify("the audio in \u201Cother.wav\u201D is not the same audio this backup was "
                                           "made from."));
    }
    // Damaged backup files: refused, the file untouched.
    TagWriter::write(wav.path, title("Again"), "Two", std::nullopt, store);
    const QByteArray now = readAll(wav.path);
    // Overwriting the backup file with five bytes makes the saved bytes unreadable or too short
    // for the record's sizes.
    writeAll(store.backupFile(first.backup), "short");
    try {
        store.restore(first.backup);
        FAIL() << "restored from damaged files";
    } catch (const TagWriteError& e) {
        EXPECT_EQ(e, TagWriteError::io("the backup files are missing or damaged."));
    }
    // The refusal happens before any write, so the file keeps the second write's bytes.
    EXPECT_EQ(readAll(wav.path), now);
}

}  // namespace

namespace {

// Six threads write at once, odd ones through a symlink; the lock must treat both paths as one
// file. Otherwise two writes could start from the same bytes or fail.
TEST(TagWriteLock, SimultaneousWritesOfOneFileRunOneAfterTheOther) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("lock"));
    const Fixture mp3 = makeMp3(folder, "a.mp3", {});
    if (!mp3.skipReason.isEmpty()) GTEST_SKIP() << mp3.skipReason.toStdString();
    const QString link = folder + "/link.mp3";
    ASSERT_TRUE(QFile::link(mp3.path, link));
    TagBackupStore store(folder + "/backups");
    // Through the file and through a link to it: the same file, so the same lock.
    std::vector<std::thread> writers;
    // Atomic because the threads increment it concurrently.
    std::atomic<int> failures{0};
    for (int i = 0; i < 6; ++i) {
        writers.emplace_back([&, i] {
            TagEdit edit;
            edit.set[TagKey::title] = QStringLiteral("Writer %1").arg(i);
            try {
                TagWriter::write(i % 2 ? link : mp3.path, edit, "Race", std::nullopt, store);
            } catch (const std::exception&) {
                ++failures;
            }
        });
    }
    for (std::thread& t : writers) t.join();
    EXPECT_EQ(failures.load(), 0) << "a write was refused although it only waited for another";
    // Each write backed up the state the previous one left: the backups chain up.
    const auto records = store.all();
    ASSERT_EQ(records.size(), 6);
    QSet<QString> states;
    // `originalFileSHA` hashes the file before each write, so six distinct hashes mean each write
    // saw the previous one's result.
    for (const TagBackupRecord& r : records) states.insert(r.originalFileSHA);
    EXPECT_EQ(states.size(), 6) << "two writes started from the same state";
    // Whichever writer ran last, the title is one of the writers' titles.
    EXPECT_TRUE(TagReader::read(mp3.path).value(TagKey::title).startsWith(QStringLiteral("Writer ")));
}

// A backup is one file; backups saved earlier as three files (record, prefix, suffix) are still
// listed, restored (and marked) and removed.
TEST(TagBackupStore, BackupsInThreeFilesStillWork) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("store"));
    const Fixture mp3 = makeMp3(folder, "a.mp3", {Mp3Tag::V23, true});
    if (!mp3.skipReason.isEmpty()) GTEST_SKIP() << mp3.skipReason.toStdString();
    TagBackupStore store(folder + "/backups");
    const QByteArray original = readAll(mp3.path);
    const TagWriteResult written = TagWriter::write(mp3.path, title("Changed"), "One", std::nullopt, store);
    // The current layout puts one backup in one file; hidden files are counted too, so nothing
    // else may be written beside it.
    EXPECT_EQ(QDir(store.folder()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // The same backup as an earlier version saved it.
    const TagBackupRecord& r = written.backup;
    // The three-file layout names its files after the record ID in the store folder.
    const QString base = store.folder() + "/" + r.id;
    ASSERT_TRUE(writeAll(base + ".prefix", *store.prefixBytes(r)));
    ASSERT_TRUE(writeAll(base + ".suffix", *store.suffixBytes(r)));
    ASSERT_TRUE(writeAll(base + ".json", TagBackupRecords::encode(r)));
    // Removing the single file leaves only the three-file form for the store to find.
    ASSERT_TRUE(QFile::remove(store.backupFile(r)));

    ASSERT_EQ(store.all().size(), 1);
    EXPECT_EQ(store.all().first().id, r.id);
    // Restoring adds a new backup of the current state, so the file then has two records.
    store.restore(store.all().first(), std::nullopt, "Undo");
    EXPECT_EQ(readAll(mp3.path), original);
    const auto records = store.records(mp3.path);
    ASSERT_EQ(records.size(), 2);
    // Records are newest first, so the last is the original one, now marked as restored.
    EXPECT_TRUE(records.last().restoredAt);
    // Removing a three-file backup deletes all three of its files, leaving only the backup the
    // restore made.
    store.remove(records.last());
    EXPECT_FALSE(QFile::exists(base + ".json"));
    EXPECT_FALSE(QFile::exists(base + ".prefix"));
    EXPECT_FALSE(QFile::exists(base + ".suffix"));
    EXPECT_EQ(store.all().size(), 1);
}

}  // namespace
