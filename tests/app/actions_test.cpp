// The catalogue commands: their panels and alerts, toasts, backups and sections; a
// cancelled dialog that leaves nothing behind; the draft written first; the busy rule.
#include "app/actions.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>
#include <QtEndian>
#include <functional>

#include "app/core/app_state.h"
#include "app/core/inspector_draft.h"
#include "app/core/song_selection.h"
#include "app/core/toast_board.h"
#include "app/website.h"
#include "store/catalog_backups.h"
#include "store/catalog_store.h"
#include "store/prefs.h"
#include "store/sqlite_db.h"
#include "support/app_fixture.h"
#include "support/temp_env.h"

using namespace std::chrono_literals;

namespace {

// A fixed moment, given to both the services and the store in SetUp, so every proposed file name
// and backup name is known in advance: "Cadenzo Songs 2026-03-07.csv", or
// "Cadenzo_2026-03-07_10-00-05_manual.sqlite" once the clocks are moved on five seconds.
const Date kToday = Date::fromQDateTime(QDateTime(QDate(2026, 3, 7), QTime(10, 0)));

// The QFile closes as it leaves scope, so the bytes are on disk before the path is handed to a
// scripted panel.
QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = testsupport::makeTempDir("files") + "/" + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// A file that cannot be opened reads as empty, so a check on its contents fails instead of ending
// the test.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A tiny WAV made in code: mono 16-bit silence.
QByteArray silentWav() {
    // RIFF sizes are four little-endian bytes; this turns a count into them.
    const auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    const QByteArray fmt = QByteArray::fromHex("01000100") + le32(8000) + le32(16000) + QByteArray::fromHex("02001000");
    const QByteArray data(1600, '\0');
    // The data chunk's length is the size of its 1600 zero bytes, written ahead of them as the
    // format requires.
    const QByteArray body = QByteArray("WAVE") + "fmt " + le32(16) + fmt + "data" + le32(quint32(data.size())) + data;
    // The RIFF length counts everything after its own eight bytes, which is the body built above.
    return QByteArray("RIFF") + le32(quint32(body.size())) + body;
}

// Each test gets a fresh app whose services and store share one clock, so the date in a save
// panel's proposed name and in a backup's name agree.
class ActionsTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        services().setNow(kToday);
        store().setClock([] { return kToday; });
    }
    Actions& actions() { return app().actions(); }
    // Jobs run off the caller's stack; every check on a job's toast, file or backup follows this
    // wait.
    void finish() { ASSERT_TRUE(actions().waitForIdle()); }
    // An empty string when no toast is up, so a test can compare against text without checking for
    // one first.
    QString toast() { return toasts().toast() ? toasts().toast()->message : QString(); }
    bool toastIsError() { return toasts().toast() && toasts().toast()->isError; }
    // Takes the reason off each backup's name from the fourth underscore-separated field to the
    // end, e.g. "Cadenzo_2026-03-07_10-00-05_manual" gives "manual"; a hyphenated reason such as
    // "before-sample" stays whole.
    QStringList backupReasons() {
        QStringList reasons;
        for (const QString& path : store().backups().backupList())
            reasons << QFileInfo(path).completeBaseName().section('_', 3);  // Cadenzo_date_time_reason
        return reasons;
    }
    QString outputPath(const QString& name) { return testsupport::makeTempDir("out") + "/" + name; }
};

}  // namespace

TEST_F(ActionsTest, ANewSongOpensInTheInspector) {
    // A section other than the library and a search that would hide the new song, so the test sees
    // newSong switch the section and clear the search.
    app().state().setSection(AppSection::royalties);
    app().state().setSearch("x");
    actions().newSong();
    ASSERT_EQ(store().songs().size(), 1u);
    const Song& song = store().songs().front();
    EXPECT_EQ(song.title, "New Song");
    EXPECT_EQ(app().state().section(), AppSection::library);
    EXPECT_EQ(app().state().search(), "");
    EXPECT_EQ(app().selection().ids(), QSet<QString>{song.id});
    EXPECT_EQ(app().draft().song().id, song.id);
    EXPECT_EQ(app().state().detailTab(), DetailTab::overview);

    // A new release goes to its own section and becomes the selected release, where a song went to
    // the library.
    actions().newRelease();
    ASSERT_EQ(store().releases().size(), 1u);
    EXPECT_EQ(app().state().section(), AppSection::releases);
    EXPECT_EQ(app().state().selectedReleaseID(), store().releases().front().id);
}

