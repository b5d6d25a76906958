// The rewrite every write and restore goes through, raced by what can happen to a file
// meanwhile: another process writing it, a link re-pointed, a change that sets the
// modification time back, the file or its folder removed, a backup folder that runs full.
#include "audio/writer/file_rewrite.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

#include "audio/reader/core/file_bytes.h"
#include "audio/reader/core/qt_printers.h"
#include "audio/reader/tag_reader.h"
#include "audio/writer/rewrite_leftovers.h"
#include "audio/writer/tag_backup_store.h"
#include "audio/writer/tag_write_error.h"
#include "audio/writer/tag_writer.h"
#include "audio/writer/writer_fixtures.h"
#include "audio/writer/writer_test_files.h"
#include "platform/parallel.h"
#include "platform/posix_file.h"
#include "platform/sha256.h"
#include "platform/temporary_name.h"
#include "support/temp_env.h"

using namespace writertest;

namespace {

const QString kGone = QStringLiteral("the file was moved or deleted while it was being written.");

// Replaces the file behind `rewrite` with `bytes`, backing up its whole content as "audio".
TagBackupRecord replaceWith(const FileRewrite& rewrite, const QByteArray& bytes, const TagBackupStore& store) {
    NewFile file = rewrite.assemble({FilePiece::bytes(bytes)});
    FileMetadata meta(rewrite.path(), AudioContainer::mp3);
    meta.tech.fileSize = rewrite.original().size();
    meta.tech.audioLength = meta.tech.fileSize;
    return rewrite.commit(file, [&] {
        return store.begin(rewrite.original(), rewrite.path(), meta, "file", "audio", "Test", std::nullopt);
    });
}

TEST(FileRewrite, KeepsPermissionsAndFollowsLinks) {
    const QString dir = testsupport::makeTempDir(QStringLiteral("rewrite"));
    const QString target = dir + "/song.mp3";
    const QString link = dir + "/link.mp3";
    ASSERT_TRUE(writeAll(target, "old"));
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(target, link));
    const TagBackupStore store(dir + "/backups");
    {
        const FileRewrite rewrite(link, nullptr);
        EXPECT_EQ(rewrite.resolved(), QFileInfo(target).canonicalFilePath());
        replaceWith(rewrite, "new", store);
    }
    EXPECT_EQ(readAll(target), "new");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(store.all().size(), 1);
    EXPECT_TRUE(leftoverTemporaryFiles(dir).isEmpty());
}

