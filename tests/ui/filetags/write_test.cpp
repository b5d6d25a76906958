// Previewing and writing through the tab, checked on the files themselves with mutagen,
// ffprobe and ffmpeg: field edits, stripping, ID3 choices, custom and Broadcast WAV fields,
// covers, failures, and results that arrive when the tab shows something else.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include "app/core/toast_board.h"
#include "audio/reader/tag_reader.h"
#include "store/catalog_store.h"
#include "support/no_new_threads.h"
#include "ui/filetags/file_tags_header.h"
#include "ui/filetags/file_tags_widgets.h"
#include "ui/filetags/file_writes.h"
#include "ui/filetags/filetags_fixture.h"
#include "ui/filetags/tag_preview_sheet.h"
#include "ui/filetags/tags_toolbar.h"
#include "ui/filetags/tags_view.h"
#include "ui/kit/buttons.h"

namespace {

// Collects the label of each change in the order the sheet lists them, so one comparison checks
// both which changes are shown and their order.
QStringList labels(const QList<FieldChange>& changes) {
    QStringList out;
    for (const FieldChange& change : changes) out << change.label;
    return out;
}

// Digs the container-level tags object out of ffprobe's JSON. A missing key along the way yields
// an empty object, so a file with no tags compares as empty instead of failing.
QJsonObject formatTags(const QJsonObject& probe) { return probe["format"].toObject()["tags"].toObject(); }

}  // namespace

TEST_F(FileTagsTest, AnEditIsPreviewedWrittenAndReadBack) {
    FIXTURE(master, mp3("master.mp3", {.id3v1 = true, .seconds = 2}));
    const Song song = addSong(QStringLiteral("Rain"));
    link(song.id, master);
    // The hash of the decoded audio, taken before any write. The last check compares against it to
    // show that only the tags changed and the sound data is identical.
    const QString audioBefore = decodedAudioHash(master);
    auto tab = openTab(song.id);
    FileTagsSession& session = tab->session();
    // Checksums are computed and awaited first, so the later check can show that a successful
    // write drops them.
    session.computeChecksums();
    settle();
    ASSERT_TRUE(session.checksums());

    session.setEditing(true);
    session.changeEdits([](PendingEdits& e) {
        e.fields[TagKey::title] = QStringLiteral("Rain (Radio Edit)");
        e.fields[TagKey::artist] = QStringLiteral("Mara Vell");
        // An empty value for a key means removal. The sheet still lists Album as a change, and
        // afterwards the file has no TALB frame at all.
        e.fields[TagKey::album] = QString();
    });
    // Write does not touch the file: it opens the preview sheet, which holds the edit until Save
    // is pressed.
    tab->tagsView()->toolbar()->writeButton()->click();
    TagPreviewSheet* sheet = tab->previewSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), QStringLiteral("Write tags to “master.mp3”?"));
    EXPECT_EQ(labels(sheet->changes()), (QStringList{"Title", "Artist", "Album"}));
    ASSERT_TRUE(sheet->versionPicker());
    // The fixture carries an ID3v1 tag, so for a plain field edit the sheet starts with it kept.
    // This is the opposite of the strip case below.
    EXPECT_TRUE(sheet->keepID3v1()->isChecked());
    EXPECT_TRUE(sheet->saveButton()->isEnabled());
    sheet->saveButton()->click();
    // Save closes the preview at once. writing() stays true while the write runs, and only
    // settle() lets the result come back.
    EXPECT_FALSE(session.preview());
    EXPECT_TRUE(session.writing());  // until the write is back
    settle();

    ASSERT_TRUE(toasts().toast());
    EXPECT_EQ(toasts().toast()->message,
              QStringLiteral("Wrote 3 changes to master.mp3 — audio verified identical. Undo in History."));
    EXPECT_FALSE(toasts().toast()->isError);
    EXPECT_FALSE(session.writing());
    EXPECT_TRUE(session.edits().isEmpty());
    EXPECT_FALSE(session.editing());
    // The write changed the file's bytes, so a checksum computed before it no longer describes the
    // file.
    EXPECT_FALSE(session.checksums());  // the file's checksum no longer holds
    EXPECT_EQ(session.meta()->value(TagKey::title), QStringLiteral("Rain (Radio Edit)"));
    ASSERT_EQ(session.history().size(), 1);
    EXPECT_EQ(session.history().first().reason, QStringLiteral("Edit tags"));

    // mutagen reads the file apart from the app's own reader. On failure, the frames are joined
    // into the message.
    const QStringList frames = mutagenFrames(master);
    EXPECT_TRUE(frames.contains(QStringLiteral("TIT2=Rain (Radio Edit)"))) << frames.join(" | ").toStdString();
    EXPECT_TRUE(frames.contains(QStringLiteral("TPE1=Mara Vell")));
    // No frame key may start with TALB, which shows the emptied album was removed from the file
    // rather than written as an empty value.
    EXPECT_FALSE(std::any_of(frames.begin(), frames.end(), [](const QString& f) { return f.startsWith("TALB="); }));
    EXPECT_EQ(formatTags(ffprobe(master))["title"].toString(), QStringLiteral("Rain (Radio Edit)"));
    EXPECT_EQ(decodedAudioHash(master), audioBefore);
}

