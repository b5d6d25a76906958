// The "Files" tab and linking files to a song.
#include "ui/inspector/records/files_tab.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <cmath>

#include "app/core/file_linker.h"
#include "app/core/job_runner.h"
#include "app/core/toast_board.h"
#include "inspector_fixture.h"
#include "model/file_status.h"
#include "platform/media/media_test_support.h"
#include "support/temp_env.h"
#include "ui/inspector/records/record_parts.h"
#include "ui/kit/audio_preview.h"
#include "ui/kit/buttons.h"

namespace {

// Each test gets its own temporary folder, and path() names files inside it.
class FilesTabTest : public InspectorTest {
protected:
    void SetUp() override {
        InspectorTest::SetUp();
        folder = testsupport::makeTempDir(QStringLiteral("files"));
    }
    QString path(const QString& name) const { return QDir(folder).filePath(name); }
    // A short sine tone the preview can play.
    QString wav(const QString& name) {
        // 4410 mono samples at 44100 Hz make a 0.1 second tone at amplitude 0.3, written as 16-bit
        // WAV.
        media_test::Planar tone(1, std::vector<float>(4410));
        for (size_t i = 0; i < tone[0].size(); ++i) tone[0][i] = float(0.3 * std::sin(double(i) * 0.06));
        media_test::writeWav(path(name), tone, 44100, media_test::WavSample::Int16);
        return path(name);
    }
    QString file(const QString& name) {
        // Opening for writing creates an empty file, so the file exists on disk without any
        // content.
        QFile f(path(name));
        f.open(QIODevice::WriteOnly);
        return path(name);
    }
    QStringList kinds() {
        QStringList list;
        for (const FileLink& link : store().filesFor(song.id)) list << link.kind;
        return list;
    }
    FileLink link(const QString& at, const QString& kind) {
        FileLink l;
        l.songId = song.id;
        l.path = at;
        l.kind = kind;
        l.label = "label";
        // Every link made this way carries the label "label", which lets the relink test check
        // that the label survives.
        return put(l);
    }
    // A drag entering the zone and dropped there; whether the drop was taken.
    static bool drop(DropZone* zone, const QList<QUrl>& urls) {
        QMimeData mime;
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(zone, &enter);
        // A refused enter means no drop is sent, as in a real drag, and the function reports
        // false.
        if (!enter.isAccepted()) return false;
        // Between the enter and the drop, the zone must show itself as a target.
        EXPECT_TRUE(zone->targeted());
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(zone, &event);
        return event.isAccepted();
    }