TEST(FileRewrite, AFileChangedUnderItIsLeftAsItIs) {
    struct Case {
        const char* name;
        std::function<void(const QString& path, const FileIdentity& before)> change;
        QString error;  // the text the refusal carries; empty: any "changed" text
    };
    const Case cases[] = {
        {"grown", [](const QString& path, const FileIdentity&) { writeAll(path, "theirs, longer"); }, {}},
        // No program can set the change time back; the modification time can be.
        {"same size, modification time set back",
         [](const QString& path, const FileIdentity& before) {
             writeAll(path, "OLD");
             const timespec times[2] = {{0, UTIME_OMIT},
                                        {before.mtimeNanoseconds / 1000000000, before.mtimeNanoseconds % 1000000000}};
             ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
         },
         {}},
        {"replaced by another file",
         [](const QString& path, const FileIdentity&) {
             writeAll(path + ".other", "old");
             QFile::remove(path);
             QFile::rename(path + ".other", path);
         },
         {}},
        {"deleted", [](const QString& path, const FileIdentity&) { QFile::remove(path); }, kGone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = testsupport::makeTempDir(QStringLiteral("changed"));
        const QString path = dir + "/song.mp3";
        ASSERT_TRUE(writeAll(path, "old"));
        const TagBackupStore store(dir + "/backups");
        const FileRewrite rewrite(path, nullptr);
        NewFile file = rewrite.assemble({FilePiece::bytes("new")});
        c.change(path, rewrite.identity());
        const QByteArray changed = readAll(path);
        try {
            FileMetadata meta(path, AudioContainer::mp3);
            meta.tech.fileSize = meta.tech.audioLength = 3;
            rewrite.commit(file, [&] {
                return store.begin(rewrite.original(), path, meta, "file", "audio", "Test", std::nullopt);
            });
            ADD_FAILURE() << "a changed file was replaced";
        } catch (const TagWriteError& e) {
            EXPECT_EQ(e.kind(), TagWriteError::Kind::Io);
            if (c.error.isEmpty())
                EXPECT_TRUE(e.detail().contains("changed on disk")) << e.what();
            else
                EXPECT_EQ(e.detail(), c.error);
        }
        EXPECT_EQ(readAll(path), changed);
        EXPECT_EQ(QFile::exists(path), !changed.isEmpty());
        EXPECT_TRUE(store.all().isEmpty());
    }
}

// The same file changed by two programs at once: each write waits for the other, so every
// write that reports success started from the state the one before it left.
TEST(FileRewrite, TwoProcessesWritingOneFileLoseNothing) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("processes"));
    const Fixture mp3 = makeMp3(folder, "a.mp3", {});
    if (!mp3.skipReason.isEmpty()) GTEST_SKIP() << mp3.skipReason.toStdString();
    const QString backups = folder + "/backups";
    constexpr int kWrites = 25;
    QProcess titles;
    QProcess artists;
    titles.start(TAG_WRITE_HELPER, {mp3.path, backups, "title", "Title", QString::number(kWrites)});
    artists.start(TAG_WRITE_HELPER, {mp3.path, backups, "artist", "Artist", QString::number(kWrites)});
    ASSERT_TRUE(titles.waitForFinished(60000) && artists.waitForFinished(60000));
    EXPECT_EQ(titles.exitCode(), 0) << titles.readAllStandardOutput().toStdString();
    EXPECT_EQ(artists.exitCode(), 0) << artists.readAllStandardOutput().toStdString();

    const auto records = TagBackupStore(backups).all();
    ASSERT_EQ(records.size(), 2 * kWrites);
    QSet<QString> states;
    for (const TagBackupRecord& r : records) states.insert(r.originalFileSHA);
    EXPECT_EQ(states.size(), 2 * kWrites) << "two writes started from the same state: one change was lost";
    const FileMetadata meta = TagReader::read(mp3.path);
    EXPECT_EQ(meta.value(TagKey::title), QStringLiteral("Title %1").arg(kWrites));
    EXPECT_EQ(meta.value(TagKey::artist), QStringLiteral("Artist %1").arg(kWrites));
}

