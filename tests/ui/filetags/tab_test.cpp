// The tab's states on real files: which file it shows, reading, the header, the mode picker,
// a change of file while a read runs, and the raw and technical views against ffprobe.
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QStackedWidget>

#include "app/core/app_state.h"
#include "audio/writer/tag_backup_store.h"
#include "audio/writer/tag_writer.h"
#include "store/catalog_store.h"
#include "ui/filetags/file_tags_header.h"
#include "ui/filetags/file_tags_widgets.h"
#include "ui/filetags/filetags_fixture.h"
#include "ui/filetags/history_view.h"
#include "ui/filetags/raw_tags_model.h"
#include "ui/filetags/raw_tags_view.h"
#include "ui/filetags/tags_toolbar.h"
#include "ui/filetags/tags_view.h"
#include "ui/filetags/technical_view.h"
#include "ui/kit/badges.h"
#include "ui/kit/buttons.h"
#include "ui/kit/segmented_picker.h"

namespace {

using Mode = FileTagsSession::Mode;
using Shown = FileTagsTab::Display;

// Collects the header's pill texts in display order.
QStringList pillTexts(const FileTagsHeader& header) {
    QStringList out;
    for (const Pill* pill : header.pills()) out << pill->text();
    return out;
}

// Reads the combo box entries in index order.
QStringList pickerItems(const QComboBox* picker) {
    QStringList out;
    for (int i = 0; i < picker->count(); ++i) out << picker->itemText(i);
    return out;
}

}  // namespace

TEST_F(FileTagsTest, WithoutAudioTheTabSendsTheUserToTheFilesTab) {
    // A song with no linked file at all.
    const Song bare = addSong(QStringLiteral("Bare"));
    auto tab = openTab(bare.id);
    EXPECT_EQ(tab->display(), Shown::noAudio);
    EXPECT_TRUE(tab->noAudioPanel()->isVisible());
    // With no audio there is nothing to read, so the session has no path.
    EXPECT_TRUE(tab->session().path().isEmpty());
    // The button switches the app's detail tab to Files.
    tab->goToFilesButton()->click();
    EXPECT_EQ(app().state().detailTab(), DetailTab::files);

    // Linked files that are not audio count as none.
    const Song papers = addSong(QStringLiteral("Papers"));
    link(papers.id, folder() + "/split sheet.pdf", QStringLiteral("Split Sheet"));
    EXPECT_EQ(openTab(papers.id)->display(), Shown::noAudio);
}

TEST_F(FileTagsTest, TheMasterIsShownFirstAndOtherAudioFilesCanBeChosen) {
    // mix.wav is built without its bext, iXML and ID3 chunks, while master.wav keeps the fixture's
    // defaults.
    FIXTURE(mix, wav("mix.wav", {.bext = false, .ixml = false, .id3Chunk = false}));
    FIXTURE(master, wav("master.wav"));
    const Song song = addSong(QStringLiteral("Rain"));
    // The master is linked second, without a kind, yet the tab opens it. Its picker entry is
    // labelled "Master Audio" and sits at index 1, after the mix in link order.
    link(song.id, mix, QStringLiteral("Mix"));
    link(song.id, master);
    auto tab = openTab(song.id);
    EXPECT_EQ(tab->display(), Shown::loaded);
    EXPECT_EQ(tab->session().path(), master);
    FileTagsHeader* header = tab->header();
    // With more than one audio file, the picker replaces the name label.
    EXPECT_FALSE(header->nameLabel()->isVisible());
    ASSERT_TRUE(header->filePicker()->isVisible());
    EXPECT_EQ(pickerItems(header->filePicker()), (QStringList{"Mix: mix.wav", "Master Audio: master.wav"}));
    EXPECT_EQ(header->filePicker()->currentIndex(), 1);
    // The filled and empty counts are read from the session's metadata, so the test does not
    // depend on how many fields the fixture fills.
    EXPECT_EQ(pillTexts(*header),
              (QStringList{"Broadcast WAV (BWF)", "44.1 kHz", "16-bit",
                           QString::number(tab->session().meta()->filled().size()) + " filled · " +
                               QString::number(tab->session().meta()->availableEmpty().size()) + " empty",
                           "Writable"}));

    // A song whose only audio link is of another kind shows that one, by name.
    const Song other = addSong(QStringLiteral("Other"));
    // The song's only audio link has another kind, so that file is shown. With a single file the
    // name label is shown and the picker is hidden.
    link(other.id, mix, QStringLiteral("Stems"));
    auto single = openTab(other.id);
    EXPECT_EQ(single->session().path(), mix);
    EXPECT_TRUE(single->header()->nameLabel()->isVisible());
    EXPECT_EQ(single->header()->nameLabel()->text(), QStringLiteral("mix.wav"));
    EXPECT_FALSE(single->header()->filePicker()->isVisible());
}

