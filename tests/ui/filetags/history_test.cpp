// The history of a file's tag changes and its restores, checked byte for byte with cmp,
// and "Copy into Catalog…" with its undo through the batch history.
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "app/core/inspector_draft.h"
#include "app/core/song_selection.h"
#include "app/core/toast_board.h"
#include "audio/reader/core/file_bytes.h"
#include "audio/writer/tag_writer.h"
#include "batch/batch_log.h"
#include "batch/batch_undo.h"
#include "store/catalog_store.h"
#include "ui/filetags/file_tags_text.h"
#include "ui/filetags/file_tags_widgets.h"
#include "ui/filetags/filetags_fixture.h"
#include "ui/filetags/history_view.h"
#include "ui/filetags/tags_toolbar.h"
#include "ui/filetags/tags_view.h"
#include "ui/kit/buttons.h"

namespace {

// This is the toast every successful restore in these tests must show.
const QString kRestored = QStringLiteral("Tags restored — the file matches the backup byte for byte.");

}  // namespace

class FileTagsHistoryTest : public FileTagsTest {
protected:
    // Writes a new title through the tab and keeps a copy of the file as it then is.
    void writeTitle(FileTagsTab& tab, const QString& title, const QString& keepAs) {
        TagEdit edit;
        edit.set[TagKey::title] = title;
        tab.session().write(edit);
        // The write runs as a job; settling first makes the toast and the file reflect it.
        settle();
        ASSERT_FALSE(toasts().toast()->isError) << toasts().toast()->message.toStdString();
        // The snapshot is named after the step, so later sameBytes checks can compare the file
        // against any earlier state.
        ASSERT_TRUE(copyFile(tab.session().path(), folder() + "/" + keepAs));
    }
    // A new log is opened on each call, on the "Batch Logs" folder inside the store's folder.
    BatchLog batchLog() { return BatchLog(QDir(store().folder()).filePath(QStringLiteral("Batch Logs"))); }
};

TEST_F(FileTagsHistoryTest, EveryRestoreGivesBackTheFileByteForByte) {
    FIXTURE(master, wav("master.wav"));
    ASSERT_TRUE(copyFile(master, folder() + "/original"));
    const Song song = addSong(QStringLiteral("Rain"));
    link(song.id, master);
    auto tab = openTab(song.id);
    FileTagsSession& session = tab->session();
    // Before any write, the history shows its empty note, and both undo and "original" are
    // disabled.
    session.setMode(FileTagsSession::Mode::history);
    settle();
    HistoryView* history = tab->historyView();
    EXPECT_TRUE(history->emptyNote()->isVisible());
    EXPECT_FALSE(history->undoButton()->isEnabled());
    EXPECT_FALSE(history->originalButton()->isEnabled());

    writeTitle(*tab, QStringLiteral("One"), QStringLiteral("after-one"));
    writeTitle(*tab, QStringLiteral("Two"), QStringLiteral("after-two"));
    writeTitle(*tab, QStringLiteral("Three"), QStringLiteral("after-three"));
    ASSERT_EQ(history->rows().size(), 3);
    EXPECT_FALSE(history->emptyNote()->isVisible());

    // The oldest backup holds the tags from before the first change.
    services().expectConfirm(QStringLiteral("Restore the original tags (from before Cadenzo first changed this file)?"),
                             true);
    history->originalButton()->click();
    settle();
    EXPECT_EQ(toasts().toast()->message, kRestored);
    EXPECT_TRUE(sameBytes(master, folder() + "/original"));
    EXPECT_TRUE(
        services().alerts.last().informative.startsWith(QStringLiteral("“master.wav” gets back the exact tags")));
    // The restore first backs up the current file, so a row appears at the top (rows run newest
    // first). The oldest row, at the bottom, is marked restored.
    ASSERT_EQ(history->rows().size(), 4);
    EXPECT_EQ(history->rows().first().reason->text(), QStringLiteral("Before restoring older tags"));
    EXPECT_TRUE(history->rows().last().detail->text().endsWith(QStringLiteral(" · restored")));

    // Undoing the restore: the newest backup is the state just before it.
    services().expectConfirm(QStringLiteral("Undo the last tag change?"), true);
    history->undoButton()->click();
    settle();
    // Undo restores the newest backup, the one taken just before the restore, which brings back
    // the file as it was after "Three".
    EXPECT_TRUE(sameBytes(master, folder() + "/after-three"));

    // Any row: the backup made before the second write holds the file after the first.
    ASSERT_EQ(history->rows().size(), 5);
    // Rows after the undo, newest first: undo backup, pre-restore backup, before Three, before
    // Two, before One. Index 3 is therefore "before Two", which holds the file after "One".
    const HistoryView::Row second = history->rows()[3];
    ASSERT_EQ(second.reason->text(), QStringLiteral("Edit tags"));
    // The expected prompt uses the same formatter on session.history()[3], so history entries and
    // view rows share their order.
    services().expectConfirm(
        QStringLiteral("Restore the tags from ") +
            FileTagsText::moment(session.history()[3].createdAt, FileTagsText::DateStyle::abbreviated,
                                 FileTagsText::TimeStyle::minutes) +
            QStringLiteral("?"),
        true);
    second.restore->click();
    settle();
    EXPECT_TRUE(sameBytes(master, folder() + "/after-one"));
    // Restoring also reloads the session's metadata, which now reads the title "One".
    EXPECT_EQ(session.meta()->value(TagKey::title), QStringLiteral("One"));
}