// Two files with the same audio and tags of the same size, and a link that keeps jumping
// between them while writes go through it: no file ever gets the other's tags, and every
// backup holds the bytes of the file whose checksum it records.
TEST(FileRewrite, ALinkRepointedDuringWritesNeverMixesTwoFiles) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("relink"));
    const Fixture a = makeMp3(folder, "a.mp3", {});
    if (!a.skipReason.isEmpty()) GTEST_SKIP() << a.skipReason.toStdString();
    const TagBackupStore setup(folder + "/setup");
    TagEdit artist;
    artist.set[TagKey::artist] = QStringLiteral("Artist A");
    TagWriter::write(a.path, artist, "Setup", std::nullopt, setup);
    const QString b = folder + "/b.mp3";
    ASSERT_TRUE(QFile::copy(a.path, b));
    artist.set[TagKey::artist] = QStringLiteral("Artist B");
    TagWriter::write(b, artist, "Setup", std::nullopt, setup);
    const FileMetadata before = TagReader::read(a.path);
    const QByteArray audio =
        FileBytes::read(a.path, before.tech.audioStart, static_cast<int64_t>(before.tech.audioLength));

    const QString link = folder + "/link.mp3";
    ASSERT_TRUE(QFile::link(a.path, link));
    std::atomic<bool> stop{false};
    std::thread flipper([&] {
        const QByteArray next = QFile::encodeName(folder + "/next.mp3");
        const QByteArray linkName = QFile::encodeName(link);
        for (int i = 0; !stop; ++i) {
            const QByteArray target = QFile::encodeName(i % 2 ? b : a.path);
            ::unlink(next.constData());
            if (::symlink(target.constData(), next.constData()) == 0) ::rename(next.constData(), linkName.constData());
        }
    });
    const TagBackupStore store(folder + "/backups");
    QList<TagWriteResult> written;
    for (int i = 0; i < 40; ++i) {
        TagEdit title;
        title.set[TagKey::title] = QStringLiteral("Title %1").arg(i);
        try {
            written.append(TagWriter::write(link, title, "Race", std::nullopt, store));
        } catch (const TagWriteError&) {
            // A write that notices the link moved refuses; that is fine.
        }
    }
    stop = true;
    flipper.join();

    EXPECT_EQ(TagReader::read(a.path).value(TagKey::artist), QStringLiteral("Artist A"));
    EXPECT_EQ(TagReader::read(b).value(TagKey::artist), QStringLiteral("Artist B"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_FALSE(written.isEmpty());
    for (const TagWriteResult& result : written) {
        const TagBackupRecord& r = result.backup;
        const QByteArray whole = store.prefixBytes(r).value_or("") + audio + store.suffixBytes(r).value_or("");
        EXPECT_EQ(Sha256::hex(whole.constData(), static_cast<size_t>(whole.size())), r.originalFileSHA)
            << "the backup of " << r.id.toStdString() << " holds another file's bytes";
    }
}

TEST(FileRewrite, AFileGoneDuringAWriteIsSaidToBeGone) {
    const std::pair<const char*, std::function<void(const QString& file)>> cases[] = {
        {"file deleted", [](const QString& file) { QFile::remove(file); }},
        {"folder removed", [](const QString& file) { QDir(QFileInfo(file).absolutePath()).removeRecursively(); }},
    };
    for (const auto& [name, remove] : cases) {
        SCOPED_TRACE(name);
        const QString root = testsupport::makeTempDir(QStringLiteral("gone"));
        const QString folder = root + "/music";
        QDir().mkpath(folder);
        const Fixture mp3 = makeMp3(folder, "a.mp3", {});
        if (!mp3.skipReason.isEmpty()) GTEST_SKIP() << mp3.skipReason.toStdString();
        const TagBackupStore store(root + "/backups");
        WriteCheckpoints checkpoints;
        checkpoints.reached = [&](WriteStage stage, const QString&) {
            if (stage == WriteStage::Assemble) remove(mp3.path);
        };
        TagEdit edit;
        edit.set[TagKey::title] = QStringLiteral("Never");
        try {
            TagWriter::write(mp3.path, edit, "Test", std::nullopt, store, &checkpoints);
            ADD_FAILURE() << "the write succeeded";
        } catch (const TagWriteError& e) {
            EXPECT_EQ(e, TagWriteError::io(kGone));
        }
        EXPECT_FALSE(QFile::exists(mp3.path)) << "the write brought a deleted file back";
        EXPECT_TRUE(store.all().isEmpty());
        if (QFileInfo(folder).isDir()) {
            EXPECT_TRUE(leftoverTemporaryFiles(folder).isEmpty());
        }
    }
}

// A backup folder on a file system that is full: the write is refused, the file unchanged,
// and nothing of the backup is left (run in a mount namespace of its own, where a tiny
// in-memory file system can be mounted without privileges; skipped where that is not allowed).
TEST(FileRewrite, ABackupThatRunsOutOfSpaceLeavesNothing) {
    if (!haveTool("unshare")) GTEST_SKIP() << "unshare is missing";
    const QString folder = testsupport::makeTempDir(QStringLiteral("full"));
    const Fixture mp3 = makeMp3(folder, "a.mp3", {});
    if (!mp3.skipReason.isEmpty()) GTEST_SKIP() << mp3.skipReason.toStdString();
    // A tag of some 40 kB, more than the backup folder holds.
    TagEdit lyrics;
    lyrics.set[TagKey::lyrics] = QString(40000, QLatin1Char('x'));
    TagWriter::write(mp3.path, lyrics, "Setup", std::nullopt, TagBackupStore(folder + "/setup"));
    const QByteArray before = readAll(mp3.path);
    const QString backups = folder + "/backups";
    QDir().mkpath(backups);

    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=16k tmpfs \"$1\" || exit 3; \"$2\" \"$3\" \"$1\" title Full 1; echo \"left $(ls -A "
        "\"$1\" "
        "| wc -l)\"");
    QByteArray out;
    const int status = run("unshare", {"-rm", "sh", "-c", script, "sh", backups, TAG_WRITE_HELPER, mp3.path}, &out);
    if (status == 3 || !out.contains("left ")) GTEST_SKIP() << "no mount namespace here";
    const QList<QByteArray> lines = out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << out.toStdString();
    EXPECT_EQ(QString::fromUtf8(lines[0]),
              TagWriteError::io("the tag backup could not be saved (no space left on device); the file was not "
                                "changed.")
                  .text());
    EXPECT_EQ(lines[1], "left 0") << "the backup left files behind";
    EXPECT_EQ(readAll(mp3.path), before);
    EXPECT_TRUE(leftoverTemporaryFiles(folder).isEmpty());
}