TEST_F(ActionsTest, ExportsProposeTheirNamesWriteTheFileAndShowIt) {
    store().newSong("One");
    store().newSong("Two");
    struct Case {
        std::function<void(Actions&)> run;
        QString name;
        QString toast;  // before the file name
        QByteArray starts;
    } cases[] = {
        {[](Actions& a) { a.exportSongsCSV(); }, "Cadenzo Songs 2026-03-07.csv", "Exported 2 songs → ", "ID,"},
        {[](Actions& a) { a.exportRoyaltiesCSV(); }, "Cadenzo Royalties 2026-03-07.csv", "Exported royalty ledger — ",
         ""},
        {[](Actions& a) { a.exportSyncCSV(); }, "Cadenzo Sync Deals 2026-03-07.csv", "Exported sync deals — ", ""},
        {[](Actions& a) { a.exportJSON(); }, "Cadenzo Catalog 2026-03-07.json", "Exported full catalog — ", "{"},
        {[](Actions& a) { a.exportCatalogReport(); }, "Cadenzo Catalog Report 2026-03-07.pdf",
         "Catalog report created — ", "%PDF"},
    };
    // For each export, the save panel is scripted to accept the proposed name at a fresh path; the
    // toast must end in that name, e.g. "Exported 2 songs → Cadenzo Songs 2026-03-07.csv", and the
    // written file is revealed.
    for (const Case& c : cases) {
        const QString path = outputPath(c.name);
        services().expectSave(c.name, path);
        c.run(actions());
        finish();
        EXPECT_EQ(toast(), c.toast + c.name) << c.name.toStdString();
        EXPECT_FALSE(toastIsError());
        // An empty expected start passes for any contents; those cases check the toast and the
        // reveal.
        EXPECT_TRUE(readFile(path).startsWith(c.starts)) << c.name.toStdString();
        EXPECT_EQ(services().reveals.last(), path);
    }
    EXPECT_TRUE(store().backups().backupList().isEmpty());  // exports make no backup
}

TEST_F(ActionsTest, AnExportCarriesTheEditWaitingInTheInspector) {
    const Song song = *store().newSong("Before");
    app().selection().setIds({song.id});
    app().draft().edit([](Song& s) { s.title = "After the last keystroke"; });
    // The edit is still waiting, not yet in the store, so the file can hold it only if the export
    // writes the draft first.
    ASSERT_TRUE(app().draft().savePending());
    const QString path = outputPath("songs.csv");
    services().expectSave("Cadenzo Songs 2026-03-07.csv", path);
    actions().exportSongsCSV();
    finish();
    EXPECT_TRUE(readFile(path).contains("After the last keystroke"));
}

TEST_F(ActionsTest, AFailedExportWriteIsOnlyAnError) {
    // The panel answers with a path in a folder that does not exist, so the write fails after the
    // panel is passed.
    services().expectSave("Cadenzo Sync Deals 2026-03-07.csv", "/nonexistent-folder/deals.csv");
    actions().exportSyncCSV();
    finish();
    EXPECT_TRUE(toastIsError());
    EXPECT_TRUE(toast().startsWith("“deals.csv” couldn't be saved. A folder on the way is missing."))
        << toast().toStdString();
    EXPECT_TRUE(services().reveals.isEmpty());
}

// The failure must come while encoding, before a panel: the test scripts no save panel for this
// export.
TEST_F(ActionsTest, ACatalogThatCannotBeEncodedFailsBeforeAnyPanel) {
    Song song;
    song.title = "Far future";
    song.dateReleased = Date{1e15};  // beyond the year 9999
    store().save(song);
    actions().exportJSON();  // no save panel is expected
    finish();
    EXPECT_TRUE(toastIsError());
}