TEST_F(FileTagsTest, AReadForAFileNoLongerShownIsDropped) {
    FIXTURE(first, wav("first.wav"));
    FIXTURE(second, mp3("second.mp3"));
    const Song song = addSong(QStringLiteral("Rain"));
    link(song.id, first);
    link(song.id, second, QStringLiteral("Mix"));

    // The tab starts reading the master; the user picks the mix before that read is back.
    auto tab = std::make_unique<FileTagsTab>(app(), song.id);
    tab->show();
    FileTagsSession& session = tab->session();
    EXPECT_EQ(tab->display(), Shown::reading);
    EXPECT_TRUE(tab->readingRow()->isVisible());
    QStringList applied;
    // Records the url of each metadata the session applies. Only notifications that carry
    // MetaChanged count.
    QObject::connect(&session, &FileTagsSession::changed, [&](FileTagsSession::Changes changes) {
        if (changes & FileTagsSession::MetaChanged) applied << session.meta()->url;
    });
    // The path changes while the master's read is still out.
    session.setPath(second);
    EXPECT_TRUE(session.loading());
    settle();
    // Only the second file's metadata was applied, so the master's late result was never put in
    // place.
    EXPECT_EQ(applied, QStringList{second});
    EXPECT_FALSE(session.loading());
    EXPECT_EQ(tab->display(), Shown::loaded);
}

TEST_F(FileTagsTest, AnotherFileDropsThePendingChangesAndKeepsTheOldTagsUntilItIsRead) {
    FIXTURE(master, wav("master.wav"));
    FIXTURE(mix, mp3("mix.mp3", {.id3v1 = true}));
    const Song song = addSong(QStringLiteral("Rain"));
    link(song.id, master);
    link(song.id, mix, QStringLiteral("Mix"));
    auto tab = openTab(song.id);
    FileTagsSession& session = tab->session();
    // The mode and checksums are set up before the switch to show which state outlives it. The
    // checksums must be settled first, so that the switch finds them present.
    session.setMode(Mode::tech);
    session.computeChecksums();
    settle();
    ASSERT_TRUE(session.checksums());
    session.setEditing(true);
    // Pending changes of every kind, plus a new custom field being typed, all set before the
    // switch.
    session.changeEdits([](PendingEdits& e) {
        e.fields[TagKey::title] = QStringLiteral("New");
        e.custom[QStringLiteral("MOOD")] = QStringLiteral("dark");
        e.bext[QStringLiteral("Description")] = QStringLiteral("d");
        e.artwork = ArtworkChange::remove();
        e.stripAll = true;
    });
    session.setNewCustom(QStringLiteral("CATALOG"), QStringLiteral("VRX"));

    // setCurrentIndex alone does not emit activated, which QComboBox sends only for user choices,
    // so the signal is emitted here to act as the user's pick.
    tab->header()->filePicker()->setCurrentIndex(1);
    emit tab->header()->filePicker()->activated(1);
    EXPECT_EQ(session.path(), mix);
    // The pending edits, editing mode and checksums are dropped, while the new custom name and the
    // mode are kept.
    EXPECT_TRUE(session.edits().isEmpty());
    EXPECT_FALSE(session.editing());
    EXPECT_FALSE(session.checksums());
    EXPECT_EQ(session.newCustomName(), QStringLiteral("CATALOG"));
    EXPECT_EQ(session.mode(), Mode::tech);
    // Until the mix is read, the master's tags stay on screen but nothing acts on them.
    EXPECT_EQ(session.meta()->url, master);
    EXPECT_EQ(tab->display(), Shown::loaded);
    // The master's metadata is still shown, but it is marked as not current for the new path.
    EXPECT_FALSE(session.metaIsCurrent());
    TagsToolbar* toolbar = tab->tagsView()->toolbar();
    // Edit, import, strip and checksum compute all stay disabled while the shown tags belong to
    // another file.
    for (QWidget* off :
         {static_cast<QWidget*>(toolbar->editButton()), static_cast<QWidget*>(toolbar->importButton()),
          static_cast<QWidget*>(toolbar->stripButton()), static_cast<QWidget*>(tab->technicalView()->computeButton())})
        EXPECT_FALSE(off->isEnabled());
    // Once the mix is read, its metadata replaces the master's and the actions come back.
    settle();
    EXPECT_EQ(session.meta()->url, mix);
    EXPECT_TRUE(toolbar->editButton()->isEnabled());
    EXPECT_TRUE(tab->technicalView()->computeButton()->isEnabled());
}