// Texts of the C library stand inside English messages: they are its English texts, whatever
// the user's language (here German, made for the test where the locale sources are installed).
TEST(FileRewrite, SystemErrorTextsAreEnglishInAnyLanguage) {
    const QString locales = testsupport::makeTempDir(QStringLiteral("locales"));
    if (!haveTool("localedef") || run("localedef", {"-i", "de_DE", "-f", "UTF-8", locales + "/de_DE.UTF-8"}) < 0 ||
        !QFileInfo(locales + "/de_DE.UTF-8").isDir())
        GTEST_SKIP() << "no German locale can be made here";
    const QByteArray previous = qgetenv("LOCPATH");
    qputenv("LOCPATH", QFile::encodeName(locales));
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr &&
                        std::strcmp(std::strerror(ENOENT), "No such file or directory") != 0;
    const QString text = PosixFile::errnoSentence(ENOENT);
    std::setlocale(LC_ALL, saved.c_str());
    qputenv("LOCPATH", previous);
    if (!german) GTEST_SKIP() << "the C library has no German texts here";
    EXPECT_EQ(text, QStringLiteral("no such file or directory."));
}

// A batch of large files (copied and hashed on several threads, inside the batch's own threads)
// and a small one: every file gets its title over the same audio, and its backup and result
// the checksums of the file and the audio it had.
TEST(TagWriteBatch, LargeAndSmallFilesTogether) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("batchlarge"));
    const Fixture large = makeWav(folder, "large-1.wav", {.seconds = 60.0});  // about 10 MB
    const Fixture small = makeMp3(folder, "small.mp3", {});
    if (!large.skipReason.isEmpty()) GTEST_SKIP() << large.skipReason.toStdString();
    if (!small.skipReason.isEmpty()) GTEST_SKIP() << small.skipReason.toStdString();
    const QString paths[] = {large.path, folder + "/large-2.wav", small.path, folder + "/large-3.wav"};
    ASSERT_TRUE(QFile::copy(large.path, paths[1]));
    ASSERT_TRUE(QFile::copy(large.path, paths[3]));
    ASSERT_GT(QFileInfo(large.path).size(), 8 * 1024 * 1024);
    std::vector<TagWriteRequest> requests;
    std::vector<std::uint64_t> audioLength;
    std::vector<QString> fileSHA;
    std::vector<QString> audioSHA;
    for (const QString& path : paths) {
        TagEdit edit;
        edit.set[TagKey::title] = "Batch " + QFileInfo(path).fileName();
        requests.push_back({path, edit});
        const FileMetadata before = TagReader::read(path);
        audioLength.push_back(before.tech.audioLength);
        fileSHA.push_back(*FileBytes::sha256(path));
        audioSHA.push_back(
            *FileBytes::sha256(path, ByteRange{before.tech.audioStart, before.tech.audioStart + audioLength.back()}));
    }
    TagBackupStore store(folder + "/backups");
    std::vector<std::optional<TagWriteResult>> results(requests.size());
    TagWriter::writeAll(requests, "Batch", QStringLiteral("B2"), store, [&](size_t i, TagWriteOutcome&& outcome) {
        EXPECT_FALSE(outcome.error) << i;
        results[i] = outcome.result;
    });
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(paths[i].toStdString());
        ASSERT_TRUE(results[i]);
        const FileMetadata after = TagReader::read(paths[i]);
        EXPECT_EQ(after.value(TagKey::title), requests[i].edit.set.at(TagKey::title));
        EXPECT_EQ(after.tech.audioLength, audioLength[i]);
        EXPECT_EQ(*FileBytes::sha256(paths[i],
                                     ByteRange{after.tech.audioStart, after.tech.audioStart + after.tech.audioLength}),
                  audioSHA[i]);
        EXPECT_EQ(results[i]->audioSHA, audioSHA[i]);
        EXPECT_EQ(results[i]->backup.audioSHA, audioSHA[i]);
        EXPECT_EQ(results[i]->backup.originalFileSHA, fileSHA[i]);
    }
    EXPECT_EQ(store.batch("B2").size(), 4);
    EXPECT_TRUE(leftoverTemporaryFiles(folder).isEmpty());
}