TEST_F(ActionsTest, TheSplitSheetNeedsOneSongAndASafeFileName) {
    const Song acdc = *store().newSong("AC/DC Tribute");
    const Song untitled = *store().newSong("");
    // Nothing selected: a plain notice, not an error.
    actions().exportSplitSheet();
    EXPECT_EQ(toast(), "Select a song first to create its split sheet.");
    EXPECT_FALSE(toastIsError());
    // Two songs selected is treated like none: the sheet is for one song.
    app().selection().setIds({acdc.id, untitled.id});
    toasts().clear();
    actions().exportSplitSheet();
    EXPECT_EQ(toast(), "Select a song first to create its split sheet.");

    app().selection().setIds({acdc.id});
    // The slash in "AC/DC Tribute" becomes a hyphen in the proposed name; answering with no path
    // cancels this one.
    services().expectSave("Split Sheet - AC-DC Tribute.pdf", std::nullopt);
    actions().exportSplitSheet();
    finish();
    const QString path = outputPath("sheet.pdf");
    // A song with an empty title is proposed under "Untitled".
    services().expectSave("Split Sheet - Untitled.pdf", path);
    actions().exportSplitSheet(untitled.id);  // the song given wins over the selection
    finish();
    EXPECT_EQ(toast(), "Split sheet created — sheet.pdf");
    EXPECT_TRUE(readFile(path).startsWith("%PDF"));
}

TEST_F(ActionsTest, ACancelledDialogLeavesNoTrace) {
    const Song song = *store().newSong("Keep me");
    app().selection().setIds({song.id});
    toasts().clear();
    // Taken after the song is made, so any change by a cancelled command shows as a new revision.
    const qint64 revision = store().revision();
    struct Case {
        std::function<void(ScriptedServices&)> expect;
        std::function<void(Actions&)> run;
    } cases[] = {
        {[](ScriptedServices& s) { s.expectOpen("Choose a folder of audio files to add to your catalog", {}); },
         [](Actions& a) { a.importAudioFolder(); }},
        {[](ScriptedServices& s) { s.expectOpen("Choose a CSV file of songs", {}); },
         [](Actions& a) { a.importSongsCSV(); }},
        {[](ScriptedServices& s) {
             s.expectOpen("Choose a royalty statement CSV (columns such as Title/ISRC, Source, Payer, Period, Amount)",
                          {});
         },
         [](Actions& a) { a.importRoyaltiesCSV(); }},
        {[](ScriptedServices& s) { s.expectOpen("Choose a Cadenzo JSON catalog export", {}); },
         [](Actions& a) { a.importCatalogJSON(); }},
        {[](ScriptedServices& s) { s.expectSave("Cadenzo Songs 2026-03-07.csv", {}); },
         [](Actions& a) { a.exportSongsCSV(); }},
        {[](ScriptedServices& s) { s.expectSave("Split Sheet - Keep me.pdf", {}); },
         [](Actions& a) { a.exportSplitSheet(); }},
        {[](ScriptedServices& s) { s.expectOpen("Choose a Cadenzo backup to restore.", {}); },
         [](Actions& a) { a.restoreBackup(); }},
        {[](ScriptedServices& s) { s.expectConfirm("Erase the entire catalog?", false); },
         [](Actions& a) { a.eraseCatalog(); }},
    };
    // Each case scripts a dialog that is dismissed (no path) or refused, runs its command and
    // waits; the script must be used up before the next case is scripted.
    for (const Case& c : cases) {
        c.expect(services());
        c.run(actions());
        finish();
        EXPECT_TRUE(services().scriptDone());
    }
    // Together these say a cancelled dialog leaves no toast, no write, no backup, no lost
    // selection and no busy overlay.
    EXPECT_FALSE(toasts().toast());
    EXPECT_EQ(store().revision(), revision);
    EXPECT_TRUE(store().backups().backupList().isEmpty());
    EXPECT_EQ(app().selection().ids(), QSet<QString>{song.id});
    EXPECT_FALSE(app().state().isBusy());
}