    QString folder;
};

TEST_F(FilesTabTest, LinkingGivesKindsSkipsKnownLocationsAndSaysHowMany) {
    // The third path repeats the first, so only two are linked. The first audio file takes the
    // master place, and the second becomes a Mix. Each label is the file name.
    auto result = FileLinking::addFiles(app(), song.id, {"/gone/Mix A.wav", "/gone/Mix B.wav", "/gone/Mix A.wav"});
    EXPECT_EQ(result.linked, 2);
    EXPECT_EQ(kinds(), QStringList({"Master Audio", "Mix"}));
    ASSERT_TRUE(toasts().toast());
    EXPECT_EQ(toasts().toast()->message, "Linked 2 files");
    const FileLink first = store().filesFor(song.id).front();
    EXPECT_EQ(first.label, "Mix A.wav");
    EXPECT_EQ(first.path, "/gone/Mix A.wav");

    toasts().clear();
    result = FileLinking::addFiles(app(), song.id, {"/gone/Mix B.wav"});
    // A path that is already linked is skipped, and with nothing new there is no notice.
    EXPECT_EQ(result.linked, 0);
    EXPECT_FALSE(toasts().toast());  // nothing new: no notice

    // A stem does not take the master place; a master whose file is missing still counts.
    EXPECT_EQ(FileLinking::addFiles(app(), song.id, {"/gone/BASS STEM.wav", "/gone/Other.aif"}).linked, 2);
    // "BASS STEM.wav" becomes Stems. "Other.aif" becomes a Mix, because the master place is
    // already taken, even though that master's file is missing.
    EXPECT_EQ(kinds(), QStringList({"Master Audio", "Mix", "Stems", "Mix"}));
    EXPECT_EQ(toasts().toast()->message, "Linked 2 files");
}

TEST_F(FilesTabTest, TheFirstImageBecomesTheArtworkOfASongWithout) {
    // The extension is matched regardless of case. Only the first image becomes the artwork, and a
    // later one does not replace it.
    FileLinking::addFiles(app(), song.id, {"/art/Front.PNG", "/art/Back.jpg"});
    EXPECT_EQ(kinds(), QStringList({"Artwork", "Artwork"}));
    EXPECT_EQ(draft().song().artworkPath, "/art/Front.PNG");
    FileLinking::addFiles(app(), song.id, {"/art/Later.png"});
    EXPECT_EQ(draft().song().artworkPath, "/art/Front.PNG");
}

TEST_F(FilesTabTest, AFailedWriteShowsTheErrorNotASuccess) {
    // Writes of file links are made to fail. The result then reports the failure, an error notice
    // is shown, and nothing is stored.
    failWrites("files");
    const auto result = FileLinking::addFiles(app(), song.id, {"/gone/a.wav", "/gone/b.pdf"});
    EXPECT_EQ(result.linked, 0);
    EXPECT_TRUE(result.failed);
    ASSERT_TRUE(toasts().toast());
    EXPECT_TRUE(toasts().toast()->isError);
    EXPECT_TRUE(store().filesFor(song.id).isEmpty());
}

TEST_F(FilesTabTest, TheMastersTagsFillTheShownSongsEmptyFieldsOnly) {
    if (!media_test::hasTool("ffmpeg") || !media_test::hasTool("mid3v2")) GTEST_SKIP() << "ffmpeg or mid3v2 missing";
    const QString master = path("master.mp3");
    // A two-second sine tone in MP3, tagged with a lower-case ISRC and a BPM of 128.
    ASSERT_TRUE(media_test::ffmpeg({"-f", "lavfi", "-i", "sine=d=2", "-c:a", "libmp3lame", master}));
    ASSERT_TRUE(media_test::runTool("mid3v2", {"--TSRC", "usabc2600001", "--TBPM", "128", master}));

    auto result = FileLinking::addFiles(app(), song.id, {master});
    ASSERT_TRUE(result.tagRead);
    ASSERT_TRUE(app().jobs().waitFor(*result.tagRead));
    EXPECT_NEAR(draft().song().duration, 2, 0.1);
    EXPECT_EQ(draft().song().bpm, 128);
    // The ISRC is stored in its hyphenated upper-case form.
    EXPECT_EQ(draft().song().isrc, "US-ABC-26-00001");
    // A song with a duration is not read again, even with an empty ISRC.
    draft().edit([](Song& s) { s.isrc.clear(); });
    // The song already has a duration, so linking another file starts no tag read, even though the
    // ISRC is now empty.
    result = FileLinking::addFiles(app(), song.id, {path("other.wav")});
    EXPECT_FALSE(result.tagRead);

    // The inspector moves on before the read ends: nothing lands anywhere.
    const Song other = addSong("Other");
    const Song third = addSong("Third");
    selection().setIds({other.id});
    result = FileLinking::addFiles(app(), other.id, {master});
    ASSERT_TRUE(result.tagRead);
    selection().setIds({third.id});
    ASSERT_TRUE(app().jobs().waitFor(*result.tagRead));
    waitForAutosave();
    // The read finishes after the inspector has moved to "Third". Its figures reach neither the
    // song shown now nor the song it was started for.
    EXPECT_EQ(draft().song().duration, 0);
    EXPECT_EQ(stored(third.id).duration, 0);
    EXPECT_EQ(stored(other.id).duration, 0);
}

TEST_F(FilesTabTest, DropsTakeLocalFilesOnly) {
    auto tab = open<FilesTab>(song.id);
    // A drop holding only remote URLs is refused outright.
    EXPECT_FALSE(drop(tab->dropZone(), {QUrl("https://example.com/song.wav")}));
    EXPECT_TRUE(store().filesFor(song.id).isEmpty());
    // A mixed drop is accepted, and only its local file is linked.
    EXPECT_TRUE(drop(tab->dropZone(), {QUrl("https://example.com/a.wav"), QUrl::fromLocalFile("/gone/b.wav")}));
    ASSERT_EQ(store().filesFor(song.id).size(), 1);
    EXPECT_EQ(store().filesFor(song.id).front().path, "/gone/b.wav");
    EXPECT_FALSE(tab->dropZone()->targeted());
    ASSERT_EQ(tab->rows().size(), 1);

    // "Link Files…" hands over what the panel gives, in order; a cancelled panel links nothing.
    services().expectOpenFiles("Choose files or folders to link to this song", {});
    tab->linkButton()->click();
    services().expectOpenFiles("Choose files or folders to link to this song", {"/gone/c.pdf", "/gone/d.txt"});
    tab->linkButton()->click();
    EXPECT_EQ(kinds(), QStringList({"Master Audio", "Contract", "Lyric Sheet"}));
}

TEST_F(FilesTabTest, RowsShowWhatEachFileAllows) {
    link("/gone/Old master.wav", "Master Audio");
    link(wav("Mix.wav"), "Mix");
    link(file("Cover.png"), "Artwork");
    link(file("Imported.bin"), "Stem Folder");  // a kind from an import
    auto tab = open<FilesTab>(song.id);
    // Only the master's path is missing, so the banner uses the singular.
    EXPECT_TRUE(tab->bannerText().startsWith("1 linked file is missing"));
    const QList<FileRow*> rows = tab->rows();
    ASSERT_EQ(rows.size(), 4);

    // A missing file offers no preview and no reveal. It offers a relink instead, and its kind
    // symbol is shown in the danger colour.
    EXPECT_FALSE(rows[0]->fileExists());
    EXPECT_FALSE(rows[0]->previewButton());
    EXPECT_FALSE(rows[0]->revealButton());
    ASSERT_TRUE(rows[0]->relinkButton());
    EXPECT_EQ(rows[0]->relinkButton()->toolTip(), "Relink to a new location");
    EXPECT_EQ(rows[0]->kindSymbol()->color(), Theme::danger());

    ASSERT_TRUE(rows[1]->previewButton());
    EXPECT_EQ(rows[1]->previewButton()->symbol(), "play.fill");
    EXPECT_FALSE(rows[1]->artworkButton());
    ASSERT_TRUE(rows[2]->artworkButton());
    EXPECT_FALSE(rows[2]->previewButton());
    // A kind outside the menu is shown as stored, with the generic "doc" symbol. The menu still
    // offers its ten kinds.
    EXPECT_EQ(rows[3]->kindButton()->text(), "Stem Folder");
    EXPECT_EQ(rows[3]->kindSymbol()->symbol(), "doc");
    EXPECT_EQ(rows[3]->kindButton()->menu()->actions().size(), 10);

    rows[2]->artworkButton()->click();
    EXPECT_EQ(draft().song().artworkPath, path("Cover.png"));
    rows[2]->revealButton()->click();
    EXPECT_EQ(services().reveals, QStringList{path("Cover.png")});

    // A kind chosen from the menu is stored at once, without a notice; an image that is
    // no longer "Artwork" has no artwork button.
    toasts().clear();
    rows[2]->kindButton()->menu()->actions().at(9)->trigger();  // "Other"
    EXPECT_EQ(store().filesFor(song.id).at(2).kind, "Other");
    EXPECT_FALSE(toasts().toast());
    EXPECT_FALSE(tab->rows().at(2)->artworkButton());

    // Two missing files: the plural.
    link("/gone/Another.wav", "Mix");
    EXPECT_TRUE(tab->bannerText().startsWith("2 linked files are missing"));
}

TEST_F(FilesTabTest, PreviewPlaysOneFileAtATime) {
    link(wav("One.wav"), "Mix");
    link(wav("Two.wav"), "Mix");
    auto tab = open<FilesTab>(song.id);
    // Starting a second preview stops the first. Clicking the playing row again stops playback
    // altogether, so nothing is left playing.
    tab->rows()[0]->previewButton()->click();
    EXPECT_EQ(tab->rows()[0]->previewButton()->symbol(), "stop.fill");
    tab->rows()[1]->previewButton()->click();
    EXPECT_EQ(tab->rows()[0]->previewButton()->symbol(), "play.fill");
    EXPECT_EQ(tab->rows()[1]->previewButton()->symbol(), "stop.fill");
    EXPECT_EQ(app().preview().playingPath(), path("Two.wav"));
    tab->rows()[1]->previewButton()->click();
    EXPECT_FALSE(app().preview().playingPath());
    EXPECT_EQ(tab->rows()[1]->previewButton()->symbol(), "play.fill");
}

TEST_F(FilesTabTest, RelinkStartsInTheOldFolderWhenItIsStillThere) {
    const FileLink moved = link(path("Moved away.wav"), "Stems");
    const FileLink lost = link("/no such folder/Lost.wav", "Mix");
    const QString found = wav("Found again.wav");
    auto tab = open<FilesTab>(song.id);

    services().expectOpen("Locate \u201CMoved away.wav\u201D", found);
    tab->relink(moved);
    // The moved file's folder still exists, so the chooser opens there. The relink changes only
    // the path, keeping the link's id, kind and label.
    EXPECT_EQ(services().opens.back().startFolder, folder);
    const FileLink relinked = store().filesFor(song.id).front();
    EXPECT_EQ(relinked.path, found);
    EXPECT_EQ(relinked.kind, "Stems");
    EXPECT_EQ(relinked.label, "label");
    EXPECT_EQ(relinked.id, moved.id);
    EXPECT_EQ(toasts().toast()->message, "Relinked Found again.wav");

    services().expectOpen("Locate \u201CLost.wav\u201D", std::nullopt);
    tab->relink(lost);
    // The old folder is gone, so the chooser opens in the home folder. Cancelling leaves the old
    // path stored.
    EXPECT_EQ(services().opens.back().startFolder, QDir::homePath());
    EXPECT_EQ(store().filesFor(song.id).at(1).path, "/no such folder/Lost.wav");
}

TEST_F(FilesTabTest, UnlinkingAsksAndLeavesTheFile) {
    const QString kept = file("Contract.pdf");
    link(kept, "Contract");
    auto tab = open<FilesTab>(song.id);
    // Declining the confirmation keeps the link. Accepting it removes the row and shows the empty
    // note, while the file stays on disk.
    services().expectConfirm("Unlink \u201CContract.pdf\u201D?", false);
    tab->rows().front()->unlinkButton()->click();
    EXPECT_EQ(tab->rows().size(), 1);
    services().expectConfirm("Unlink \u201CContract.pdf\u201D?", true);
    tab->rows().front()->unlinkButton()->click();
    EXPECT_TRUE(tab->rows().isEmpty());
    EXPECT_TRUE(tab->emptyNote()->isVisibleTo(tab.get()));
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_EQ(services().alerts.back().informative, "The file itself stays on disk; only the link is removed.");
}

}  // namespace