// A batch commits one group of files (flushing them, waiting for the disk) while it prepares
// the next: no preparation may wait on the committing thread. Each commit here is held until
// every file of the group prepared alongside it is verified; a preparation queued behind the
// commit would hold it for good.
TEST(TagWriteBatch, TheNextGroupIsPreparedWhileACommitWaits) {
    if (Parallel::poolSize() < 2) GTEST_SKIP() << "a commit and a preparation at once need two threads";
    const QString folder = testsupport::makeTempDir(QStringLiteral("batchgroups"));
    const Fixture one = makeMp3(folder, "song-0.mp3", {});
    if (!one.skipReason.isEmpty()) GTEST_SKIP() << one.skipReason.toStdString();
    // Groups of 4, 8, 16, 32, 64 and 128 files: the later ones are large enough that a
    // commit handed a share of the preparations would hold several.
    std::vector<size_t> groupEnds;
    for (size_t size = 4, end = 0; size <= 128; size *= 2) groupEnds.push_back(end += size);
    std::vector<TagWriteRequest> requests;
    for (size_t i = 0; i < groupEnds.back(); ++i) {
        const QString path = folder + QStringLiteral("/song-%1.mp3").arg(i);
        if (i > 0) {
            ASSERT_TRUE(QFile::copy(one.path, path));
        }
        TagEdit edit;
        edit.set[TagKey::title] = QStringLiteral("Title %1").arg(i);
        requests.push_back({path, edit});
    }
    std::mutex mutex;
    std::condition_variable changed;
    size_t verified = 0;
    size_t commits = 0;
    bool heldForGood = false;
    WriteCheckpoints checkpoints;
    checkpoints.reached = [&](WriteStage stage, const QString&) {
        std::unique_lock lock(mutex);
        if (stage == WriteStage::Verify) {
            ++verified;
            changed.notify_all();
        } else if (stage == WriteStage::Flush) {
            const size_t preparedAlongside = groupEnds[std::min(++commits, groupEnds.size() - 1)];
            if (!heldForGood &&
                !changed.wait_for(lock, std::chrono::seconds(60), [&] { return verified >= preparedAlongside; }))
                heldForGood = true;
        }
    };
    TagBackupStore store(folder + "/backups");
    size_t failed = 0;
    TagWriter::writeAll(
        requests, "Batch", QStringLiteral("B3"), store,
        [&](size_t, TagWriteOutcome&& outcome) { failed += outcome.error ? 1 : 0; }, {}, &checkpoints);
    EXPECT_FALSE(heldForGood) << "a commit waited a minute for a preparation behind it";
    EXPECT_EQ(commits, groupEnds.size());
    EXPECT_EQ(failed, 0u);
    EXPECT_EQ(TagReader::read(requests.back().url).value(TagKey::title), QStringLiteral("Title 251"));
}

