// The prep folder export from the screen: hostile titles stay inside the chosen folder
// under distinct names, deposit copies read back with ffprobe, what could not be made is
// reported and never revealed, two exports in one minute are both kept, an export goes
// on when the screen is left, and the title list is saved on its own.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include "app/actions.h"
#include "app/core/job_runner.h"
#include "app/core/toast_board.h"
#include "app/detail_area.h"
#include "app/main_window.h"
#include "platform/media/media_oracles.h"
#include "registration/print_text.h"
#include "support/scripted_services.h"
#include "support/small_disk.h"
#include "support/temp_env.h"
#include "ui/kit/buttons.h"
#include "ui/registration/export_step.h"
#include "ui/registration/pick_step.h"
#include "ui/registration/prep_export_task.h"
#include "ui/registration/prep_widgets.h"
#include "ui/registration/registration_fixture.h"

namespace {

// The prompt the folder panel is expected to show. Every export in these tests passes it to
// expectOpen together with the folder the panel should answer.
const QString kFolderPanel = QStringLiteral(
    "Choose where to create the “Copyright Prep” folder (deposit copies are copied there — your masters are not "
    "changed)");

// Builds on RegistrationTest with a song factory, an export driver and readers for the toast and
// the files an export leaves.
class RegistrationExportTest : public RegistrationTest {
protected:
    // An unreleased song by the claimant with a short WAV master: a GRUW work whose
    // deposit copy is named with the exact title.
    Song addUnreleased(const QString& title) {
        const Song song = addSong(title);
        addWriter(song.id, QStringLiteral("Ardenholt"));
        // ++count_ gives each call its own master (m1.wav, m2.wav, …), so songs with equal or
        // clashing titles never share a master file.
        const QString master = masters_ + QStringLiteral("/m%1.wav").arg(++count_);
        // 4800 frames at 48000 Hz make the 0.1 s that ffprobe must read back from each deposit.
        // Int16 samples are why the expected codec is pcm_s16le.
        media_test::writeWav(master, media_test::sine(1, 4800, 48000, 440, 0.3), 48000, media_test::WavSample::Int16);
        linkMaster(song.id, master);
        return song;
    }

    // Clicks the export button with the folder panel answering `destination`, and waits
    // until the export has reported.
    void exportTo(RegistrationScreen& screen, const QString& destination) {
        // Queued before the click, because the click is what opens the panel and takes this
        // answer.
        services().expectOpen(kFolderPanel, destination);
        screen.exportStep()->exportButton()->click();
        // Checked straight after the click: the step reports an export as running at once, and the
        // wait then polls for up to 60 s until it ends.
        EXPECT_TRUE(screen.exportStep()->exporting());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen.exportStep()->exporting(); }, 60000));
    }

    // With no toast these give an empty text and false, so a failed export shows up as a failed
    // comparison rather than a bad dereference.
    QString toastText() { return toasts().toast() ? toasts().toast()->message : QString(); }
    bool toastIsError() { return toasts().toast() && toasts().toast()->isError; }

    // Every file under `root`, hidden ones too.
    static QStringList filesUnder(const QString& root) {
        QStringList files;
        // Hidden and System are included so a dot-named or unusual file left by an export is still
        // listed and caught by the checks.
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) files.append(it.next());
        return files;
    }

    QString masters_ = testsupport::makeTempDir(QStringLiteral("masters"));
    int count_ = 0;
};

