// The toast board: one toast at a time, each one new, and what the store reports.
#include "app/core/toast_board.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>

#include "store/db_error.h"
#include "store/prefs.h"
#include "store/store_fixture.h"
#include "support/read_only.h"

namespace {

TEST(ToastBoard, ReportShowsTheErrorDescriptionAndEveryToastIsNew) {
    ToastBoard board;
    QSignalSpy changes(&board, &ToastBoard::changed);
    // The message comes from the error's SQLite code, not from the text passed in. Errors are
    // shown without undo.
    board.report(DBError::sql("database or disk is full", "INSERT INTO songs VALUES (1);", SQLITE_FULL));
    ASSERT_TRUE(board.toast());
    EXPECT_TRUE(board.toast()->isError);
    EXPECT_FALSE(board.toast()->canUndo);
    EXPECT_EQ(board.toast()->message, "Database error: The disk is full.");

    board.notify("Saved", true);
    const Toast first = *board.toast();
    board.notify("Saved", true);
    // The same words twice still make two unequal toasts, so a view sees the second one as new.
    EXPECT_FALSE(first == *board.toast());
    EXPECT_TRUE(board.toast()->canUndo);
    board.clear();
    EXPECT_FALSE(board.toast());
    // One change each for the report, the two notifies and the clear.
    EXPECT_EQ(changes.count(), 4);
}

TEST_F(StoreTest, TheBoardShowsWhatTheStoreReports) {
    auto store = open();
    ToastBoard board;
    // After `follow`, what the store reports reaches the board.
    board.follow(*store);
    EXPECT_FALSE(board.toast());

    const Song song = songNamed("Intro");
    store->save(song);
    EXPECT_FALSE(board.toast());  // a save says nothing
    store->deleteSongs({song.id});
    ASSERT_TRUE(board.toast());
    EXPECT_EQ(board.toast()->message, "Deleted “Intro”");
    EXPECT_FALSE(board.toast()->isError);
    EXPECT_TRUE(board.toast()->canUndo);

    // The save after this fails, with a message that names an injected failure.
    injectFailure(*store, "songs", "INSERT");
    store->save(songNamed("Refused"));
    ASSERT_TRUE(board.toast());
    EXPECT_TRUE(board.toast()->isError);
    EXPECT_TRUE(board.toast()->message.contains("injected failure"));
}

// Settings that cannot be saved say why and stay until closed; once a later change is saved
// (with the one kept before), the error's cause has gone and so does the error.
TEST_F(StoreTest, ASettingsErrorSaysWhatIsReadOnlyAndGoesOnceTheSettingsAreSaved) {
    auto store = open();
    ToastBoard board;
    board.follow(*store);
    // The QSettings file name gives the folder the settings live in.
    const QString folder = QFileInfo(QSettings().fileName()).absolutePath();
    // The folder must exist before `ReadOnlyPath` can lock it.
    ASSERT_TRUE(QDir().mkpath(folder));
    Prefs::setDefaultArtist(QStringLiteral("Before"));
    EXPECT_FALSE(board.toast());
    {
        testsupport::ReadOnlyPath locked(folder);
        // Where the folder cannot be made read-only, the test is skipped and the reason is given.
        if (!locked.ready()) GTEST_SKIP() << locked.skipReason().toStdString();
        Prefs::setDefaultArtist(QStringLiteral("Typed while read-only"));
        ASSERT_TRUE(board.toast());
        EXPECT_TRUE(board.toast()->isError);
        EXPECT_EQ(board.toast()->message.toStdString(),
                  "Your settings couldn't be saved: the change is kept until Cadenzo quits. The settings folder is "
                  "read-only. The settings file is unchanged.");
    }
    // The lock is gone once its block ends, so this save succeeds.
    Prefs::setDefaultLabel(QStringLiteral("Label"));
    EXPECT_FALSE(board.toast());
    EXPECT_EQ(Prefs::defaultArtist(), QStringLiteral("Typed while read-only"));
}

TEST_F(StoreTest, TheBoardShowsWhyTheCatalogueIsATemporaryOne) {
    QFile file(folder + "/Cadenzo.sqlite");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));  // not a database
    file.close();
    // `openOrFallback` still returns a store over the unreadable file. The board shows the store's
    // own account of why the catalogue is temporary.
    const auto store = CatalogStore::openOrFallback(folder);
    ToastBoard board;
    board.follow(*store);
    ASSERT_TRUE(board.toast());
    EXPECT_TRUE(board.toast()->isError);
    EXPECT_EQ(board.toast()->message, *store->openingFailure());
}

}  // namespace
