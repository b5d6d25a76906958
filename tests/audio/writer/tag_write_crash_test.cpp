// A write killed (SIGKILL) at any moment leaves the file either as it was or as the write
// makes it, never anything in between, and the backup store readable and consistent.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "audio/reader/core/file_bytes.h"
#include "audio/writer/tag_backup_store.h"
#include "audio/writer/tag_writer.h"
#include "audio/writer/writer_fixtures.h"
#include "audio/writer/writer_test_files.h"
#include "support/temp_env.h"

using namespace writertest;

namespace {

TagEdit crashEdit() {
    TagEdit edit;
    edit.set[TagKey::title] = QStringLiteral("After the crash");
    edit.set[TagKey::artist] = QStringLiteral("Someone");
    return edit;
}

// Writes in a child process and kills it after `delay` (without one, lets it finish);
// returns false if it could not fork.
bool writeAndKill(const QString& path, const QString& backups, std::optional<std::chrono::microseconds> delay) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        try {
            TagBackupStore store(backups);
            TagWriter::write(path, crashEdit(), "Crash test", std::nullopt, store);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    if (delay) {
        ::usleep(static_cast<useconds_t>(delay->count()));
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return true;
}

TEST(TagWriteCrash, KilledAtManyPointsTheFileIsOldOrNew) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("crash"));
    const Fixture fixture = makeWav(folder, "big.wav", {true, true, true, true, true, 180.0});  // about 32 MB
    if (!fixture.skipReason.isEmpty()) GTEST_SKIP() << fixture.skipReason.toStdString();
    const QString original = folder + "/original.wav";
    ASSERT_TRUE(QFile::copy(fixture.path, original));
    const QString oldSHA = *FileBytes::sha256(original);

    // The file as a finished write makes it, and how long the write takes.
    const QString reference = folder + "/reference/big.wav";
    QDir().mkpath(folder + "/reference");
    ASSERT_TRUE(QFile::copy(original, reference));
    const auto start = std::chrono::steady_clock::now();
    TagWriter::write(reference, crashEdit(), "Reference", std::nullopt, TagBackupStore(folder + "/reference-backups"));
    const auto duration =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    const QString newSHA = *FileBytes::sha256(reference);
    ASSERT_NE(oldSHA, newSHA);

    const QString backups = folder + "/backups";
    constexpr int kPoints = 24;
    int sawOld = 0;
    int sawNew = 0;
    for (int i = 0; i <= kPoints + 1; ++i) {
        QFile::remove(fixture.path);
        ASSERT_TRUE(QFile::copy(original, fixture.path));
        // From the very start to a little past the expected end of the write, and once not
        // at all: however slow the machine, one write ends.
        const auto delay = i <= kPoints ? std::optional(duration * i * 11 / (10 * kPoints)) : std::nullopt;
        ASSERT_TRUE(writeAndKill(fixture.path, backups, delay));
        const auto now = FileBytes::sha256(fixture.path);
        const std::string when = delay ? "a kill at " + std::to_string(delay->count()) + " µs" : "a finished write";
        ASSERT_TRUE(now) << "the file is gone after " << when;
        ASSERT_TRUE(*now == oldSHA || *now == newSHA) << when << " left a third state";
        (*now == oldSHA ? sawOld : sawNew)++;
        // A killed write may leave its temporary file; the file's folder is otherwise as before.
        for (const QString& left : leftoverTemporaryFiles(folder)) QFile::remove(folder + "/" + left);
    }
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);

    // Every listed backup is whole: its saved bytes have the sizes its record gives.
    TagBackupStore store(backups);
    const auto records = store.all();
    EXPECT_GE(records.size(), sawNew);
    for (const TagBackupRecord& r : records) {
        EXPECT_EQ(static_cast<std::uint64_t>(store.prefixBytes(r).value_or("").size()), r.audioStart)
            << r.id.toStdString();
        EXPECT_EQ(static_cast<std::uint64_t>(store.suffixBytes(r).value_or("").size()),
                  r.originalSize - r.audioStart - r.audioLength)
            << r.id.toStdString();
        EXPECT_EQ(r.originalFileSHA, oldSHA);
    }
    // And the newest one still restores the original, byte for byte.
    if (!records.isEmpty() && *FileBytes::sha256(fixture.path) == newSHA) {
        store.restore(records.first());
        EXPECT_EQ(*FileBytes::sha256(fixture.path), oldSHA);
    }
}