TEST_F(ActionsTest, ImportsReportWhatTheyDidAfterABackup) {
    store().newSong("Known Song");
    app().state().setSection(AppSection::tools);
    // "Known Song" matches the song already there and is updated; the other two are added, giving
    // "2 added, 1 updated".
    const QString songs = writeFile("songs.csv", "Title,Artist,ISRC\nFresh One,Me,\nFresh Two,Me,\nKnown Song,Me,\n");
    services().expectOpen("Choose a CSV file of songs", songs);
    actions().importSongsCSV();
    // The busy label is set as the command starts, before its job has run.
    EXPECT_EQ(app().state().busy(), QString("Reading the songs…"));
    finish();
    EXPECT_EQ(toast(), "CSV import: 2 added, 1 updated");
    EXPECT_EQ(store().songs().size(), 3u);
    EXPECT_EQ(backupReasons(), QStringList{"before-import"});
    EXPECT_EQ(app().state().section(), AppSection::tools);  // unchanged

    // "Fresh One" matches a song the CSV import just added; "Nobody Knows" matches none: 2 lines
    // imported, 1 matched.
    const QString statement = writeFile("statement.csv",
                                        "Title,Source,Payer,Amount,Currency\nFresh One,Streaming,DSP,12.50,USD\n"
                                        "Nobody Knows,Streaming,DSP,3.00,USD\n");
    services().expectOpen("Choose a royalty statement CSV (columns such as Title/ISRC, Source, Payer, Period, Amount)",
                          statement);
    actions().importRoyaltiesCSV();
    finish();
    EXPECT_EQ(toast(), "Imported 2 statement lines — 1 matched to songs");
    // A royalty import moves to the royalties section, unlike the songs import above.
    EXPECT_EQ(app().state().section(), AppSection::royalties);
}

TEST_F(ActionsTest, ACatalogExportMergesBackIn) {
    store().newSong("A");
    store().newSong("B");
    const QString path = outputPath("catalog.json");
    services().expectSave("Cadenzo Catalog 2026-03-07.json", path);
    actions().exportJSON();
    finish();
    services().expectOpen("Choose a Cadenzo JSON catalog export", path);
    // Importing the file just exported merges by song, so the catalog still holds two songs rather
    // than four.
    actions().importCatalogJSON();
    finish();
    EXPECT_EQ(toast(), "Merged 2 songs from catalog.json");
    EXPECT_EQ(store().songs().size(), 2u);
}

TEST_F(ActionsTest, AnUnreadableImportChangesNothingAndMakesNoBackup) {
    // A lone 0xE9 byte is not valid UTF-8, so the file is refused while being read.
    const QString latin1 = writeFile("latin1.csv", "Title\nCaf\xE9 Noir\n");
    services().expectOpen("Choose a CSV file of songs", latin1);
    actions().importSongsCSV();
    finish();
    EXPECT_TRUE(toastIsError());
    EXPECT_TRUE(toast().contains("not UTF-8"));

    // Past the size limit nothing is read at all (a sparse file: no disk is used).
    const QString huge = writeFile("huge.json", {});
    QFile file(huge);
    // One byte over the limit is enough; resize makes the file that long without writing its
    // bytes.
    ASSERT_TRUE(file.resize(Actions::importSizeLimit + 1));
    services().expectOpen("Choose a Cadenzo JSON catalog export", huge);
    actions().importCatalogJSON();
    finish();
    EXPECT_TRUE(toastIsError());
    EXPECT_EQ(toast(), "“huge.json” is too large to import (over 512 MB).");

    // A JSON document cut off after its first key cannot be parsed.
    const QString broken = writeFile("broken.json", "{\"format\": ");
    services().expectOpen("Choose a Cadenzo JSON catalog export", broken);
    actions().importCatalogJSON();
    finish();
    EXPECT_TRUE(toastIsError());

    // All three failed before any write: no songs arrived and no backup was made, so a backup
    // comes only after the file has been read.
    EXPECT_TRUE(store().songs().empty());
    EXPECT_TRUE(store().backups().backupList().isEmpty());
}