TEST_F(RegistrationExportTest, HostileTitlesStayInsideUnderDistinctNames) {
    // Each title tries to break a file name: climbing out with "..", path separators, a colon, a
    // leading dot, a right-to-left override, control characters, 300 two-byte characters (600
    // UTF-8 bytes) and "A/B", which differs from "a/b" only in case.
    const QStringList titles = {
        QStringLiteral("../../escape"),
        QStringLiteral("a/b"),
        QStringLiteral("a:b"),
        QStringLiteral(".hidden"),
        QString::fromUtf8("\u202Egnp.wav"),
        QStringLiteral("bell\x07tab\tname"),
        QString(300, u'é'),
        QStringLiteral("A/B"),
    };
    for (const QString& title : titles) addUnreleased(title);
    auto screen = showScreen();
    // All eight unreleased works by the claimant must fall into one batch for the single folder
    // checked below.
    ASSERT_EQ(screen->session().plan().batches.size(), 1u);
    ASSERT_EQ(screen->session().plan().batches[0].works.size(), size_t(titles.size()));
    const QString destination = testsupport::makeTempDir(QStringLiteral("prep"));
    exportTo(*screen, destination);

    EXPECT_EQ(toastText(), "Copyright Prep folder ready: 8 deposit files.");
    EXPECT_FALSE(toastIsError());
    // Canonical, so that it compares like for like with the canonical paths of the files found
    // beneath it.
    const QDir root(QFileInfo(destination).canonicalFilePath());
    const QStringList dated = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(dated.size(), 1);
    const QString folder = root.filePath(dated[0]);
    EXPECT_EQ(services().reveals, QStringList({folder + "/00 START HERE - Checklist.txt"}));
    EXPECT_TRUE(QFileInfo::exists(folder + "/Title List.csv"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/Registration Plan.pdf"));

    QSet<QString> deposits;
    for (const QString& path : filesUnder(root.path())) {
        const QFileInfo info(path);
        // A file whose real path leaves root, for example through "../../escape", fails here.
        EXPECT_TRUE(info.canonicalFilePath().startsWith(root.path() + u'/')) << path.toStdString();
        const QString name = info.fileName();
        EXPECT_FALSE(name.startsWith(u'.')) << "hidden: " << name.toStdString();
        // 255 bytes is the name limit checked here; the 300 'é' title would need 600 bytes
        // unshortened.
        EXPECT_LE(name.toUtf8().size(), 255) << name.toStdString();
        for (const QChar c : name) {
            EXPECT_FALSE(c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
                << "control or direction mark in " << name.toStdString();
        }
        // Only the .wav files are deposits. The list and plan beside them are skipped.
        if (!name.endsWith(".wav")) continue;
        // Names are case-folded before counting, so "a_b" and "A_B"-style results for "a/b" and
        // "A/B" count as one and the size check below fails.
        deposits.insert(name.toCaseFolded());
        const auto probed = media_test::ffprobe(path);
        ASSERT_TRUE(probed.has_value()) << path.toStdString();
        EXPECT_EQ(probed->codec, "pcm_s16le");
        EXPECT_EQ(probed->sampleRate, 48000);
        EXPECT_NEAR(probed->durationSeconds, 0.1, 0.01);
    }
    EXPECT_EQ(deposits.size(), titles.size()) << "one distinct deposit per work, case ignored";
}

TEST_F(RegistrationExportTest, AFolderThatCannotBeMadeIsAnErrorAndNothingIsRevealed) {
    addUnreleased("One");
    addUnreleased("Two");
    auto screen = showScreen();
    // A file where the folder should go: no user, not even root, can make a folder in it.
    const QString blocked = testsupport::makeTempDir(QStringLiteral("blocked")) + QStringLiteral("/not a folder");
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    exportTo(*screen, blocked);

    EXPECT_TRUE(toastIsError());
    EXPECT_TRUE(
        toastText().contains("couldn't be created. A file stands where a folder should be. Nothing was "
                             "exported to “" +
                             blocked + "”."))
        << toastText().toStdString();
    EXPECT_TRUE(services().reveals.isEmpty());
    EXPECT_FALSE(screen->exportStep()->exporting());
    // After the failure the step must be usable again: not exporting, button enabled.
    EXPECT_TRUE(screen->exportStep()->exportButton()->isEnabled());
}

// A disk without room for the copies: refused before anything is made, with the figures,
// as an error.
TEST_F(RegistrationExportTest, AnExportThatCannotFitIsRefusedWithTheFigures) {
    addUnreleased("One");
    addUnreleased("Two");
    auto screen = showScreen();
    // 8 << 20 is an 8 MiB disk. When one cannot be set up here, the test is skipped rather than
    // failed.
    testsupport::SmallDisk disk({.bytes = 8 << 20, .sizeLimitFallback = false});
    if (!disk.ready()) GTEST_SKIP() << disk.skipReason().toStdString();
    disk.fillLeaving(20'000);  // less than the masters, whatever is kept free beyond them
    exportTo(*screen, disk.path());
    // The filler is removed before the checks, so the emptiness checks below see only what the
    // export itself left.
    disk.unfill();

    EXPECT_TRUE(toastIsError());
    EXPECT_TRUE(toastText().startsWith("The Copyright Prep folder needs about ")) << toastText().toStdString();
    EXPECT_TRUE(
        toastText().contains(" is free on “" + disk.path() + "”. Nothing was exported to “" + disk.path() + "”."))
        << toastText().toStdString();
    EXPECT_TRUE(filesUnder(disk.path()).isEmpty());
    EXPECT_TRUE(QDir(disk.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(services().reveals.isEmpty());
}

// A copy that cannot be made leaves the folder incomplete: an error notice with the first
// cause, and a checklist that names the missing file.
TEST_F(RegistrationExportTest, AFailedCopyIsAnIncompleteFolderWithItsCause) {
    addUnreleased("Good");
    const Song broken = addSong("Broken");
    addWriter(broken.id, QStringLiteral("Ardenholt"));
    QFile master(masters_ + "/broken.flac");
    ASSERT_TRUE(master.open(QIODevice::WriteOnly));
    // The bytes begin like a FLAC file but hold no audio, so this one deposit copy fails while
    // "Good" succeeds.
    master.write("fLaC and nothing more");
    master.close();
    linkMaster(broken.id, master.fileName());
    auto screen = showScreen();
    const QString destination = testsupport::makeTempDir(QStringLiteral("prep"));
    exportTo(*screen, destination);

    EXPECT_TRUE(toastIsError());
    EXPECT_TRUE(toastText().startsWith(
        "Copyright Prep folder incomplete: 1 deposit file, 1 failed. First failure: Broken: "))
        << toastText().toStdString();
    EXPECT_TRUE(toastText().endsWith(" Its checklist names what is missing.")) << toastText().toStdString();
    ASSERT_EQ(services().reveals.size(), 1);
    QFile checklist(services().reveals[0]);
    ASSERT_TRUE(checklist.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(checklist.readAll());
    // The checklist's first line declares the folder incomplete, and its second line names the
    // missing deposit with its cause.
    EXPECT_TRUE(text.startsWith("THIS FOLDER IS INCOMPLETE. These files could not be made:\n  – "))
        << text.left(200).toStdString();
    EXPECT_TRUE(text.section(u'\n', 1, 1).contains("/Broken.wav: ")) << text.left(300).toStdString();
    // The title list is written next to the checklist even when a copy failed.
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(services().reveals[0]).path() + "/Title List.csv"));
}

TEST_F(RegistrationExportTest, TwoExportsInOneMinuteAreBothKept) {
    addUnreleased("One");
    addUnreleased("Two");
    auto screen = showScreen();
    const QString destination = testsupport::makeTempDir(QStringLiteral("twice"));
    exportTo(*screen, destination);
    const QStringList first = filesUnder(destination);
    // value(0) yields an empty path if no checklist exists, and the open below then fails the
    // test.
    QFile checklist(first.filter("Checklist").value(0));
    ASSERT_TRUE(checklist.open(QIODevice::ReadOnly));
    const QByteArray firstChecklist = checklist.readAll();
    checklist.close();

    exportTo(*screen, destination);  // the same minute: the clock is pinned
    // Sorted by name, so the first folder comes first when the second name extends it.
    const QStringList folders = QDir(destination).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    ASSERT_EQ(folders.size(), 2) << folders.join(", ").toStdString();
    EXPECT_TRUE(folders[1].startsWith(folders[0])) << "the second name is the first one's, told apart";
    // The second export makes as many files as the first, and none of the first's are replaced.
    EXPECT_EQ(filesUnder(destination).size(), 2 * first.size());
    ASSERT_TRUE(checklist.open(QIODevice::ReadOnly));
    // The path still points into the first folder, whose checklist must read back byte for byte.
    EXPECT_EQ(checklist.readAll(), firstChecklist) << "the first export is untouched";
    EXPECT_EQ(services().reveals.size(), 2);
    EXPECT_NE(services().reveals[0], services().reveals[1]);
}

TEST_F(RegistrationExportTest, AnExportGoesOnWhenTheScreenIsLeftAndShowsOnReturn) {
    addUnreleased("One");
    addUnreleased("Two");
    MainWindow window(app());
    window.show();
    state().setSection(AppSection::registration);
    QPointer<RegistrationScreen> screen = qobject_cast<RegistrationScreen*>(window.detail()->screen());
    ASSERT_NE(screen, nullptr);
    waitForPlan(*screen);

    services().expectOpen(kFolderPanel, testsupport::makeTempDir(QStringLiteral("left")));
    screen->exportStep()->exportButton()->click();
    // Leave and come back before the export's end can be delivered (no events run).
    state().setSection(AppSection::library);
    // Posted deferred deletes run without delivering other events, so the old screen is destroyed
    // while the export is still unfinished.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(screen.isNull()) << "the screen is gone";
    state().setSection(AppSection::registration);
    auto* again = qobject_cast<RegistrationScreen*>(window.detail()->screen());
    ASSERT_NE(again, nullptr);
    ExportStep* step = again->exportStep();
    // The new screen takes up the running export: busy flag, progress row and a disabled
    // "Exporting…" button.
    EXPECT_TRUE(step->exporting());
    EXPECT_FALSE(step->progressRow()->isHidden());
    EXPECT_EQ(step->exportButton()->text(), "Exporting…");
    EXPECT_FALSE(step->exportButton()->isEnabled());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !step->exporting(); }, 60000));
    EXPECT_EQ(toastText(), "Copyright Prep folder ready: 2 deposit files.");
    EXPECT_EQ(services().reveals.size(), 1);
    EXPECT_EQ(step->exportButton()->text(), "Export Deposit Files & Worksheets…");
    // Once finished, the job runner no longer holds a prep export task.
    EXPECT_EQ(PrepExportTask::running(app().jobs()), nullptr);
}

TEST_F(RegistrationExportTest, TitleListAloneAndACancelledPanel) {
    addUnreleased("One");
    addUnreleased("Two");
    auto screen = showScreen();
    ExportStep* step = screen->exportStep();

    // A cancelled panel (no folder) must start nothing and show no toast.
    services().expectOpen(kFolderPanel, std::nullopt);
    step->exportButton()->click();
    EXPECT_FALSE(step->exporting());
    EXPECT_FALSE(toasts().toast().has_value());

    const QString saved = testsupport::makeTempDir(QStringLiteral("list")) + "/Renamed.csv";
    // The name the save panel is expected to suggest. The test answers with a different name, so
    // the saved file and toast follow the user's choice.
    services().expectSave("Cadenzo Copyright Title List 2026-10-23.csv", saved);
    step->titleListButton()->click();
    ASSERT_TRUE(app().actions().waitForIdle());
    QFile list(saved);
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(list.readAll());
    EXPECT_TRUE(text.startsWith("\"Application #\",")) << text.left(80).toStdString();
    // Two works give three newlines: the header and one row for each.
    EXPECT_EQ(text.count(u'\n'), 3) << "the header and one row per work";
    EXPECT_EQ(toastText(), "Saved Renamed.csv");
    EXPECT_EQ(services().reveals, QStringList({saved}));

    // Nothing picked: both buttons off.
    screen->pickStep()->quickPicks()[4]->click();
    waitForPlan(*screen);
    EXPECT_FALSE(step->exportButton()->isEnabled());
    EXPECT_FALSE(step->titleListButton()->isEnabled());
}

}  // namespace