// Several writes as one batch: each outcome in request order, a failure kept to its own write,
// a file named twice written in order (the second write builds on the first), and a stop
// asked for on seeing the first outcome ends the batch after the writes already under way.
TEST(TagWriteBatch, OutcomesInOrderAFileTwiceInOrderAndAStop) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("batch"));
    const Fixture a = makeMp3(folder, "a.mp3", {});
    const Fixture b = makeMp3(folder, "b.mp3", {});
    if (!a.skipReason.isEmpty()) GTEST_SKIP() << a.skipReason.toStdString();
    TagBackupStore store(folder + "/backups");
    const auto edit = [](TagKey key, const QString& value) {
        TagEdit e;
        e.set[key] = value;
        return e;
    };
    const std::vector<TagWriteRequest> requests = {
        {a.path, edit(TagKey::title, "First")},
        {b.path, edit(TagKey::title, "B")},
        {folder + "/missing.mp3", edit(TagKey::title, "Never")},
        {a.path, edit(TagKey::artist, "Second")},
    };
    std::vector<size_t> order;
    std::vector<bool> failed;
    const size_t done =
        TagWriter::writeAll(requests, "Batch", QStringLiteral("B1"), store, [&](size_t i, TagWriteOutcome&& outcome) {
            order.push_back(i);
            failed.push_back(outcome.error != nullptr);
            if (outcome.result) {
                EXPECT_EQ(outcome.result->url, requests[i].url);
            }
        });
    EXPECT_EQ(done, 4u);
    EXPECT_EQ(order, (std::vector<size_t>{0, 1, 2, 3}));
    EXPECT_EQ(failed, (std::vector<bool>{false, false, true, false}));
    const FileMetadata meta = TagReader::read(a.path);
    EXPECT_EQ(meta.value(TagKey::title), QStringLiteral("First"));
    EXPECT_EQ(meta.value(TagKey::artist), QStringLiteral("Second"));
    EXPECT_EQ(store.batch("B1").size(), 3);
    EXPECT_TRUE(leftoverTemporaryFiles(folder).isEmpty());

    // Stopped on the first outcome: the first group is finished, nothing after it is written.
    std::vector<TagWriteRequest> many;
    for (int i = 0; i < 12; ++i) {
        const QString path = folder + QStringLiteral("/many-%1.mp3").arg(i);
        ASSERT_TRUE(QFile::copy(b.path, path));
        many.push_back({path, edit(TagKey::title, "Stopped")});
    }
    std::stop_source stop;
    const size_t stopped = TagWriter::writeAll(
        many, "Batch", QStringLiteral("B2"), store, [&](size_t, TagWriteOutcome&&) { stop.request_stop(); },
        stop.get_token());
    EXPECT_GE(stopped, 1u);
    EXPECT_LT(stopped, many.size());
    for (size_t i = 0; i < many.size(); ++i)
        EXPECT_EQ(TagReader::read(many[i].url).value(TagKey::title) == "Stopped", i < stopped) << i;
    EXPECT_EQ(size_t(store.batch("B2").size()), stopped);
}