TEST_F(FileTagsTest, TheModePickerNeitherRereadsNorDropsChanges) {
    FIXTURE(master, mp3("master.mp3"));
    const Song song = addSong(QStringLiteral("Rain"));
    link(song.id, master);
    auto tab = openTab(song.id);
    FileTagsSession& session = tab->session();
    session.setEditing(true);
    session.changeEdits([](PendingEdits& e) { e.fields[TagKey::album] = QStringLiteral("New"); });
    int reads = 0;
    // Counts every LoadingChanged notification as a read.
    QObject::connect(&session, &FileTagsSession::changed, [&](FileTagsSession::Changes changes) {
        if (changes & FileTagsSession::LoadingChanged) ++reads;
    });
    SegmentedPicker* picker = tab->modePicker();
    EXPECT_EQ(picker->segments(), (QStringList{"Tags", "Raw Tags", "Technical", "History"}));
    // Each click on segment i switches the stacked page to index i in step.
    for (int i : {1, 2, 0}) {
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(i).center());
        EXPECT_EQ(tab->modes()->currentIndex(), i);
    }
    settle();
    // No click started a read, and the pending album value and editing mode are kept.
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(session.edits().fields.at(TagKey::album), QStringLiteral("New"));
    EXPECT_TRUE(session.editing());
    // modeFromText matches the segment text exactly and case-sensitively. Lower case gives an
    // empty optional.
    EXPECT_EQ(FileTagsSession::modeFromText(QStringLiteral("Raw Tags")), Mode::raw);
    EXPECT_FALSE(FileTagsSession::modeFromText(QStringLiteral("raw tags")));

    // The history lists backups made elsewhere as it comes on screen, without a read.
    TagEdit edit;
    edit.set[TagKey::title] = QStringLiteral("Written elsewhere");
    // TagWriter writes to the file and records a backup without going through the session, so the
    // session's history stays empty until the History mode is entered.
    TagWriter::write(master, edit, QStringLiteral("Batch: titles"), std::nullopt, app().tagBackups());
    EXPECT_TRUE(session.history().isEmpty());
    session.setMode(Mode::history);
    settle();
    ASSERT_EQ(tab->historyView()->rows().size(), 1);
    EXPECT_EQ(tab->historyView()->rows().first().reason->text(), QStringLiteral("Batch: titles"));
    EXPECT_EQ(reads, 0);
}