TEST_F(ActionsTest, AFolderScanCountsWhatItAddedAndSkipped) {
    const QString empty = testsupport::makeTempDir("scan") + "/Masters";
    QDir().mkpath(empty);
    app().state().setSection(AppSection::health);
    // An empty folder still sends the app to the library, though nothing was added.
    services().expectOpen("Choose a folder of audio files to add to your catalog", empty);
    actions().importAudioFolder();
    EXPECT_EQ(app().state().busy(), QString("Scanning audio files…"));
    // The scan offers Cancel on its overlay.
    EXPECT_TRUE(app().state().busyCancellable());
    finish();
    EXPECT_EQ(toast(), "No audio files found in “Masters”.");
    EXPECT_EQ(app().state().section(), AppSection::library);

    // A single valid WAV, so the next scan adds exactly one song.
    QFile wav(empty + "/take.wav");
    ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.write(silentWav());
    wav.close();
    services().expectOpen("Choose a folder of audio files to add to your catalog", empty);
    actions().importAudioFolder();
    finish();
    EXPECT_EQ(toast(), "Added 1 song from “Masters”");
    // The same folder again: the file is recognised as already in the catalog, so 0 are added and
    // 1 is counted as known.
    services().expectOpen("Choose a folder of audio files to add to your catalog", empty);
    actions().importAudioFolder();
    finish();
    EXPECT_EQ(toast(), "Added 0 songs from “Masters” (1 already in catalog)");
    EXPECT_EQ(store().songs().size(), 1u);
}

TEST_F(ActionsTest, SampleDataAndManualBackupsNameTheirReasons) {
    app().state().setSection(AppSection::sync);
    actions().loadSampleData();
    EXPECT_EQ(app().state().busy(), QString("Backing up the catalog…"));  // a job first
    EXPECT_TRUE(store().songs().empty());
    finish();
    EXPECT_EQ(toast(), "Sample catalog loaded — explore every screen, then delete what you don't need.");
    EXPECT_EQ(app().state().section(), AppSection::library);
    EXPECT_FALSE(store().songs().empty());
    EXPECT_EQ(backupReasons(), QStringList{"before-sample"});

    // Both clocks move on five seconds, so the manual backup gets a name of its own after the
    // sample backup.
    services().setNow(kToday.addingSeconds(5));
    store().setClock([] { return kToday.addingSeconds(5); });
    actions().backupNow();
    finish();
    EXPECT_EQ(toast(), "Backup saved: Cadenzo_2026-03-07_10-00-05_manual.sqlite");
    // The list puts the newer backup first.
    EXPECT_EQ(backupReasons(), (QStringList{"manual", "before-sample"}));
    EXPECT_EQ(store().backups().lastBackupDate(), kToday.addingSeconds(5));
}