// A batch of several files killed at every checkpoint of every file (another process, which
// kills itself there): every file is as it was or as the batch writes it, no file is replaced
// before every backup of its group is on disk, and every file that was replaced has its backup
// listed, whole, restoring the file byte for byte.
TEST(TagWriteCrash, ABatchKilledAtEveryCheckpoint) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("batchcrash"));
    const QString music = folder + "/music";
    QDir().mkpath(music);
    const Fixture fixtures[] = {makeMp3(folder, "a.mp3", {Mp3Tag::V23, true}), makeMp3(folder, "b.mp3", {Mp3Tag::None}),
                                makeWav(folder, "c.wav", {}), makeFlac(folder, "d.flac", {})};
    for (const Fixture& f : fixtures)
        if (!f.skipReason.isEmpty()) GTEST_SKIP() << f.skipReason.toStdString();
    const int files = static_cast<int>(std::size(fixtures));

    // Each file as it was and as the batch writes it.
    QStringList paths;
    std::vector<QByteArray> oldBytes;
    std::vector<QString> oldSHA;
    std::vector<QString> newSHA;
    for (const Fixture& f : fixtures) {
        paths << music + "/" + QFileInfo(f.path).fileName();
        oldBytes.push_back(readAll(f.path));
        oldSHA.push_back(*FileBytes::sha256(f.path));
        TagWriter::write(f.path, crashEdit(), "Reference", std::nullopt, TagBackupStore(folder + "/reference"));
        newSHA.push_back(*FileBytes::sha256(f.path));
    }

    struct KillPoint {
        WriteStage stage;
        int pass;  // 0: the batch runs to its end
    };
    std::vector<KillPoint> points{{WriteStage::Build, 0}, {WriteStage::Flush, 1}, {WriteStage::Folders, 1}};
    for (WriteStage stage :
         {WriteStage::Build, WriteStage::Assemble, WriteStage::Verify, WriteStage::Backup, WriteStage::Replace})
        for (int pass = 1; pass <= files; ++pass) points.push_back({stage, pass});

    int run = 0;
    for (const KillPoint& point : points) {
        const std::string where =
            "stage " + std::to_string(static_cast<int>(point.stage)) + ", pass " + std::to_string(point.pass);
        for (int i = 0; i < files; ++i) ASSERT_TRUE(writeAll(paths[i], oldBytes[size_t(i)]));
        const QString backups = folder + "/backups-" + QString::number(++run);
        const int status = writertest::run(
            QStringLiteral(TAG_WRITE_HELPER),
            QStringList{"batch", backups, QString::number(static_cast<int>(point.stage)), QString::number(point.pass)} +
                paths);
        EXPECT_EQ(status, point.pass == 0 ? 0 : -1) << where;

        int replaced = 0;
        TagBackupStore store(backups);
        const auto records = store.all();
        for (const TagBackupRecord& r : records) {
            EXPECT_EQ(static_cast<std::uint64_t>(store.prefixBytes(r).value_or("").size()), r.audioStart) << where;
            EXPECT_EQ(static_cast<std::uint64_t>(store.suffixBytes(r).value_or("").size()),
                      r.originalSize - r.audioStart - r.audioLength)
                << where;
        }
        for (int i = 0; i < files; ++i) {
            const auto now = FileBytes::sha256(paths[i]);
            ASSERT_TRUE(now) << where << ": " << paths[i].toStdString() << " is gone";
            ASSERT_TRUE(*now == oldSHA[size_t(i)] || *now == newSHA[size_t(i)])
                << where << ": " << paths[i].toStdString() << " is in a third state";
            if (*now == oldSHA[size_t(i)]) continue;
            ++replaced;
            const auto backup = store.latest(paths[i]);
            ASSERT_TRUE(backup) << where << ": " << paths[i].toStdString() << " was replaced without a backup";
            EXPECT_EQ(backup->originalFileSHA, oldSHA[size_t(i)]) << where;
            store.restore(*backup);
            EXPECT_EQ(readAll(paths[i]), oldBytes[size_t(i)]) << where << ": " << paths[i].toStdString();
        }
        // Nothing is replaced before the group's backups are on disk; then the files are replaced
        // at once (how many before the kill lands is up to the threads).
        if (point.pass > 0 && point.stage < WriteStage::Replace) {
            EXPECT_EQ(replaced, 0) << where;
        }
        if (point.pass == 0 || point.stage == WriteStage::Folders) {
            EXPECT_EQ(replaced, files) << where;
        }
        for (const QString& left : leftoverTemporaryFiles(music)) QFile::remove(music + "/" + left);
    }
}

}  // namespace