TEST_F(FileTagsTest, HeaderPillsFollowTheFile) {
    // One constant-rate and one variable-rate MP3 from the fixture's lameMp3, and an M4A file.
    FIXTURE(cbr, lameMp3("cbr.mp3", {"-b", "320"}));
    FIXTURE(vbr, lameMp3("vbr.mp3", {"-V", "0"}, 3.0));
    FIXTURE(aac, m4a("song.m4a"));
    // This path is never created, so its read fails.
    const QString gone = folder() + "/gone.wav";

    struct Case {
        QString path;
        QString expected;  // a pill that must be there
        QString absent;    // one that must not
    };
    // For the CBR file, " kbps" must end some pill and no pill may mention VBR. For the missing
    // file, "Read-only" must appear and "Writable" must not.
    for (const Case& c : {Case{cbr, " kbps", "VBR"}, Case{vbr, "VBR", "Read-only"}, Case{aac, "Read-only", "kbps"},
                          Case{gone, "Read-only", "Writable"}}) {
        SCOPED_TRACE(c.path.toStdString());
        // The path doubles as the song's name, which makes each song distinct.
        const Song song = addSong(c.path);
        link(song.id, c.path);
        auto tab = openTab(song.id);
        const QStringList pills = pillTexts(*tab->header());
        // A pill passes if it equals the expected text or ends with it, so " kbps" matches "320
        // kbps".
        EXPECT_TRUE(pills.contains(c.expected) ||
                    std::any_of(pills.begin(), pills.end(), [&](const QString& p) { return p.endsWith(c.expected); }))
            << pills.join(" | ").toStdString();
        EXPECT_FALSE(std::any_of(pills.begin(), pills.end(), [&](const QString& p) { return p.contains(c.absent); }))
            << pills.join(" | ").toStdString();
        const FileMetadata& meta = *tab->session().meta();
        // The block line shows exactly when writing is blocked. When it is, its text and the last
        // pill's tooltip both give the block reason, and edit and strip are disabled.
        EXPECT_EQ(tab->header()->writeBlockLine()->isVisible(), !meta.canWrite());
        if (!meta.canWrite()) {
            EXPECT_EQ(tab->header()->writeBlockLine()->text(), *meta.writeBlock);
            EXPECT_EQ(tab->header()->pills().last()->toolTip(), *meta.writeBlock);
            EXPECT_FALSE(tab->tagsView()->toolbar()->editButton()->isEnabled());
            EXPECT_FALSE(tab->tagsView()->toolbar()->stripButton()->isEnabled());
        }
    }

    // A file deleted from disk: the reader's warning and block, and the beep of a reveal.
    const Song song = addSong(QStringLiteral("Gone"));
    link(song.id, gone);
    auto tab = openTab(song.id);
    EXPECT_EQ(tab->header()->writeBlockLine()->text(), QStringLiteral("The file can't be read."));
    ASSERT_FALSE(tab->tagsView()->warnings().isEmpty());
    EXPECT_EQ(tab->tagsView()->warnings().first()->label()->text(),
              QStringLiteral("The file can't be read (missing, or no permission)."));
    // Revealing a file that is gone beeps once and records no reveal.
    tab->header()->revealButton()->click();
    EXPECT_EQ(services().beeps, 1);
    EXPECT_TRUE(services().reveals.isEmpty());
}