TEST_F(FileTagsTest, StripAllRemovesEveryTag) {
    FIXTURE(master, mp3("master.mp3", {.id3v1 = true}));
    const Song song = addSong(QStringLiteral("Rain"));
    link(song.id, master);
    auto tab = openTab(song.id);
    FileTagsSession& session = tab->session();
    // A pending genre edit is left in the session before the strip, to show the strip's edit
    // leaves it out.
    session.changeEdits([](PendingEdits& e) { e.fields[TagKey::genre] = QStringLiteral("Kept pending"); });
    tab->tagsView()->toolbar()->stripButton()->click();
    TagPreviewSheet* sheet = tab->previewSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->edit().stripAll);
    EXPECT_TRUE(sheet->edit().set.empty());         // pending changes are not part of a strip
    EXPECT_FALSE(sheet->keepID3v1()->isChecked());  // a strip drops the ID3v1 tag unless asked
    EXPECT_FALSE(sheet->changes().isEmpty());
    sheet->saveButton()->click();
    settle();
    EXPECT_EQ(session.history().first().reason, QStringLiteral("Strip all tags"));
    // The session's re-read, mutagen and ffprobe all have to agree that no fields and no pictures
    // remain.
    EXPECT_TRUE(session.meta()->fields.isEmpty());
    EXPECT_TRUE(session.meta()->pictures.isEmpty());
    EXPECT_TRUE(mutagenFrames(master).isEmpty()) << mutagenFrames(master).join(" | ").toStdString();
    EXPECT_TRUE(formatTags(ffprobe(master)).isEmpty());
}

