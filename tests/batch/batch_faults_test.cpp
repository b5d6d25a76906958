// A batch on disks that fill, over masters with awkward names, and the hidden new files that
// killed writes leave: a record that cannot be saved stops the batch before it changes another
// file and says why; a batch without room is refused with the figures before it changes
// anything; a name that holds a line break does not split its log line; a single tag write
// removes the old leftovers of killed writes beside it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "audio/writer/tag_writer.h"
#include "batch/batch_apply.h"
#include "batch/batch_fixture.h"
#include "batch/batch_log_text.h"
#include "batch/batch_plan.h"
#include "batch/batch_space.h"
#include "batch/batch_undo.h"
#include "platform/free_space.h"
#include "support/small_disk.h"
#include "tagsync/master_files.h"

namespace batchtest {
namespace {

BatchPreset everywhere(const QString& artist) {
    BatchPreset preset;
    preset.values["artist"] = artist;
    preset.toCatalog = true;
    preset.toFiles = true;
    return preset;
}

QStringList linesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

class BatchFaultsTest : public BatchTest {
protected:
    // `count` songs with MP3 masters in `where`, their files kept as they are now.
    QStringList songsWithFiles(int count, const QString& where) {
        QDir().mkpath(where);
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            const QString path = makeAudio(where, QString("take-%1.mp3").arg(i, 2, 10, QLatin1Char('0')), Audio::mp3);
            if (path.isEmpty()) return {};
            addSong(QString("Take %1").arg(i), path);
            originals[path] = folder + "/original-" + QString::number(originals.size());
            EXPECT_TRUE(QFile::copy(path, originals[path]));
            paths.append(path);
        }
        return paths;
    }
    std::map<QString, QString> originals;
};

// The batch log on a disk that fills while the second group of files is on its way: the
// group's files are not written, the batch stops there and says why, the first group is in
// the record as read back, and the undo puts every file back.
TEST_F(BatchFaultsTest, ARecordThatCannotBeSavedStopsTheBatch) {
    testsupport::SmallDisk disk({24 << 20});
    if (!disk.mounted()) GTEST_SKIP() << "no disk that fills: " << disk.skipReason().toStdString();
    log.emplace(disk.path() + "/Batch Logs");
    // Long paths: the journal lines of the second group need more room than its first page has.
    QString deep = media;
    for (int i = 0; i < 4; ++i) deep += QLatin1Char('/') + QString(240, QLatin1Char('a' + i));
    const QStringList paths = songsWithFiles(28, deep);  // groups of 4, 8 and 16
    if (paths.isEmpty()) GTEST_SKIP() << "sox or lame is missing";
    const auto rows = BatchEngine::plan(allSongs(), everywhere("Batch Artist"), *store);

    auto batch = BatchApply::start(*store, *backups, *log, rows, "Fills");
    std::atomic<int> flushes{0};
    WriteCheckpoints checkpoints;
    checkpoints.reached = [&](WriteStage stage, const QString&) {
        if (stage == WriteStage::Flush && ++flushes == 2) disk.fillLeaving(0);
    };
    batch->setCheckpoints(&checkpoints);
    batch->writeFiles({}, [](const std::function<void()>& step) { step(); });

    ASSERT_TRUE(batch->recordError());
    EXPECT_TRUE(batch->recordError()->contains("The disk is full.")) << batch->recordError()->toStdString();
    const BatchRecord& inMemory = batch->record();
    EXPECT_TRUE(inMemory.log.contains(BatchLogText::recordFailed(*batch->recordError())));
    const QString id = batch->id();
    batch.reset();  // lets go of its journal, as the end of the program would

    QStringList changed;
    for (const QString& path : paths)
        if (!sameBytes(path, originals[path])) changed.append(path);
    EXPECT_EQ(changed, paths.mid(0, 4)) << "only the first group is written";
    int songsChanged = 0;
    for (const Song& song : store->songs()) songsChanged += song.artist == "Batch Artist" ? 1 : 0;
    EXPECT_LE(songsChanged, 4);

    disk.unfill();
    const auto record = log->load(id);
    ASSERT_TRUE(record);
    for (const QString& path : changed) EXPECT_TRUE(record->filesWritten.contains(path)) << path.toStdString();
    const BatchRecord undone = BatchEngine::undo(*store, *backups, *log, *record);
    EXPECT_TRUE(undone.undoneAt);
    for (const QString& path : paths) EXPECT_TRUE(sameBytes(path, originals[path])) << path.toStdString();
    for (const Song& song : store->songs()) EXPECT_EQ(song.artist, "Someone");
}

// The same through the blocking run the self-test uses: it throws, with the record so far.
TEST_F(BatchFaultsTest, TheBlockingRunThrowsWhenTheRecordCannotBeSaved) {
    testsupport::SmallDisk disk({24 << 20});
    if (!disk.mounted()) GTEST_SKIP() << "no disk that fills: " << disk.skipReason().toStdString();
    log.emplace(disk.path() + "/Batch Logs");
    for (int i = 0; i < 3; ++i) addSong(QString("Catalogue only %1").arg(i));
    BatchPreset preset = everywhere("Batch Artist");
    preset.toFiles = false;
    const auto rows = BatchEngine::plan(allSongs(), preset, *store);
    size_t progressed = 0;
    try {
        BatchEngine::apply(*store, *backups, *log, rows, "Fills", [&](size_t, size_t, const QString&) {
            if (++progressed == 1) disk.fillLeaving(0);
        });
        ADD_FAILURE() << "the batch went on";
    } catch (const BatchStopped& stopped) {
        EXPECT_TRUE(stopped.text().startsWith(BatchLogText::stoppedForRecord(QString()).trimmed()))
            << stopped.text().toStdString();
        EXPECT_TRUE(stopped.text().contains("The disk is full.")) << stopped.text().toStdString();
        EXPECT_TRUE(stopped.record().songsBefore.empty());
    }
    for (const Song& song : store->songs()) EXPECT_EQ(song.artist, "Someone") << "no song changed unrecorded";
}

// An undo whose record cannot be saved says so; what it put back stays put back, and the
// undo offered again by the record on disk changes nothing more. The undo's part of the record
// is appended to it: a long batch name makes it need more room than the end of the record's
// last page on the disk leaves.
TEST_F(BatchFaultsTest, AnUndoWhoseRecordCannotBeSavedSaysSo) {
    testsupport::SmallDisk disk({24 << 20});
    if (!disk.mounted()) GTEST_SKIP() << "no disk that fills: " << disk.skipReason().toStdString();
    log.emplace(disk.path() + "/Batch Logs");
    for (int i = 0; i < 2; ++i) addSong(QString("Catalogue only %1").arg(i));
    BatchPreset preset = everywhere("Batch Artist");
    preset.toFiles = false;
    const BatchRecord applied =
        BatchEngine::apply(*store, *backups, *log, BatchEngine::plan(allSongs(), preset, *store),
                           "Full " + QString(8192, QLatin1Char('n')));

    disk.fillLeaving(0);
    auto undo = BatchUndo::start(*store, *backups, *log, applied);
    undo->restoreFiles({});
    const BatchRecord undone = undo->finish();
    ASSERT_TRUE(undo->saveError());
    EXPECT_TRUE(undo->saveError()->contains("The disk is full.")) << undo->saveError()->toStdString();
    for (const Song& song : store->songs()) EXPECT_EQ(song.artist, "Someone");

    disk.unfill();
    const auto onDisk = log->load(applied.id);
    ASSERT_TRUE(onDisk);
    EXPECT_FALSE(onDisk->undoneAt);
    const BatchRecord again = BatchEngine::undo(*store, *backups, *log, *onDisk);
    EXPECT_TRUE(again.undoneAt);
    for (const Song& song : store->songs()) EXPECT_EQ(song.artist, "Someone");
}

// Too little room for the tag backups: refused with the figures before anything is written.
TEST_F(BatchFaultsTest, ABatchWithoutRoomIsRefusedBeforeItStarts) {
    testsupport::SmallDisk disk({4 << 20});  // less than the margin kept beyond any estimate
    if (!disk.mounted()) GTEST_SKIP() << "no disk that fills: " << disk.skipReason().toStdString();
    backups.emplace(disk.path() + "/Tag Backups");
    const QStringList paths = songsWithFiles(2, media);
    if (paths.isEmpty()) GTEST_SKIP() << "sox or lame is missing";
    const auto rows = BatchEngine::plan(allSongs(), everywhere("Batch Artist"), *store);
    try {
        BatchEngine::apply(*store, *backups, *log, rows, "No room");
        ADD_FAILURE() << "the batch started";
    } catch (const FreeSpace::NotEnoughSpace& refused) {
        const QString text = refused.text();
        EXPECT_TRUE(text.startsWith("The batch needs about ")) << text.toStdString();
        EXPECT_TRUE(text.contains(" MB is free on “" + QDir::toNativeSeparators(backups->folder()) + "”."))
            << text.toStdString();
    }
    EXPECT_TRUE(log->history().isEmpty());
    EXPECT_TRUE(QDir(log->folder()).entryList(QDir::Files).isEmpty());
    for (const QString& path : paths) EXPECT_TRUE(sameBytes(path, originals[path]));
    for (const Song& song : store->songs()) EXPECT_EQ(song.artist, "Someone");
}

// What a batch needs on each disk, from the rows as planned.
TEST(BatchSpace, CountsTheLargestFilesWrittenAtOnceTheBackupsAndTheRecord) {
    const QString folder = testsupport::makeTempDir("space");
    const auto row = [](std::uint64_t size, std::uint64_t device, const QString& file) {
        BatchRow r;
        r.song.title = QStringLiteral("Song");
        r.file = file;
        r.edit.set[TagKey::artist] = QStringLiteral("New");
        r.tags.append({QStringLiteral("Artist"), QStringLiteral("Old"), QStringLiteral("New")});
        r.fileSpace = {size, 100'000, device, true};
        return r;
    };
    constexpr std::uint64_t kDiskA = 7;  // no real disk has these numbers
    constexpr std::uint64_t kDiskB = 8;
    std::vector<BatchRow> rows;
    rows.push_back(row(100'000'000, kDiskA, "/music/a/big.wav"));
    const size_t atOnce = TagWriter::filesAtOnce();
    for (size_t i = 0; i < atOnce + 50; ++i) rows.push_back(row(1'000'000, kDiskA, "/music/a/small.mp3"));
    rows.push_back(row(5'000'000, kDiskB, "/other/b/one.flac"));
    BatchRow unchanged = row(900'000'000, kDiskB, "/other/b/left.flac");
    unchanged.tags.clear();
    unchanged.edit = {};
    rows.push_back(unchanged);

    const auto needs = BatchSpace::needs(rows, {folder, folder, folder});
    const auto on = [&](std::uint64_t device) {
        for (const BatchSpace::Need& need : needs)
            if (need.device == device) return need;
        return BatchSpace::Need{};
    };
    // The largest file and the next largest up to as many as are written at once.
    EXPECT_EQ(on(kDiskA).bytes, std::int64_t(100'000'000 + (atOnce - 1) * 1'000'000));
    EXPECT_EQ(on(kDiskA).where, "/music/a");
    EXPECT_EQ(on(kDiskB).bytes, 5'000'000) << "a row without changes writes nothing";
    // The backups (a block rounded, and a block more, per file) and the record on the data disk.
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0);
    const std::int64_t files = std::int64_t(atOnce) + 52;
    EXPECT_GE(on(status.st_dev).bytes, files * (102'400 + 4096));
}

// A master whose name holds a line break: the log lines stay one line each (the break is
// written as "\n"), in the record, its text file and the undo's lines; the record keeps the
// real path.
TEST_F(BatchFaultsTest, ANameWithALineBreakKeepsItsLogLineWhole) {
    const QString path = makeAudio(media, "two\nlines.mp3", Audio::mp3);
    if (path.isEmpty()) GTEST_SKIP() << "sox or lame is missing";
    ASSERT_TRUE(QFileInfo::exists(media + "/two\nlines.mp3"));
    addSong("Broken\nTitle", path);
    const BatchRecord record = BatchEngine::apply(
        *store, *backups, *log, BatchEngine::plan(allSongs(), everywhere("Artist"), *store), "Breaks");
    ASSERT_EQ(record.filesWritten, QStringList{path});
    for (const QString& line : record.log) EXPECT_FALSE(line.contains('\n')) << line.toStdString();
    EXPECT_TRUE(std::any_of(record.log.cbegin(), record.log.cend(), [](const QString& line) {
        return line.startsWith("✓ File · two\\nlines.mp3: ");
    })) << record.log.join(" | ").toStdString();
    EXPECT_TRUE(std::any_of(record.log.cbegin(), record.log.cend(),
                            [](const QString& line) { return line.startsWith("✓ Catalog · Broken\\nTitle: "); }));
    EXPECT_EQ(linesOf(log->textFile(record.id)), record.log);
    EXPECT_EQ(log->load(record.id)->filesWritten, QStringList{path});

    const BatchRecord undone = BatchEngine::undo(*store, *backups, *log, record);
    EXPECT_TRUE(undone.log.contains("✓ File restored: two\\nlines.mp3")) << undone.log.join(" | ").toStdString();
    EXPECT_EQ(linesOf(log->textFile(record.id)), undone.log);
}

void setChangedAt(const QString& path, std::time_t when) {
    const utimbuf times{when, when};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("left behind");
}

// A tag write removes the hidden new files that killed writes left in its folder (older than
// the program), and nothing else: not a newer one, not another program's, not another folder's.
TEST_F(BatchFaultsTest, ATagWriteRemovesOldLeftoversBesideIt) {
    const QString path = makeAudio(media, "single.mp3", Audio::mp3);
    if (path.isEmpty()) GTEST_SKIP() << "sox or lame is missing";
    const QString elsewhere = folder + "/elsewhere";
    QDir().mkpath(elsewhere);
    constexpr std::time_t kLongAgo = 1'000'000'000;  // 2001
    const QStringList old = {media + "/.single.mp3.cadenzo-tmp-00000000001a2b3c",
                             media + "/.gone.wav.cadenzo-tmp-ff00000000000000"};
    const QStringList kept = {media + "/.other.mp3.cadenzo-save-0123456789abcdef", media + "/.other.mp3.cadenzo-xyz",
                              media + "/.mp3_001.mp3.cadenzo-beef",
                              elsewhere + "/.far.mp3.cadenzo-tmp-0123456789abcdef"};
    const QString fresh = media + "/.fresh.mp3.cadenzo-tmp-0123456789abcdef";
    for (const QString& file : old + kept) {
        touch(file);
        setChangedAt(file, kLongAgo);
    }
    touch(fresh);

    TagEdit edit;
    edit.set[TagKey::artist] = "Single";
    MasterFiles::write(path, edit, "Leftovers", std::nullopt, *backups);
    for (const QString& file : old) EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    for (const QString& file : kept + QStringList{fresh}) EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
}

}  // namespace
}  // namespace batchtest
