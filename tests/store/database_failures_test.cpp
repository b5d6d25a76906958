// What the user is told when the catalogue's database fails: the cause in plain words
// (a full disk, another program holding the catalogue, a read-only file or folder),
// never SQLite's own message or the statement that failed; and the temporary catalogue
// used when the user's cannot be opened, with the way back to the user's.
#include <sqlite3.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <functional>

#include "platform/data_folder.h"
#include "store/store_change.h"
#include "store/store_edit.h"
#include "store/store_error.h"
#include "store_fixture.h"
#include "support/read_only.h"
#include "support/small_disk.h"
#include "support/write_lock.h"

namespace {

using testsupport::WriteLock;

// Fails the test where a text for the user shows SQL or SQLite's own words.
void expectPlain(const QString& text) {
    for (const char* keyword :
         {"INSERT", "SELECT", "UPDATE", "DELETE", "BEGIN", "COMMIT", "CREATE", "PRAGMA", "TRANSACTION", "VALUES"})
        EXPECT_FALSE(text.contains(QLatin1String(keyword))) << text.toStdString();
    for (const char* words : {"sqlite", "database or disk is full", "database is locked", "readonly database",
                              "unable to open", "disk I/O error", "(save", "(delete"})
        EXPECT_FALSE(text.contains(QLatin1String(words), Qt::CaseInsensitive)) << text.toStdString();
}

Song withLyrics(const QString& title, int bytes) {
    Song song;
    song.title = title;
    song.lyrics = QString(bytes, QLatin1Char('l'));
    return song;
}

}  // namespace

// ---- A write that fails, through the store's toast and through an edit that throws ----

struct WriteFailure {
    const char* name;
    // Makes the next write of the store fail; false (with the reason in `skip`) where it cannot.
    std::function<bool(CatalogStore&, std::unique_ptr<WriteLock>&, testsupport::SmallDisk&, QString& skip)> arrange;
    const char* cause;
};

class WriteFailureTest : public StoreTest, public ::testing::WithParamInterface<WriteFailure> {};

TEST_P(WriteFailureTest, TheUserReadsTheCauseInPlainWordsAndNoWaitHoldsTheWindow) {
    testsupport::SmallDisk disk;
    if (!disk.ready()) GTEST_SKIP() << disk.skipReason().toStdString();
    folder = disk.path() + "/catalog";
    auto store = open();
    store->save(songNamed("Before"));
    std::unique_ptr<WriteLock> lock;
    QString skip;
    if (!GetParam().arrange(*store, lock, disk, skip)) GTEST_SKIP() << skip.toStdString();

    reported.reset();
    QElapsedTimer took;
    took.start();
    store->save(withLyrics("Saved", 256 * 1024));
    // A lock another program holds fails the save soon: the window does not wait seconds.
    EXPECT_LT(took.elapsed(), 2000);
    ASSERT_TRUE(reported);
    EXPECT_TRUE(reported->isError);
    EXPECT_EQ(reported->message, QStringLiteral("Database error: ") + GetParam().cause);
    expectPlain(reported->message);
    EXPECT_EQ(store->songs().size(), 1u);  // memory as it was

    try {
        store->edit([&](StoreEdit& edit) { edit.save(withLyrics("Edited", 256 * 1024)); });
        ADD_FAILURE() << "the edit was written";
    } catch (const std::exception& error) {
        EXPECT_EQ(errorText(error), QStringLiteral("Database error: ") + GetParam().cause);
    }
    disk.unfill();
}

INSTANTIATE_TEST_SUITE_P(
    Database, WriteFailureTest,
    ::testing::Values(WriteFailure{"FullByItsPageLimit",
                                   [](CatalogStore& store, auto&, auto&, QString&) {
                                       store.db().exec("PRAGMA max_page_count=" +
                                                       std::to_string(store.db().scalarInt("PRAGMA page_count;")) +
                                                       ";");
                                       return true;
                                   },
                                   "The disk is full."},
                      WriteFailure{"FullDisk",
                                   [](CatalogStore&, auto&, testsupport::SmallDisk& disk, QString& skip) {
                                       skip = "the disk does not fill here (no mount)";
                                       if (!disk.mounted()) return false;
                                       disk.fillLeaving(0);
                                       return true;
                                   },
                                   "The disk is full."},
                      WriteFailure{"LockedByAnotherConnection",
                                   [](CatalogStore& store, std::unique_ptr<WriteLock>& lock, auto&, QString& skip) {
                                       lock = std::make_unique<WriteLock>(store.dbPath());
                                       skip = "the second connection could not take the lock";
                                       return lock->held();
                                   },
                                   "Another program is using the catalog."}),
    [](const ::testing::TestParamInfo<WriteFailure>& info) { return std::string(info.param.name); });

// ---- A catalogue that cannot be opened ----

struct OpeningFailure {
    const char* name;
    enum class Hold { file, folder, lock } hold;
    const char* reason;
};

class OpeningFailureTest : public StoreTest, public ::testing::WithParamInterface<OpeningFailure> {
protected:
    // The user's catalogue with one song, closed again.
    void makeCatalog() {
        auto store = open();
        store->save(songNamed("Mine"));
    }
    // Holds the catalogue as the case says; false where that cannot be done here.
    bool hold(QString& skip) {
        switch (GetParam().hold) {
            case OpeningFailure::Hold::file:
            case OpeningFailure::Hold::folder:
                readOnly = std::make_unique<testsupport::ReadOnlyPath>(
                    GetParam().hold == OpeningFailure::Hold::file ? folder + "/Cadenzo.sqlite" : folder);
                skip = readOnly->skipReason();
                return readOnly->ready();
            case OpeningFailure::Hold::lock:
                lock = std::make_unique<WriteLock>(folder + "/Cadenzo.sqlite");
                skip = "the second connection could not take the lock";
                return lock->held();
        }
        return false;
    }
    void release() {
        if (readOnly) readOnly->release();
        if (lock) lock->release();
    }

