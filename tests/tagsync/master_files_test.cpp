// The one way to change a master: what the program caches about the file is forgotten after
// every write and restore, and each outcome is worded once for the toast and the batch log.
#include "tagsync/master_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "audio/reader/tag_reader.h"
#include "audio/writer/writer_fixtures.h"
#include "model/file_status.h"
#include "support/temp_env.h"
#include "tagsync/master_file_text.h"

namespace {

// An edit that sets only the title tag.
TagEdit titled(const QString& title) {
    TagEdit edit;
    edit.set[TagKey::title] = title;
    return edit;
}

// FileStatus caches "no file at `path`" (the file is moved away and back meanwhile), so that
// only a forgotten answer sees the file again.
void cacheAsMissing(const QString& path) {
    const QString aside = path + QStringLiteral(".aside");
    // Forgetting first makes the next exists() look at the disk instead of reusing an older
    // answer.
    FileStatus::shared().forget(path);
    ASSERT_TRUE(QFile::rename(path, aside));
    // The file is away now, so this answer is "missing" and stays cached.
    ASSERT_FALSE(FileStatus::shared().exists(path));
    ASSERT_TRUE(QFile::rename(aside, path));
    ASSERT_FALSE(FileStatus::shared().exists(path));  // still the cached answer
}

// Write, writeAll and restore are each checked the same way: the file is cached as missing first,
// so exists() turns true only if that call forgot the cache.
TEST(MasterFiles, EveryWriteAndRestoreForgetsWhatWasCachedAboutTheFile) {
    const QString folder = testsupport::makeTempDir(QStringLiteral("masterfiles"));
    const writertest::Fixture file = writertest::makeMp3(folder, QStringLiteral("mix.mp3"), {});
    // A fixture that could not be made carries a skip reason; the test then skips rather than
    // fails.
    if (!file.skipReason.isEmpty()) GTEST_SKIP() << file.skipReason.toStdString();
    const TagBackupStore backups(QDir(folder).filePath(QStringLiteral("Tag Backups")));

    // The original title is kept so the restore can be checked against it.
    const QString title = TagReader::read(file.path).value(TagKey::title);
    cacheAsMissing(file.path);
    // The backup taken by this first write holds the tags from before any change; the restore
    // below returns to them, past the batch write as well.
    const TagWriteResult written =
        MasterFiles::write(file.path, titled(QStringLiteral("One")), QStringLiteral("test"), std::nullopt, backups);
    EXPECT_TRUE(FileStatus::shared().exists(file.path));

    cacheAsMissing(file.path);
    const std::vector<TagWriteRequest> requests{{file.path, titled(QStringLiteral("Two"))}};
    size_t heard = 0;
    MasterFiles::writeAll(requests, QStringLiteral("test"), QStringLiteral("batch-1"), backups,
                          [&](size_t index, TagWriteOutcome&& outcome) {
                              EXPECT_EQ(index, 0u);
                              EXPECT_TRUE(outcome.result);
                              // Forgotten before the caller hears of the write.
                              EXPECT_TRUE(FileStatus::shared().exists(file.path));
                              ++heard;
                          });
    EXPECT_EQ(heard, 1u);
    EXPECT_EQ(TagReader::read(file.path).value(TagKey::title), QStringLiteral("Two"));

    cacheAsMissing(file.path);
    // restore returns the path of the file it restored.
    EXPECT_EQ(MasterFiles::restore(backups, written.backup, std::nullopt, QStringLiteral("undo")), file.path);
    EXPECT_TRUE(FileStatus::shared().exists(file.path));
    EXPECT_EQ(TagReader::read(file.path).value(TagKey::title), title);

    // A failed write forgets nothing and throws.
    cacheAsMissing(file.path);
    // The ".gone" path does not exist, so the write throws, and the real path's cached "missing"
    // answer must stay.
    EXPECT_ANY_THROW(MasterFiles::write(file.path + QStringLiteral(".gone"), titled(QStringLiteral("x")),
                                        QStringLiteral("test"), std::nullopt, backups));
    EXPECT_FALSE(FileStatus::shared().exists(file.path));
    // Clears the stale answer so later tests in the process start from the disk.
    FileStatus::shared().forget(file.path);
}

TEST(MasterFileText, ToastsAndLogLines) {
    // A count of 1 takes the singular "change"; 0 takes the plural.
    EXPECT_EQ(MasterFileText::wroteToast(1, QStringLiteral("/a/mix.wav")),
              QStringLiteral("Wrote 1 change to mix.wav — audio verified identical. Undo in History."));
    EXPECT_EQ(MasterFileText::wroteToast(0, QStringLiteral("/a/mix.wav")),
              QStringLiteral("Wrote 0 changes to mix.wav — audio verified identical. Undo in History."));
    EXPECT_EQ(MasterFileText::restoredToast(),
              QStringLiteral("Tags restored — the file matches the backup byte for byte."));
    const QList<FieldChange> changes{{QStringLiteral("Title"), QStringLiteral("Old"), QStringLiteral("New")},
                                     {QStringLiteral("Genre"), QString(), QStringLiteral("House")}};
    // The written line gives only each field's new value, with the changes joined by semicolons in
    // the given order.
    EXPECT_EQ(MasterFileText::writtenLine(QStringLiteral("mix.wav"), changes),
              QStringLiteral("✓ File · mix.wav: Title → “New”; Genre → “House” (audio verified identical)"));
    EXPECT_EQ(MasterFileText::writeFailedLine(QStringLiteral("mix.wav"), QStringLiteral("locked")),
              QStringLiteral("✗ File · mix.wav: locked"));
    EXPECT_EQ(MasterFileText::restoredLine(QStringLiteral("mix.wav")), QStringLiteral("✓ File restored: mix.wav"));
    EXPECT_EQ(MasterFileText::notRestoredLine(QStringLiteral("mix.wav"), QStringLiteral("locked")),
              QStringLiteral("✗ mix.wav: locked"));
}

}  // namespace