TEST_F(FileTagsTest, TheSheetsIdChoices) {
    FIXTURE(v22, mp3("v22.mp3", {.tag = writertest::Mp3Tag::V22}));
    FIXTURE(v24, mp3("v24.mp3", {.tag = writertest::Mp3Tag::V24, .id3v1 = true}));
    FIXTURE(wavFile, wav("id3.wav"));
    FIXTURE(flacFile, flac("plain.flac"));
    // Each sheet is built straight from TagReader's result, without a tab or session, so the
    // version choices are checked on their own.
    const auto read = [](const QString& path) { return std::make_shared<const FileMetadata>(TagReader::read(path)); };

    // An ID3v2.2 file: three versions, opening on 2.2; left there it is written as 2.3.
    {
        TagEdit edit;
        edit.set[TagKey::title] = QStringLiteral("New");
        TagPreviewSheet sheet(read(v22), edit);
        // A 2.2 file is offered 2.3, 2.4 and its own 2.2, in that order. The picker opens on 2.2
        // with the upgrade wording, and the edit leaves id3Version unset.
        EXPECT_EQ(sheet.versionChoices(), (QList<int>{3, 4, 2}));
        EXPECT_EQ(sheet.versionPicker()->currentText(), QStringLiteral("ID3v2.2 (upgrade to 2.3)"));
        EXPECT_FALSE(sheet.edit().id3Version);
    }
    // An ID3v2.4 file: choosing 2.3 is a change of its own; choosing 2.4 again is none.
    {
        // An empty edit on a 2.4 file gives no changes: the no-changes notice shows and Save stays
        // disabled.
        TagPreviewSheet sheet(read(v24), TagEdit{});
        EXPECT_EQ(sheet.versionChoices(), (QList<int>{3, 4}));
        EXPECT_TRUE(sheet.changes().isEmpty());
        EXPECT_TRUE(sheet.noChanges()->isVisibleTo(&sheet));
        EXPECT_FALSE(sheet.saveButton()->isEnabled());
        EXPECT_TRUE(sheet.keepID3v1()->isChecked());
        // setCurrentIndex alone does not emit activated, which fires only on a user's pick.
        // Emitting it by hand runs the sheet's handler. Index 0 is 2.3 in the list {3, 4}.
        sheet.versionPicker()->setCurrentIndex(0);
        emit sheet.versionPicker()->activated(0);
        EXPECT_EQ(labels(sheet.changes()), QStringList{"ID3 version"});
        EXPECT_TRUE(sheet.saveButton()->isEnabled());
        // Picking 2.4, the file's own version, clears id3Version again, so the version is no
        // longer a change.
        sheet.versionPicker()->setCurrentIndex(1);
        emit sheet.versionPicker()->activated(1);
        EXPECT_FALSE(sheet.edit().id3Version);
        // Unchecking the ID3v1 box is a change of its own. With the version change gone, it is the
        // only label left.
        sheet.keepID3v1()->click();
        EXPECT_EQ(labels(sheet.changes()), QStringList{"ID3v1 tag"});
    }
    // A WAV with an ID3 chunk: the version but no ID3v1; a FLAC file: neither.
    TagPreviewSheet wavSheet(read(wavFile), TagEdit{});
    // A WAV file gets a version picker but no ID3v1 box. A FLAC file gets neither, so both
    // accessors return null there.
    EXPECT_TRUE(wavSheet.versionPicker());
    EXPECT_FALSE(wavSheet.keepID3v1());
    TagPreviewSheet flacSheet(read(flacFile), TagEdit{});
    EXPECT_FALSE(flacSheet.versionPicker());
    EXPECT_FALSE(flacSheet.keepID3v1());

    // Written through the tab: the 2.2 file comes out as ID3v2.3.
    const Song song = addSong(QStringLiteral("Rain"));
    link(song.id, v22);
    auto tab = openTab(song.id);
    tab->session().changeEdits([](PendingEdits& e) { e.fields[TagKey::title] = QStringLiteral("Upgraded"); });
    // previewPending opens the same sheet from the session's pending edits as the Write button
    // does.
    tab->session().previewPending();
    ASSERT_TRUE(tab->previewSheet());
    tab->previewSheet()->saveButton()->click();
    settle();
    // The 2.2 file was left on its opening choice, and mutagen reports version 3 after the save.
    EXPECT_EQ(writertest::mutagenID3Version(v22), 3);
    EXPECT_TRUE(mutagenFrames(v22).contains(QStringLiteral("TIT2=Upgraded")));
}

