// The batch log folder: both files per record, the history, and ids that may name files.
#include "batch/batch_log.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <vector>

#include "batch/batch_log_lines.h"
#include "batch/batch_log_outline.h"
#include "batch/batch_log_text.h"
#include "batch/batch_record_part.h"
#include "support/temp_env.h"

namespace {

BatchRecord record(const QString& id, double date) {
    BatchRecord r;
    r.id = id;
    r.name = id;
    r.date = Date{date};
    r.log = {"first", "second"};
    return r;
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(BatchLog, SavesBothFilesAndListsNewestFirst) {
    const QString folder = testsupport::makeTempDir("log") + "/Batch Logs";
    const BatchLog log(folder);
    EXPECT_TRUE(log.history().isEmpty());  // no folder yet

    ASSERT_TRUE(log.save(record("batch-100-AAAAAA", 100)));
    ASSERT_TRUE(log.save(record("fix-300", 300)));
    ASSERT_TRUE(log.save(record("import-200", 200)));
    ASSERT_TRUE(log.save(record("batch-200-BBBBBB", 200)));
    QFile text(log.textFile("batch-100-AAAAAA"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(), "first\nsecond");

    // Things that are no records are passed over.
    write(folder + "/notes.txt", "x");
    write(folder + "/batch-400-CCCCCC.json", "{\"not\": \"a record\"}");
    write(folder + "/stray.json", BatchRecords::encode(record("batch-500-DDDDDD", 500)));
    write(folder + "/batch-600-EEEEEE.JSON", BatchRecords::encode(record("batch-600-EEEEEE", 600)));
    BatchRecord foreign = record("batch-700-FFFFFF", 700);
    foreign.id = "../../elsewhere";
    write(folder + "/batch-700-FFFFFF.json", BatchRecords::encode(foreign));

    QStringList order;
    for (const BatchRecord& r : log.history()) order.append(r.id);
    // Equal dates keep name order.
    EXPECT_EQ(order, QStringList({"fix-300", "batch-200-BBBBBB", "import-200", "batch-100-AAAAAA"}));

    // Saving again replaces both files.
    BatchRecord changed = record("fix-300", 300);
    changed.log.append("third");
    changed.undoneAt = Date{400};
    ASSERT_TRUE(log.save(changed));
    EXPECT_EQ(log.history().first(), changed);
}

TEST(BatchLog, IdsThatAreNoIdsNameNoFile) {
    const QString base = testsupport::makeTempDir("log");
    // The application's log: "Batch Logs" in the catalogue's data folder.
    const BatchLog log = BatchLog::inDataFolder(base);
    EXPECT_EQ(log.folder(), base + "/Batch Logs");
    for (const QString& id : {QString("../escaped"), QString("batch-1-ABCDEF/../../x"), QString()}) {
        EXPECT_FALSE(log.save(record(id, 1)));
        EXPECT_TRUE(log.recordFile(id).isEmpty());
    }
    EXPECT_FALSE(QFile::exists(base + "/escaped.json"));
    EXPECT_TRUE(QDir(base + "/Batch Logs").entryList(QDir::Files).isEmpty());
}

TEST(BatchLog, ARecordThatCannotBeEncodedLeavesItsLogText) {
    const BatchLog log(testsupport::makeTempDir("log"));
    BatchRecord r = record("batch-1-ABCDEF", 1);
    Song song;
    song.dateReleased = Date{1e15};  // far beyond the year 9999
    r.songsBefore.push_back(song);
    EXPECT_FALSE(log.save(r));
    EXPECT_FALSE(QFile::exists(log.recordFile(r.id)));
    EXPECT_TRUE(QFile::exists(log.textFile(r.id)));
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The record as a whole save would keep it: dates to the whole second.
std::optional<BatchRecord> asSaved(const BatchRecord& record) {
    return BatchRecords::decode(BatchRecords::encode(record));
}

Song titled(const QString& id, const QString& title) {
    Song song;
    song.id = id;
    song.title = title;
    return song;
}

// A record that grows while its batch runs is written whole once, as it starts, and then in
// appended parts, each with what changed since the part before: songs added, recorded anew,
// taken out and added again (to the end, in the same part), credits, files, tags and lines. Read back, it is the record
// as it grew; the text log follows it line by line. A last part cut short by a power cut is passed over; a whole part
// that is no part makes the record unreadable, as a damaged record file does.
TEST(BatchLog, ARecordSavedInPartsReadsBackAsItGrew) {
    const BatchLog log(testsupport::makeTempDir("log") + "/Batch Logs");
    const QString id = "fix-100";
    EncodedRecord growing(record(id, 100));
    log.write(growing);
    const QByteArray first = contents(log.recordFile(id));

    growing.addSong(titled("a", "A"), titled("a", "A after"));
    growing.addSong(titled("b", "B"), titled("b", "B after"));
    growing.addCreditID("credit-1");
    growing.addCreditID("credit-2");
    growing.addFile("/music/a.mp3");
    growing.addTagsWritten("backup-1", "sum-1");
    growing.addLogLine("third");
    log.append(id, growing.takePart(), false);
    growing.setSongAfter(0, titled("a", "A again"));
    growing.removeSong(1);
    growing.removeCreditID("credit-1");
    growing.addSong(titled("c", "C"), titled("c", "C after"));
    growing.addSong(titled("b", "B"), titled("b", "B once more"));
    growing.addCreditID("credit-3");
    growing.removeCreditID("credit-3");
    growing.addLogLine("fourth");
    log.append(id, growing.takePart());
    growing.addLogLine("fifth");
    log.append(id, growing.takePart());

    const std::optional<BatchRecord> grown = asSaved(growing.record());
    ASSERT_TRUE(grown);
    ASSERT_EQ(grown->songsBefore.size(), 3u);
    EXPECT_EQ(grown->songsBefore[2].id, "b");
    EXPECT_EQ(log.load(id), grown);
    EXPECT_EQ(log.history().value(0), *grown);
    EXPECT_EQ(contents(log.recordFile(id)), first) << "the record file is written once";
    EXPECT_EQ(contents(log.textFile(id)), "first\nsecond\nthird\nfourth\nfifth");

    {
        QFile parts(log.partsFile(id));
        ASSERT_TRUE(parts.open(QIODevice::Append));
        parts.write("{\"log\":[\"six");
    }
    EXPECT_EQ(log.load(id), grown);
    {
        QFile parts(log.partsFile(id));
        ASSERT_TRUE(parts.open(QIODevice::Append));
        parts.write("\n");
    }
    EXPECT_FALSE(log.load(id));
}

// A part holds a group of rows, which on a busy machine takes a while to read: the reading is
// heard within it, song by song, and not only once it is read.
TEST(BatchLog, AReadingIsHeardWithinAPart) {
    const BatchLog log(testsupport::makeTempDir("log") + "/Batch Logs");
    const QString id = "fix-200";
    EncodedRecord growing(record(id, 200));
    log.write(growing);
    for (int i = 0; i < 200; ++i) {
        const QString songID = QStringLiteral("song-%1").arg(i);
        growing.addSong(titled(songID, "Before"), titled(songID, "After"));
    }
    log.append(id, growing.takePart());

    std::vector<double> heard;
    ASSERT_TRUE(log.load(id, nullptr, [&](double share) { heard.push_back(share); }));
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    const auto withinThePart = std::count_if(heard.begin(), heard.end(), [](double s) { return s > 0.05 && s < 0.95; });
    EXPECT_GE(withinThePart, 20);
}

TEST(BatchLogLines, LinesAddedOneByOneAreThoseMadeAtOnce) {
    const QStringList texts{"Batch “Genre” — 3 songs", "", "✓ Catalog · Ça va: Genre → Jazz",
                            "✗ File · 日本.mp3: gone"};
    BatchLogLines added;
    for (const QString& text : texts) added.append(text);
    EXPECT_EQ(added, BatchLogLines(texts));
    EXPECT_EQ(added.toList(), texts);
    EXPECT_EQ(added.countStartingWith(u"✗"), 1);
}

// What the screens say of a log: how the batch ended, its failures, and those of its last undo
// (its header the last of the log's; the whole log's when it was never undone).
TEST(BatchLogOutline, SaysHowTheBatchEndedAndCountsTheFailuresOfItsLastUndo) {
    const QString header = QStringLiteral("Batch “Genres” — today — 3 songs");
    const QString undo = BatchLogText::undoHeader(QStringLiteral("Genres"), Date::now());
    const QString failed = BatchLogText::catalogFailed(QStringLiteral("One"), QStringLiteral("disk full"));
    const QString changedSince = BatchLogText::fileChangedSince(QStringLiteral("a.mp3"));
    const struct {
        const char* name;
        QStringList log;
        BatchLogOutline outline;
    } cases[] = {
        {"ran to its end", {header, failed, failed, BatchLogText::finished(1, 0)}, {false, std::nullopt, 2, 2}},
        {"stopped",
         {header, BatchLogText::stopped(1, 3), BatchLogText::finished(1, 0)},
         {false, BatchLogText::stopped(1, 3), 0, 0}},
        {"cut short", {header, failed, BatchLogText::interrupted(1, 0)}, {true, std::nullopt, 2, 2}},
        {"undone twice",
         {header, failed, BatchLogText::finished(1, 0), undo, changedSince, changedSince, undo, changedSince},
         {false, std::nullopt, 4, 1}},
        {"an empty log", {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BatchLogOutline::of(BatchLogLines(c.log)), c.outline) << c.name;
        BatchRecord read = record(QStringLiteral("batch-1-ABCDEF"), 1);
        read.log = c.log;
        EXPECT_EQ(BatchSummary::of(read).outline, c.outline) << c.name << ": a summary outlines its log";
    }
}

}  // namespace
