// Copies of the database for backups: what a copy holds and in which form, the mostly
// empty file that is compacted, and a copy made while another connection writes.
#include "store/database_copy.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <atomic>
#include <thread>

#include "model/song.h"
#include "store/catalog_store.h"
#include "store/sqlite_db.h"
#include "support/temp_env.h"

namespace {

std::vector<Song> songsTitled(const QString& title, int count, int noteBytes = 0) {
    std::vector<Song> songs(static_cast<size_t>(count));
    for (Song& song : songs) {
        song.title = title;
        song.notes = QString(noteBytes, QLatin1Char('n'));
    }
    return songs;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DatabaseCopyTest : public ::testing::Test {
protected:
    void SetUp() override { dir = testsupport::makeTempDir(QStringLiteral("copy")); }
    QStringList leftovers() const {
        return QDir(dir).entryList(QStringList{"*partial*", "*-journal"}, QDir::Files | QDir::Hidden);
    }
    QString dir;
};

}  // namespace

TEST_F(DatabaseCopyTest, ACopyHoldsWhatWasCommittedAndUsesTheRollbackJournal) {
    SQLiteDB db(dir + "/Cadenzo.sqlite");  // the write-ahead journal
    db.createTable<Song>();
    db.saveAll(songsTitled("Committed", 300));
    // Still in the journal, not yet in the file: copied all the same.
    db.save(songsTitled("Last", 1).front());
    const QString copy = dir + "/copy.sqlite";
    db.backup(copy);

    const QByteArray bytes = fileBytes(copy);
    ASSERT_GT(bytes.size(), 100);
    EXPECT_EQ(bytes[18], 1) << "written for the rollback journal";
    EXPECT_EQ(bytes[19], 1);
    EXPECT_EQ(bytes.size(), db.scalarInt("PRAGMA page_count;") * db.scalarInt("PRAGMA page_size;"))
        << "a file without free pages is copied page by page";
    EXPECT_TRUE(leftovers().isEmpty());

    SQLiteDB opened(copy);
    EXPECT_EQ(opened.count<Song>(), 301);
    EXPECT_EQ(opened.allWhere<Song>("title", "Last").size(), 1u);
    Statement check = opened.prepare("PRAGMA integrity_check;");
    ASSERT_EQ(check.step(), SQLITE_ROW);
    EXPECT_EQ(check.columnText(0), "ok");
}

TEST_F(DatabaseCopyTest, AFileThatIsMostlyFreeSpaceIsCompacted) {
    SQLiteDB db(dir + "/Cadenzo.sqlite");
    db.createTable<Song>();
    db.saveAll(songsTitled("Gone", 400, 2000));
    db.saveAll(songsTitled("Kept", 5));
    db.exec("DELETE FROM songs WHERE title = 'Gone';");
    db.exec("PRAGMA wal_checkpoint(TRUNCATE);");
    const qint64 fileSize = QFileInfo(dir + "/Cadenzo.sqlite").size();

    const QString copy = dir + "/copy.sqlite";
    db.backup(copy);
    EXPECT_LT(QFileInfo(copy).size(), fileSize / 4);
    EXPECT_EQ(SQLiteDB(copy).count<Song>(), 5);
    EXPECT_TRUE(leftovers().isEmpty());
}

// Transactions of five songs each are committed by one connection while copies are
// made through another, as a backup job does beside the window's edits: every copy is
// a catalogue holding whole transactions, at least those committed before it began.
TEST_F(DatabaseCopyTest, ACopyMadeWhileAnotherConnectionWritesHoldsWholeTransactions) {
    const QString folder = dir + "/catalog";
    const QString database = CatalogStore(folder).dbPath();
    constexpr int kPerTransaction = 5;
    std::atomic<bool> stop = false;
    std::atomic<int> committed = 0;
    std::thread writer([&] {
        SQLiteDB db(database);
        for (int n = 0; !stop; ++n) {
            db.transaction([&] { db.saveAll(songsTitled(QString("Batch %1").arg(n), kPerTransaction)); });
            ++committed;
        }
    });
    for (int i = 0; i < 5; ++i) {
        const int before = committed;
        const QString copyFolder = dir + QString("/copy%1").arg(i);
        ASSERT_TRUE(QDir().mkpath(copyFolder));
        SQLiteDB(database).backup(copyFolder + "/Cadenzo.sqlite");

        CatalogStore copy(copyFolder);
        QMap<QString, int> perBatch;
        for (const Song& song : copy.songs()) ++perBatch[song.title];
        EXPECT_GE(perBatch.size(), before);
        for (auto it = perBatch.cbegin(); it != perBatch.cend(); ++it)
            EXPECT_EQ(it.value(), kPerTransaction) << it.key().toStdString();
    }
    stop = true;
    writer.join();
}