TEST_F(FileTagsTest, RawAndTechnicalViewsAgreeWithFfprobe) {
    FIXTURE(master, wav("master.wav"));
    FIXTURE(mp3File, lameMp3("cbr.mp3", {"-b", "320"}, 2.0));
    const Song song = addSong(QStringLiteral("Rain"));
    link(song.id, master);
    link(song.id, mp3File, QStringLiteral("Mix"));
    auto tab = openTab(song.id);

    // Each file is opened in turn and settled, then the technical view is compared with ffprobe's
    // JSON for that file.
    for (const QString& path : {master, mp3File}) {
        SCOPED_TRACE(path.toStdString());
        tab->session().setPath(path);
        settle();
        const QJsonObject probe = ffprobe(path);
        // Only the first stream is compared.
        const QJsonObject stream = probe["streams"].toArray().first().toObject();
        TechnicalView* tech = tab->technicalView();
        EXPECT_EQ(tech->value("Sample rate")->text(), stream["sample_rate"].toString() + " Hz");
        EXPECT_EQ(tech->value("Channels")->text(), stream["channels"].toInt() == 2 ? "Stereo" : "Mono");
        const double seconds = probe["format"].toObject()["duration"].toString().toDouble();
        const QString durationText = tech->value("Duration")->text();
        // From a text like "3:25 (205.500 s)", this takes the number after "(" up to the next
        // space and compares it within 0.05 s.
        const double shown = durationText.section('(', 1).section(' ', 0, 0).toDouble();
        EXPECT_NEAR(shown, seconds, 0.05) << durationText.toStdString();
        EXPECT_TRUE(
            tech->value("File size")
                ->text()
                .contains(
                    QString::number(QFile(path).size()).right(3)));  // the byte count is grouped; its last digits agree
        if (path == mp3File) {
            // The reader averages over the frames it counts (the encoder's info frame too), so a
            // short file reads a little above ffprobe's nominal rate.
            const QString bitrate = tech->value("Bitrate")->text();
            EXPECT_TRUE(bitrate.endsWith(" kbps")) << bitrate.toStdString();
            // The allowed gap is 3 % of 320, which is 9.6 kbps.
            EXPECT_NEAR(bitrate.section(' ', 0, 0).toDouble(), stream["bit_rate"].toString().toDouble() / 1000,
                        320 * 0.03);
            EXPECT_EQ(tech->value("Bit depth")->text(), QStringLiteral("n/a (compressed)"));
        } else {
            // For the WAV, the bit depth matches ffprobe's bits_per_sample, for example "16-bit".
            EXPECT_EQ(tech->value("Bit depth")->text(), QString::number(stream["bits_per_sample"].toInt()) + "-bit");
        }
    }

    // The WAV's tag blocks with ffprobe's title, its chunks, and the iXML document folded.
    tab->session().setPath(master);
    tab->session().setMode(Mode::raw);
    settle();
    RawTagsModel* model = tab->rawView()->model();
    // The four blocks are expected in exactly this order.
    EXPECT_EQ(model->blocks(), (QStringList{"BWF bext", "ID3v2.3", "RIFF INFO", "iXML"}));
    const QString title = ffprobe(master)["format"].toObject()["tags"].toObject()["title"].toString();
    bool found = false;
    QStringList codes;
    // The model has two levels. Top-level rows are blocks and their children are items. Chunk
    // items supply codes, and the INAM item must hold ffprobe's title under the caption "Title".
    for (int top = 0; top < model->rowCount(); ++top) {
        const QModelIndex block = model->index(top, 0);
        for (int row = 0; row < model->rowCount(block); ++row) {
            const QModelIndex item = model->index(row, 0, block);
            if (model->kind(item) == RawTagsModel::Kind::chunk) codes << item.data(RawTagsModel::KeyRole).toString();
            if (item.data(RawTagsModel::KeyRole) == "INAM") {
                EXPECT_EQ(item.data().toString(), title);
                EXPECT_EQ(item.data(RawTagsModel::CaptionRole).toString(), QStringLiteral("Title"));
                found = true;
            }
        }
    }
    EXPECT_TRUE(found);
    for (const char* code : {"fmt ", "bext", "LIST", "data", "iXML", "ID3 "}) EXPECT_TRUE(codes.contains(code)) << code;
    // The iXML block is the last top-level row.
    const QModelIndex ixml = model->index(model->rowCount() - 1, 0);
    ASSERT_EQ(model->kind(ixml), RawTagsModel::Kind::ixml);
    RawTagsTree* tree = tab->rawView()->tree();
    // It starts folded. A click expands it and makes the tree taller, and its first child holds
    // the document text.
    EXPECT_FALSE(tree->isExpanded(ixml));
    const int folded = tree->height();
    emit tree->clicked(ixml);
    EXPECT_TRUE(tree->isExpanded(ixml));
    EXPECT_GT(tree->height(), folded);
    EXPECT_TRUE(model->index(0, 0, ixml).data().toString().contains("<BWFXML>"));
    // A file with tags does not show the no-tags panel.
    EXPECT_FALSE(tab->rawView()->noTags()->isVisible());
}