    std::unique_ptr<testsupport::ReadOnlyPath> readOnly;
    std::unique_ptr<WriteLock> lock;
};

TEST_P(OpeningFailureTest, TheTemporaryCatalogSaysWhyAndTheUsersOpensOnceItCan) {
    makeCatalog();
    QString skip;
    if (!hold(skip)) GTEST_SKIP() << skip.toStdString();

    QElapsedTimer took;
    took.start();
    const auto store = CatalogStore::openOrFallback(folder);
    if (GetParam().hold == OpeningFailure::Hold::lock) {
        EXPECT_GE(took.elapsed(), 2500);  // tried again for a while first
    }
    EXPECT_TRUE(QFileInfo(store->folder()).path() == DataFolder::fallbackFolder());
    ASSERT_TRUE(store->fallback());
    EXPECT_EQ(store->fallback()->reason, GetParam().reason);
    EXPECT_EQ(store->fallback()->path, folder + "/Cadenzo.sqlite");
    ASSERT_TRUE(store->openingFailure());
    EXPECT_EQ(*store->openingFailure(), QStringLiteral("Couldn't open your catalog (") +
                                            QString(GetParam().reason).chopped(1) +
                                            QStringLiteral("). Using a temporary catalog."));
    expectPlain(*store->openingFailure());

    // Still held: nothing changes, and the failure says why in the same words.
    try {
        store->openOwnCatalog();
        ADD_FAILURE() << "opened a catalogue that is still held";
    } catch (const StoreError& error) {
        EXPECT_EQ(error.message(), GetParam().reason);
    }
    EXPECT_TRUE(store->fallback());
    EXPECT_TRUE(QFileInfo(store->folder()).path() == DataFolder::fallbackFolder());

    release();
    QSignalSpy notices(store.get(), &CatalogStore::changed);
    store->openOwnCatalog();
    EXPECT_FALSE(store->fallback());
    EXPECT_FALSE(store->openingFailure());
    EXPECT_EQ(store->folder(), folder);
    ASSERT_EQ(store->songs().size(), 1u);
    EXPECT_EQ(store->songs()[0].title, "Mine");
    ASSERT_EQ(notices.size(), 1);
    EXPECT_TRUE(notices[0][0].value<StoreChange>().all);
    EXPECT_FALSE(store->changedSinceOpened());
    store->finishJudging();
    store->save(songNamed("Written"));  // the user's catalogue, found whole, takes writes again
    EXPECT_TRUE(store->changedSinceOpened());
    EXPECT_EQ(open()->songs().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Database, OpeningFailureTest,
    ::testing::Values(
        OpeningFailure{"ReadOnlyFile", OpeningFailure::Hold::file, "The catalog file is read-only."},
        OpeningFailure{"ReadOnlyFolder", OpeningFailure::Hold::folder, "The catalog's folder is read-only."},
        OpeningFailure{"LockedByAnotherProgram", OpeningFailure::Hold::lock, "Another program is using the catalog."}),
    [](const ::testing::TestParamInfo<OpeningFailure>& info) { return std::string(info.param.name); });

// The temporary catalogue's bar says nothing changed in it is kept: every one starts empty,
// in a folder of its own that goes with its store. One a killed run left behind is removed;
// one another running copy holds is left alone.
TEST_F(StoreTest, EveryTemporaryCatalogStartsEmptyInAFolderOfItsOwn) {
    {
        QFile file(folder + "/Cadenzo.sqlite");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));  // not a database
    }
    const QString killedRun = DataFolder::fallbackFolder() + "/catalog-Killed";
    CatalogStore(killedRun).save(songNamed("Left by a killed run"));

    auto first = CatalogStore::openOrFallback(folder);
    ASSERT_TRUE(first->fallback());
    EXPECT_EQ(first->songs().size(), 0u);
    EXPECT_FALSE(QFileInfo::exists(killedRun));
    first->save(songNamed("Typed into the first"));

    auto second = CatalogStore::openOrFallback(folder);  // while the first is still open
    ASSERT_TRUE(second->fallback());
    EXPECT_EQ(second->songs().size(), 0u);
    EXPECT_NE(second->folder(), first->folder());
    first->save(songNamed("Typed into the first again"));
    EXPECT_EQ(first->songs().size(), 2u);
    EXPECT_EQ(CatalogStore(first->folder()).songs().size(), 2u);

    const QString firstFolder = first->folder();
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(firstFolder));
    second.reset();
    EXPECT_EQ(CatalogStore::openOrFallback(folder)->songs().size(), 0u);
}

TEST_F(StoreTest, ChangesInTheTemporaryCatalogAreCounted) {
    {
        QFile file(folder + "/Cadenzo.sqlite");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));  // not a database
    }
    const auto store = CatalogStore::openOrFallback(folder);
    ASSERT_TRUE(store->fallback());
    EXPECT_EQ(store->fallback()->reason, "The catalog's database file is damaged.");
    EXPECT_FALSE(store->changedSinceOpened());
    store->save(songNamed("Temporary"));
    EXPECT_TRUE(store->changedSinceOpened());
}