TEST_F(FileTagsTest, CustomBroadcastWavAndCoverChangesAreWritten) {
    FIXTURE(master, wav("master.wav"));
    const Song song = addSong(QStringLiteral("Rain"));
    link(song.id, master);
    const QString audioBefore = decodedAudioHash(master);
    auto tab = openTab(song.id);
    FileTagsSession& session = tab->session();
    // A 300×200 PNG. After the write it is compared byte for byte with the picture that is read
    // back.
    const QByteArray cover = writertest::pngImage(300, 200);
    session.changeEdits([&](PendingEdits& e) {
        e.custom[QStringLiteral("CATALOG")] = QStringLiteral("VRX-031");
        e.custom[QStringLiteral("MOOD")] = QString();  // the file's own custom field, removed
        e.bext[QStringLiteral("Description")] = QStringLiteral("Final master");
        e.bext[QStringLiteral("Originator")] = QStringLiteral("Vorlix Studio");
        e.bext[QStringLiteral("OriginationDate")] = QStringLiteral("2026-03-07");
        e.artwork = ArtworkChange::replace(cover, QStringLiteral("image/png"));
    });
    // Writes the session's pending edits directly, without a preview sheet.
    session.write(session.edits().toEdit());
    settle();
    ASSERT_FALSE(toasts().toast()->isError) << toasts().toast()->message.toStdString();
    // ffprobe shows a Broadcast WAV description as "comment" and its originator as "encoded_by".
    const QJsonObject tags = formatTags(ffprobe(master));
    EXPECT_EQ(tags["comment"].toString(), QStringLiteral("Final master")) << QJsonDocument(tags).toJson().toStdString();
    EXPECT_EQ(tags["encoded_by"].toString(), QStringLiteral("Vorlix Studio"));
    // Dereferences the Broadcast WAV info of the re-read metadata, so the write must have left
    // that chunk in the file.
    const BextInfo bext = *session.meta()->bext;
    EXPECT_EQ(bext.originationDate, QStringLiteral("2026-03-07"));
    const FileMetadata& meta = *session.meta();
    QStringList custom;
    // Only CATALOG may remain. That shows MOOD was removed and that no other custom field
    // appeared.
    for (const TagField& field : meta.customFields()) custom << *field.descriptor + "=" + field.value;
    EXPECT_EQ(custom, QStringList{"CATALOG=VRX-031"});
    ASSERT_EQ(meta.pictures.size(), 1);
    EXPECT_EQ(meta.pictures.first().data, cover);
    EXPECT_EQ(decodedAudioHash(master), audioBefore);

    // Removing every picture.
    session.write([] {
        TagEdit edit;
        edit.artwork = ArtworkChange::remove();
        return edit;
    }());
    settle();
    EXPECT_TRUE(session.meta()->pictures.isEmpty());
    // Each completed write adds one history entry, so the two writes in this test give two.
    EXPECT_EQ(session.history().size(), 2);
}

TEST_F(FileTagsTest, AFailedWriteKeepsThePendingChanges) {
    FIXTURE(master, mp3("master.mp3"));
    const Song song = addSong(QStringLiteral("Rain"));
    link(song.id, master);
    auto tab = openTab(song.id);
    FileTagsSession& session = tab->session();
    session.setEditing(true);
    session.changeEdits([](PendingEdits& e) { e.fields[TagKey::title] = QStringLiteral("Lost?"); });
    // Another program takes the file away after it was read.
    ASSERT_TRUE(QFile::remove(master));
    session.previewPending();
    ASSERT_TRUE(tab->previewSheet());
    tab->previewSheet()->saveButton()->click();
    settle();
    ASSERT_TRUE(toasts().toast());
    EXPECT_TRUE(toasts().toast()->isError);
    // The test does not pin which step notices the missing file, so either message prefix is
    // accepted.
    EXPECT_TRUE(toasts().toast()->message.startsWith(QStringLiteral("Not written: ")) ||
                toasts().toast()->message.startsWith(QStringLiteral("Could not write the file: ")))
        << toasts().toast()->message.toStdString();
    // After the failure the pending edit, the editing mode and the old metadata are all kept, and
    // Write stays enabled for another try.
    EXPECT_EQ(session.edits().fields.at(TagKey::title), QStringLiteral("Lost?"));
    EXPECT_TRUE(session.editing());
    EXPECT_FALSE(session.writing());
    EXPECT_EQ(session.meta()->value(TagKey::title), QStringLiteral("Old title"));  // not read again
    EXPECT_TRUE(tab->tagsView()->toolbar()->writeButton()->isEnabled());
}