TEST_F(FileTagsHistoryTest, ARestoreThatIsCancelledOrRefusedChangesNothing) {
    FIXTURE(master, mp3("master.mp3", {.seconds = 2}));
    const Song song = addSong(QStringLiteral("Rain"));
    link(song.id, master);
    auto tab = openTab(song.id);
    writeTitle(*tab, QStringLiteral("Changed"), QStringLiteral("changed"));
    HistoryView* history = tab->historyView();
    FileTagsSession& session = tab->session();

    services().expectConfirm(QStringLiteral("Undo the last tag change?"), false);
    history->undoButton()->click();
    // A declined confirmation never starts a write.
    EXPECT_FALSE(session.writing());
    settle();
    EXPECT_TRUE(sameBytes(master, folder() + "/changed"));

    // Another program changes the audio: the backup no longer fits, and the file stays.
    const TagBackupRecord record = session.history().first();
    QFile file(master);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(qint64(record.audioStart + record.audioLength / 2)));
    file.write("\x55\xAA\x55\xAA");
    file.close();
    // A copy of the altered file lets the test prove that the refused undo did not touch it.
    ASSERT_TRUE(copyFile(master, folder() + "/tampered"));
    // Checksums are computed before the undo; after the refusal they must be cleared.
    session.computeChecksums();
    settle();
    ASSERT_TRUE(session.checksums());
    services().expectConfirm(QStringLiteral("Undo the last tag change?"), true);
    history->undoButton()->click();
    settle();
    ASSERT_TRUE(toasts().toast()->isError);
    EXPECT_EQ(toasts().toast()->message,
              QStringLiteral("Safety check failed, the original file was left untouched: the audio in “master.mp3” "
                             "is not the same audio this backup was made from."));
    EXPECT_TRUE(sameBytes(master, folder() + "/tampered"));
    // A refused restore adds no history row, since the history still holds only the first write's
    // backup.
    EXPECT_EQ(session.history().size(), 1);
    EXPECT_FALSE(session.writing());
    EXPECT_FALSE(session.checksums());
}

TEST_F(FileTagsHistoryTest, ARestoreIntoAReadOnlyFileIsRefused) {
    // The superuser bypasses file permissions, so the read-only case cannot happen there.
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes read-only files";
    FIXTURE(master, mp3("master.mp3"));
    const Song song = addSong(QStringLiteral("Rain"));
    link(song.id, master);
    auto tab = openTab(song.id);
    writeTitle(*tab, QStringLiteral("Changed"), QStringLiteral("changed"));
    ASSERT_TRUE(QFile::setPermissions(master, QFileDevice::ReadOwner));
    // The session reads the file again after its permissions change, and before the undo.
    tab->session().reload();
    settle();
    services().expectConfirm(QStringLiteral("Undo the last tag change?"), true);
    // The undo is called on the session directly, not through the history button.
    tab->session().undoLastChange();
    settle();
    EXPECT_EQ(toasts().toast()->message, QStringLiteral("Not written: the file is locked or read-only."));
    EXPECT_TRUE(sameBytes(master, folder() + "/changed"));
}