TEST_F(ActionsTest, RestoringTheOldestBackupAtTheKeepLimitWorks) {
    // Three kept: the restore's own before-restore backup would make a fourth, and the oldest is
    // the one chosen for the restore.
    Prefs::setBackupsToKeep(3);
    const Song song = *store().newSong("Version 1");
    double at = kToday.secondsSince1970;
    // Saves the title, moves the clock on a minute so each backup gets its own name, and returns
    // the backup's path; `at` is captured by reference so the minutes add up, and the clock copies
    // it as it stands.
    const auto backupAt = [&](const QString& title) {
        Song changed = *store().song(song.id);
        changed.title = title;
        store().save(changed);
        at += 60;
        store().setClock([at] { return Date{at}; });
        return *store().backups().backupNow();
    };
    // This backup holds "Version 1", the title the restore should bring back.
    const QString oldest = backupAt("Version 1");
    backupAt("Version 2");
    backupAt("Version 3");
    app().selection().setIds({song.id});
    // An edit still waiting in the inspector when the restore begins.
    app().draft().edit([](Song& s) { s.title = "Typed just before"; });

    services().expectOpen("Choose a Cadenzo backup to restore.", oldest);
    services().expectConfirm("Restore “" + QFileInfo(oldest).fileName() + "”?", true);
    actions().restoreBackup();
    finish();
    // The open panel starts in the backups folder.
    EXPECT_EQ(services().opens.last().startFolder, store().backups().backupsFolder());
    EXPECT_EQ(store().song(song.id)->title, "Version 1");
    EXPECT_EQ(toast(), "Restored catalog from " + QFileInfo(oldest).fileName());
    EXPECT_TRUE(app().selection().isEmpty());
    // Gives any delayed draft save time to fire and be processed.
    QTest::qWait(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(store().song(song.id)->title, "Version 1");  // no late save over the restore
    EXPECT_TRUE(backupReasons().contains("before-restore"));
}

TEST_F(ActionsTest, EraseBacksUpFirstOrErasesNothing) {
    const Song song = *store().newSong("Doomed");
    app().selection().setIds({song.id});
    services().expectConfirm("Erase the entire catalog?", true);
    actions().eraseCatalog();
    EXPECT_EQ(app().state().busy(), QString("Backing up the catalog…"));  // a job first
    EXPECT_EQ(store().songs().size(), 1u);
    finish();
    // The erase asks once, with a critical alert whose button says what it does.
    ASSERT_EQ(services().alerts.size(), 1);
    EXPECT_EQ(services().alerts[0].acceptText, "Erase Everything");
    EXPECT_EQ(services().alerts[0].style, Alert::Style::critical);
    EXPECT_TRUE(store().songs().empty());
    EXPECT_TRUE(app().selection().isEmpty());
    EXPECT_EQ(toast(), "Catalog erased. A backup was saved first.");
    EXPECT_EQ(backupReasons(), QStringList{"before-erase"});

    // When no backup can be made, the promise of the alert cannot be kept: nothing goes.
    store().newSong("Survivor");
    // The backups folder is removed and a plain file put at its path, so no backup can be written
    // there.
    QDir(store().backups().backupsFolder()).removeRecursively();
    QFile::copy(writeFile("blocker", "x"), store().backups().backupsFolder());
    services().expectConfirm("Erase the entire catalog?", true);
    actions().eraseCatalog();
    finish();
    // The survivor is still there: with no backup, the erase did nothing and reported an error.
    EXPECT_EQ(store().songs().size(), 1u);
    EXPECT_TRUE(toastIsError());
}

TEST_F(ActionsTest, ABackupThatFailsInItsJobStopsTheEraseButNotTheSampleLoad) {
    store().newSong("Survivor");
    // A link to nothing under the backup's name: no file there when the backup is given
    // its name, so the copy is made, but the name is taken when the copy would take it.
    const auto blockBackup = [&](const QString& reason) {
        const QString folder = store().backups().backupsFolder();
        ASSERT_TRUE(QDir().mkpath(folder));
        // The clock is at 10:00:00, so this is the exact name the job's backup will try to take.
        ASSERT_TRUE(QFile::link(folder + "/nowhere", folder + "/Cadenzo_2026-03-07_10-00-00_" + reason + ".sqlite"));
    };
    blockBackup("before-erase");
    services().expectConfirm("Erase the entire catalog?", true);
    actions().eraseCatalog();
    finish();
    EXPECT_EQ(store().songs().size(), 1u);
    EXPECT_TRUE(toastIsError());
    // The error names the backup that could not be written.
    EXPECT_TRUE(toast().contains("Cadenzo_2026-03-07_10-00-00_before-erase.sqlite")) << toast().toStdString();

    blockBackup("before-sample");
    actions().loadSampleData();
    finish();
    // The sample data still loads after its backup fails, and the overlay is gone.
    EXPECT_GT(store().songs().size(), 1u);
    EXPECT_EQ(toast(), "Sample catalog loaded — explore every screen, then delete what you don't need.");
    EXPECT_FALSE(app().state().isBusy());
}

TEST_F(ActionsTest, WhileAnOperationRunsOthersOnlyBeep) {
    store().newSong("A");
    // Dismissed, so the export ends once its job is processed.
    services().expectSave("Cadenzo Songs 2026-03-07.csv", std::nullopt);
    actions().exportSongsCSV();  // its job is running until events are processed
    // Until then no other command may start.
    EXPECT_FALSE(actions().canStart());
    actions().importAudioFolder();
    actions().restoreBackup();
    actions().newSong();
    // Each of the three commands only beeped: none opened a panel and newSong added no song.
    EXPECT_EQ(services().beeps, 3);
    EXPECT_EQ(store().songs().size(), 1u);
    finish();
    EXPECT_TRUE(actions().canStart());
}

TEST_F(ActionsTest, ACancelledOperationEndsQuietly) {
    store().newSong("A");
    actions().exportSongsCSV();
    // Cancelled before the job gets to run, so no save panel is scripted and none is expected.
    app().state().requestBusyCancel();  // the overlay's Cancel
    finish();
    EXPECT_FALSE(app().state().isBusy());
    EXPECT_FALSE(toasts().toast());  // and no save panel was shown
}

TEST_F(ActionsTest, RevealsAndTheWebSite) {
    actions().revealDatabase();
    EXPECT_EQ(services().reveals, QStringList{store().dbPath()});
    // Revealing the backups creates their folder if needed and opens it as a local URL.
    actions().revealBackups();
    EXPECT_TRUE(QDir(store().backups().backupsFolder()).exists());
    EXPECT_EQ(services().urls.last(), QUrl::fromLocalFile(store().backups().backupsFolder()));
    // A file that does not exist cannot be revealed: the services beep instead.
    services().revealInFiles(store().folder() + "/no-such-file");
    EXPECT_EQ(services().beeps, 1);
    actions().visitWebsite();
    EXPECT_EQ(services().urls.last(), Website::url());
}

TEST_F(ActionsTest, TheLaunchBackupRunsOnlyForTheUsersOwnFolder) {
    store().newSong("A");
    actions().autoBackupIfDue();  // this test's folder was given: never
    ASSERT_TRUE(app().jobs().waitForAll());
    EXPECT_TRUE(store().backups().backupList().isEmpty());
    resetApp();

    // Without the variable the shell falls back to the user's own folder.
    qunsetenv("CADENZO_DATA_DIR");
    AppShell::Options options;
    options.services = std::make_unique<ScriptedServices>();
    AppShell own(std::move(options));
    EXPECT_FALSE(own.dataFolderGiven());
    EXPECT_TRUE(own.store().folder().endsWith("/Vorlix Cadenzo"));
    // The user's folder of this test process may hold an earlier test's songs and backups.
    own.store().backups().eraseEverything();
    // With its backups gone and recounted, an automatic backup is due at once.
    QDir(own.store().backups().backupsFolder()).removeRecursively();
    own.store().backups().recount();
    own.store().newSong("A");
    own.actions().autoBackupIfDue();
    EXPECT_FALSE(own.state().isBusy());  // quietly, without the overlay
    ASSERT_TRUE(own.jobs().waitForAll());
    ASSERT_EQ(own.store().backups().backupList().size(), 1);
    EXPECT_TRUE(own.store().backups().backupList().first().endsWith("_auto.sqlite"));
    EXPECT_FALSE(own.toasts().toast());
    own.actions().autoBackupIfDue();  // not due again
    ASSERT_TRUE(own.jobs().waitForAll());
    EXPECT_EQ(own.store().backups().backupList().size(), 1);
}

TEST_F(ActionsTest, AnImportWhoseWriteFailsChangesNothing) {
    store().newSong("Stays alone");
    // A trigger that aborts every insert into songs, so the import's write fails partway.
    store().db().exec("CREATE TRIGGER fail BEFORE INSERT ON songs BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    const QString songs = writeFile("songs.csv", "Title\nNew One\nNew Two\n");
    services().expectOpen("Choose a CSV file of songs", songs);
    actions().importSongsCSV();
    finish();
    EXPECT_TRUE(toastIsError());
    EXPECT_FALSE(toast().startsWith("CSV import"));
    // Neither new song was kept: the import's write succeeds whole or not at all.
    EXPECT_EQ(store().songs().size(), 1u);
    EXPECT_EQ(backupReasons(), QStringList{"before-import"});  // made before the write was tried
}