// Before a group's files replace their masters, the batch hears of them (with their backups)
// while none of them is in place yet; when it refuses, none is replaced and their backups go,
// and the batch's other groups are written as usual.
TEST(TagWriteBatch, EachGroupIsToldBeforeItsFilesAreReplacedAndARefusalReplacesNothing) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("told"));
    const Fixture source = makeMp3(folder, "source.mp3", {});
    if (!source.skipReason.isEmpty()) GTEST_SKIP() << source.skipReason.toStdString();
    TagBackupStore store(folder + "/backups");
    std::vector<TagWriteRequest> requests;
    for (int i = 0; i < 12; ++i) {  // groups of 4 and 8
        const QString path = folder + QStringLiteral("/file-%1.mp3").arg(i);
        ASSERT_TRUE(QFile::copy(source.path, path));
        TagEdit edit;
        edit.set[TagKey::title] = QStringLiteral("Told");
        requests.push_back({path, edit});
    }
    std::vector<std::vector<size_t>> told;
    QStringList backupIDs;
    const auto aboutToReplace = [&](const std::vector<TagWriter::ReplacingWrite>& writes) {
        std::vector<size_t> group;
        for (const TagWriter::ReplacingWrite& write : writes) {
            group.push_back(write.index);
            backupIDs.append(write.backupID);
            EXPECT_NE(TagReader::read(requests[write.index].url).value(TagKey::title), QStringLiteral("Told"));
        }
        told.push_back(group);
        if (told.size() == 2) throw TagWriteError::io(QStringLiteral("refused."));
    };
    std::vector<bool> failed;
    TagWriter::writeAll(
        requests, "Batch", QStringLiteral("T1"), store,
        [&](size_t, TagWriteOutcome&& outcome) { failed.push_back(outcome.error != nullptr); }, {}, nullptr,
        aboutToReplace);

    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], (std::vector<size_t>{0, 1, 2, 3}));
    EXPECT_EQ(told[1], (std::vector<size_t>{4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(failed, (std::vector<bool>{false, false, false, false, true, true, true, true, true, true, true, true}));
    for (size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(TagReader::read(requests[i].url).value(TagKey::title) == QStringLiteral("Told"), i < 4) << i;
    QStringList kept;
    for (const TagBackupRecord& record : store.batch("T1")) kept.append(record.id);
    std::sort(kept.begin(), kept.end());
    QStringList first = backupIDs.mid(0, 4);
    std::sort(first.begin(), first.end());
    EXPECT_EQ(kept, first) << "the refused group keeps no backup";
    EXPECT_TRUE(leftoverTemporaryFiles(folder).isEmpty());
}

}  // namespace

// Many files on one file system are flushed together (that file system in one flush), a few
// one by one; each descriptor gets its own outcome, and one that cannot be flushed fails alone.
TEST(PosixFile, FlushesManyFilesTogetherAndFailsOnlyTheOneThatCannotBe) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("syncall"));
    std::vector<PosixFile> files;
    std::vector<int> fds;
    for (size_t i = 0; i < PosixFile::kWholeFileSystemFrom + 4; ++i) {
        files.emplace_back(::open(PosixFile::native(folder + "/f" + QString::number(i)), O_RDWR | O_CREAT, 0600));
        ASSERT_TRUE(files.back());
        ASSERT_EQ(PosixFile::writeAll(files.back().fd(), "bytes", 5), 0);
        fds.push_back(files.back().fd());
    }
    const PosixFile unflushable(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(unflushable);
    fds.push_back(unflushable.fd());
    fds.push_back(-1);
    for (const std::vector<int>& some : {fds, std::vector<int>(fds.begin() + 2, fds.begin() + 5)}) {
        const std::vector<int> errors = PosixFile::syncAll(some);
        ASSERT_EQ(errors.size(), some.size());
        for (size_t i = 0; i < some.size(); ++i)
            EXPECT_EQ(errors[i] != 0, some[i] == unflushable.fd()) << i << ": " << std::strerror(errors[i]);
    }
}

// What a killed rewrite leaves beside a master is removed when it is exactly a rewrite's new
// file (".<master>.cadenzo-tmp-" and 16 lower-case hexadecimal digits), a plain file, older
// than the program, and no rewrite holds the file it was to replace; anything else stays, a
// user's file that only looks like one above all.
TEST(RewriteLeftovers, RemovesOnlyOldNewFilesOfRewrites) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("leftovers"));
    ASSERT_TRUE(writeAll(folder + "/held.mp3", "being rewritten"));
    // A name so long that the new file's name carries only its beginning.
    const QString longMaster = QString(240, QLatin1Char('l')) + QStringLiteral(".mp3");
    ASSERT_TRUE(writeAll(folder + u'/' + longMaster, "being rewritten"));
    const QString cutName = TemporaryName::make(longMaster, TemporaryName::Kind::rewrite);
    ASSERT_LE(cutName.toUtf8().size(), 255);
    const std::time_t started = std::time(nullptr) - 60;
    struct Case {
        QString name;
        bool directory;
        bool old;
        bool removed;
    };
    const Case cases[] = {
        {".song.mp3.cadenzo-tmp-1a2b3c4d5e6f7a8b", false, true, true},
        {".song with spaces.flac.cadenzo-tmp-0000000000000000", false, true, true},
        {".gone.wav.cadenzo-tmp-ffffffffffffffff", false, true, true},  // its master is gone: still ours
        {TemporaryName::make("made.wav", TemporaryName::Kind::rewrite), false, true, true},
        {".song.mp3.cadenzo-tmp-00000000000a1b2c", false, false, false},  // newer than the program
        {".song.mp3.cadenzo-tmp-1a2b3c4d5e6f7a8", false, true, false},    // 15 digits
        {".song.mp3.cadenzo-tmp-1a2b3c4d5e6f7a8b9", false, true, false},  // 17 digits
        {".song.mp3.cadenzo-tmp-1A2B3C4D5E6F7A8B", false, true, false},   // upper case
        {".song.mp3.cadenzo-save-1a2b3c4d5e6f7a8b", false, true, false},  // a safe save's
        {".song.mp3.cadenzo-tmp-", false, true, false},
        // A user's files that look like the new files of older versions.
        {".mp3_001.mp3.cadenzo-beef", false, true, false},
        {".My Song.cadenzo-2024", false, true, false},
        {".song.mp3.cadenzo-1a2b3c4d5e6f7a8b", false, true, false},
        {"song.mp3.cadenzo-tmp-1a2b3c4d5e6f7a8b", false, true, false},   // not hidden
        {".cadenzo-tmp-1a2b3c4d5e6f7a8b", false, true, false},           // no master's name
        {".dir.mp3.cadenzo-tmp-1a2b3c4d5e6f7a8b", true, true, false},    // a folder
        {".held.mp3.cadenzo-tmp-1a2b3c4d5e6f7a8b", false, true, false},  // its master is being rewritten
        {cutName, false, true, false},                                   // so is the long one it was cut from
    };
    for (const Case& c : cases) {
        const QString path = folder + QLatin1Char('/') + c.name;
        if (c.directory) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else {
            ASSERT_TRUE(writeAll(path, "left behind"));
        }
        const std::time_t when = c.old ? started - 3600 : started + 30;
        const timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << c.name.toStdString();
    }
    // Rewrites of held.mp3 and of the long master hold their locks meanwhile.
    std::vector<PosixFile> held;
    for (const QString& master : {QStringLiteral("held.mp3"), longMaster}) {
        held.emplace_back(::open(QFile::encodeName(folder + u'/' + master).constData(), O_RDONLY | O_CLOEXEC));
        ASSERT_TRUE(held.back());
        ASSERT_EQ(::flock(held.back().fd(), LOCK_EX), 0);
    }

    int expected = 0;
    for (const Case& c : cases) expected += c.removed ? 1 : 0;
    EXPECT_EQ(RewriteLeftovers::sweepNow(folder, started), expected);
    held.clear();
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(folder + QLatin1Char('/') + c.name), !c.removed) << c.name.toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + "/held.mp3"));
}