// A write with no thread to be had does not start: the file, the pending changes and the tab
// stay as they were, and the notice says what did not start and why.
TEST_F(FileTagsTest, AWriteWithNoThreadToBeHadKeepsThePendingChangesAndSaysWhy) {
    FIXTURE(master, mp3("master.mp3"));
    const Song song = addSong(QStringLiteral("Rain"));
    link(song.id, master);
    auto tab = openTab(song.id);
    FileTagsSession& session = tab->session();
    session.setEditing(true);
    session.changeEdits([](PendingEdits& e) { e.fields[TagKey::title] = QStringLiteral("Rain (Radio Edit)"); });
    // The file's bytes are captured before the attempt and compared after the guard's scope, to
    // prove nothing was written.
    QFile file(master);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    // A real mouse click goes through QTest input rather than the button's click() slot, and opens
    // the preview.
    QTest::mouseClick(tab->tagsView()->toolbar()->writeButton(), Qt::LeftButton);
    ASSERT_TRUE(tab->previewSheet());
    // Settled before the guard goes up, so that only the save runs while no thread can be had.
    settle();
    {
        // The guard holds only for this block. The file is read again after it ends.
        const testsupport::NoNewThreads none;
        QTest::mouseClick(tab->previewSheet()->saveButton(), Qt::LeftButton);
        settle();
        ASSERT_TRUE(toasts().toast());
        EXPECT_TRUE(toasts().toast()->isError);
        EXPECT_TRUE(toasts().toast()->message.startsWith(
            QStringLiteral("Couldn't start writing tags: the system let Cadenzo start no more threads, so it "
                           "changed nothing.")))
            << toasts().toast()->message.toStdString();
        EXPECT_EQ(session.edits().fields.at(TagKey::title), QStringLiteral("Rain (Radio Edit)"));
        EXPECT_TRUE(session.editing());
        EXPECT_FALSE(session.writing());
        EXPECT_TRUE(tab->tagsView()->toolbar()->writeButton()->isEnabled());
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "the file was not touched";
}

TEST_F(FileTagsTest, AWriteReportsEvenWhenItsTabIsGone) {
    FIXTURE(master, mp3("master.mp3"));
    const Song song = addSong(QStringLiteral("Rain"));
    link(song.id, master);
    auto tab = openTab(song.id);
    TagEdit edit;
    edit.set[TagKey::title] = QStringLiteral("Written after leaving");
    // The write starts and both tabs are destroyed before settle(), yet the result must still
    // reach the toast board.
    tab->session().write(edit);
    // Another tab of the same song, built while the write runs, keeps its write controls off.
    auto second = std::make_unique<FileTagsTab>(app(), song.id);
    // A tab built while the write runs reports writing() although it started nothing, so the
    // in-flight mark does not live in the first tab. Its file picker is disabled.
    EXPECT_TRUE(second->session().writing());
    EXPECT_FALSE(second->header()->filePicker()->isEnabled());
    second.reset();
    tab.reset();
    settle();
    ASSERT_TRUE(toasts().toast());
    EXPECT_EQ(toasts().toast()->message,
              QStringLiteral("Wrote 1 change to master.mp3 — audio verified identical. Undo in History."));
    // The per-file busy mark held by FileWrites is cleared once the write ends, even though no tab
    // is left.
    EXPECT_FALSE(FileWrites::of(app()).busy(master));
    EXPECT_TRUE(mutagenFrames(master).contains(QStringLiteral("TIT2=Written after leaving")));
}
