// The batch log folder: both files per record, the history, and ids that may name files.
#include "batch/batch_log.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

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

}  // namespace