TEST_F(FileTagsHistoryTest, CopyIntoCatalogIsOneUndoableBatch) {
    // The artist and duration match the file, which leaves the title as the only value that
    // differs; hence "1 value".
    FIXTURE(master, mp3("master.mp3", {.seconds = 2}));  // title "Old title", artist "Old artist"
    const Song song = addSong(QStringLiteral("Rain"), [](Song& s) {
        s.artist = QStringLiteral("Old artist");
        s.duration = 2.0;
    });
    link(song.id, master);
    // The inspector draft works on the selection, so selecting the song ties the draft's edit to
    // it.
    app().selection().setIds({song.id});
    auto tab = openTab(song.id);
    // An edit still waiting in the inspector goes into the catalogue first.
    app().draft().edit([](Song& s) { s.genre = QStringLiteral("Ambient"); });
    ASSERT_TRUE(app().draft().savePending());

    // Declining leaves the title and the saved genre as they were and writes no batch record.
    services().expectConfirm(QStringLiteral("Copy 1 value from the file into the catalog?"), false);
    tab->tagsView()->toolbar()->importButton()->click();
    EXPECT_EQ(store().song(song.id)->title, QStringLiteral("Rain"));
    EXPECT_EQ(store().song(song.id)->genre, QStringLiteral("Ambient"));
    EXPECT_TRUE(services().alerts.last().informative.startsWith(QStringLiteral("• Title: “Rain” → “Old title”\n\n")));
    EXPECT_TRUE(batchLog().history().isEmpty());

    services().expectConfirm(QStringLiteral("Copy 1 value from the file into the catalog?"), true);
    tab->tagsView()->toolbar()->importButton()->click();
    EXPECT_EQ(store().song(song.id)->title, QStringLiteral("Old title"));
    // The copy updates both the store and the inspector draft.
    EXPECT_EQ(app().draft().song().title, QStringLiteral("Old title"));
    EXPECT_EQ(toasts().toast()->message, QStringLiteral("Copied 1 value into the catalog."));
    ASSERT_TRUE(app().jobs().waitForAll());  // the undo record is written off the main thread
    const QList<BatchRecord> records = batchLog().history();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.first().name, QStringLiteral("Copy tags into catalog: Rain"));
    // The batch's "before" snapshot already holds the genre saved from the draft, so undoing the
    // copy cannot lose that edit.
    EXPECT_EQ(records.first().songsBefore.front().genre, QStringLiteral("Ambient"));

    // Nothing left to copy.
    tab->tagsView()->toolbar()->importButton()->click();
    EXPECT_EQ(toasts().toast()->message, QStringLiteral("The catalog already matches this file's tags."));

    // A second copy in the same second keeps the first record.
    store().save([&] {
        Song s = *store().song(song.id);
        s.title = QStringLiteral("Again");
        return s;
    }());
    app().flushDraft();
    services().expectConfirm(QStringLiteral("Copy 1 value from the file into the catalog?"), true);
    tab->tagsView()->toolbar()->importButton()->click();
    ASSERT_TRUE(app().jobs().waitForAll());
    ASSERT_EQ(batchLog().history().size(), 2);

    // Undoing the first copy from the batch history puts the song back as it was.
    BatchRecord first;
    // The first copy is the record whose "before" title is "Rain"; the second copy's record starts
    // from "Again".
    for (const BatchRecord& record : batchLog().history())
        if (record.songsBefore.front().title == QStringLiteral("Rain")) first = record;
    ASSERT_FALSE(first.id.isEmpty());
    // Undoing through the batch engine restores the catalogue's "before" song, including its
    // genre.
    BatchEngine::undo(store(), app().tagBackups(), batchLog(), first);
    EXPECT_EQ(store().song(song.id)->title, QStringLiteral("Rain"));
    EXPECT_EQ(store().song(song.id)->genre, QStringLiteral("Ambient"));
    // mutagen lists ID3 frames as name=value, so the file's title frame still holds the copied
    // value.
    EXPECT_TRUE(FileTagsTest::mutagenFrames(master).contains(QStringLiteral("TIT2=Old title")));  // file untouched
}
