// The prep folder: its tree, worksheets, plan document, failures and stopping.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDirIterator>
#include <ctime>

#include "exchange/pdf/pdf_tools.h"
#include "platform/media/media_oracles.h"
#include "platform/parallel.h"
#include "platform/safe_save.h"
#include "registration/plan_fixture.h"
#include "registration/registration_export.h"
#include "support/killed_save.h"

namespace {

namespace RX = RegistrationExport;

// Masters that can be read: FLAC for the conversion, short WAVs, and a few bytes for the
// types that are only copied.
void audioMaster(const QString& path) {
    // The FLAC master is made in two steps: a sine WAV with 24-bit samples is written beside the
    // target, ffmpeg encodes it to FLAC, and the intermediate WAV is removed so only the FLAC is
    // left at its path.
    if (path.endsWith(".flac")) {
        const QString wav = path + ".source.wav";
        media_test::writeWav(wav, media_test::sine(2, 4800, 48000, 440, 0.3), 48000, media_test::WavSample::Int24);
        // ASSERT_TRUE inside a void helper returns only from the helper; the failure is still
        // recorded and the calling test goes on.
        ASSERT_TRUE(media_test::ffmpeg({"-i", wav, "-c:a", "flac", path}));
        QFile::remove(wav);
    } else if (path.endsWith(".wav", Qt::CaseInsensitive)) {
        // The suffix is matched case-insensitively, so a master named ".WAV" also gets real audio,
        // here with 16-bit samples.
        media_test::writeWav(path, media_test::sine(1, 480, 48000, 440, 0.3), 48000, media_test::WavSample::Int16);
    } else {
        // Any other suffix gets a few bytes that are not audio; the export only copies these, so
        // their content is never decoded.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("audio of another kind");
    }
}

// A readable WAV master in `dir` and the work that deposits it as "Good.wav".
RegWork goodWork(const QString& dir) {
    // The master is written into `dir`, so each test calling this gets its own readable source
    // file.
    audioMaster(dir + "/good.wav");
    RegWork work;
    work.title = "Good";
    work.file = dir + "/good.wav";
    work.depositName = "Good.wav";
    return work;
}

// Every file and folder under `root`, relative, folders ending in "/", sorted.
QStringList tree(const QString& root) {
    QStringList out;
    // Hidden is included so hidden partial copies would show up; NoDotAndDotDot drops "." and
    // "..".
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // The trailing "/" on folders lets a test tell an empty folder from a file of the same
        // name.
        out.append(QDir(root).relativeFilePath(it.filePath()) + (it.fileInfo().isDir() ? "/" : ""));
    }
    // Sorting makes the comparison with a literal list independent of the iteration order of the
    // file system.
    out.sort();
    return out;
}

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // TZ is set and tzset called before the Date is built, so 14:05 local time maps to the
        // same instant on every machine.
        qputenv("TZ", "America/New_York");
        tzset();
        now = Date::fromQDateTime(QDateTime(QDate(2026, 10, 23), QTime(14, 5)));
    }
    Date now;
};

TEST_F(ExportTest, PrepFolderTreeProgressAndSummary) {
    // Unlike emptyMaster, audioMaster makes the masters readable, so the export really copies and
    // converts them.
    const PlanFixture fixture(audioMaster);
    const QString parent = testsupport::makeTempDir("prep");
    std::vector<std::string> steps;
    const RX::Summary summary = RX::exportPlan(
        fixture.plan.batches, fixture.plan.skipped, {}, parent, {},
        [&](int done, int total, const QString& text) {
            // Each call is recorded as "done/total title", so the test can check both the order of
            // the works and the counts.
            steps.push_back(std::to_string(done) + "/" + std::to_string(total) + " " + text.toStdString());
        },
        now);
    EXPECT_EQ(summary.folder, parent + "/Copyright Prep 2026-10-23 14.05");
    // 9 is the number of audio files in the tree below: 3 + 3 + 2 + 1.
    EXPECT_EQ(summary.deposits, 9);
    EXPECT_EQ(summary.converted, 2);
    // The work "demo a" has no master, yet nothing fails: it gets an empty deposit column and a
    // note in its worksheet instead.
    EXPECT_EQ(summary.failed, QStringList());
    EXPECT_FALSE(summary.cancelled);
    EXPECT_EQ(tree(parent), QStringList({
                                "Copyright Prep 2026-10-23 14.05/",
                                "Copyright Prep 2026-10-23 14.05/00 START HERE - Checklist.txt",
                                "Copyright Prep 2026-10-23 14.05/01 GRAM-PA - Night Drive/",
                                "Copyright Prep 2026-10-23 14.05/01 GRAM-PA - Night Drive/01neonrainpt1.wav",
                                "Copyright Prep 2026-10-23 14.05/01 GRAM-PA - Night Drive/02cafénoir.wav",
                                "Copyright Prep 2026-10-23 14.05/01 GRAM-PA - Night Drive/07outro.wav",
                                "Copyright Prep 2026-10-23 14.05/01 GRAM-PA - Night Drive/Worksheet.csv",
                                "Copyright Prep 2026-10-23 14.05/02 GRAM-SR - Night Drive/",
                                "Copyright Prep 2026-10-23 14.05/02 GRAM-SR - Night Drive/01neonrainpt1.wav",
                                "Copyright Prep 2026-10-23 14.05/02 GRAM-SR - Night Drive/02cafénoir.wav",
                                "Copyright Prep 2026-10-23 14.05/02 GRAM-SR - Night Drive/07outro.wav",
                                "Copyright Prep 2026-10-23 14.05/02 GRAM-SR - Night Drive/Worksheet.csv",
                                "Copyright Prep 2026-10-23 14.05/03 GRUW-SR - Unpublished · Ardenholt/",
                                "Copyright Prep 2026-10-23 14.05/03 GRUW-SR - Unpublished · Ardenholt/Demo B.wav",
                                "Copyright Prep 2026-10-23 14.05/03 GRUW-SR - Unpublished · Ardenholt/Demo C.mp3",
                                "Copyright Prep 2026-10-23 14.05/03 GRUW-SR - Unpublished · Ardenholt/Worksheet.csv",
                                "Copyright Prep 2026-10-23 14.05/04 Single - Solo- Live-Raw/",
                                "Copyright Prep 2026-10-23 14.05/04 Single - Solo- Live-Raw/Solo- Live-Raw.aiff",
                                "Copyright Prep 2026-10-23 14.05/04 Single - Solo- Live-Raw/Worksheet.csv",
                                "Copyright Prep 2026-10-23 14.05/Registration Plan.pdf",
                            }));
    // Total 10 is one per work including "demo a" (3 + 3 + 3 + 1); each call names the work about
    // to be done, and a final "10/10 Done" follows.
    EXPECT_EQ(steps,
              (std::vector<std::string>{"0/10 Neon \"Rain\", Pt. 1", "1/10 Café Noir", "2/10 Outro",
                                        "3/10 Neon \"Rain\", Pt. 1", "4/10 Café Noir", "5/10 Outro", "6/10 demo a",
                                        "7/10 Demo B", "8/10 Demo C", "9/10 Solo: Live/Raw", "10/10 Done"}));

    const QString batch = summary.folder + "/03 GRUW-SR - Unpublished · Ardenholt/";
    QFile sheet(batch + "Worksheet.csv");
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    // Rows end in CRLF, and a field holding a comma, such as "sound recording, music", is quoted.
    EXPECT_EQ(QString::fromUtf8(sheet.readAll()),
              "#,Track,Title,Alternate titles,Author(s),Author contribution,Year completed,First publication date,"
              "Nation of first publication,Claimant,ISRC,Deposit file,Notes\r\n"
              "1,,demo a,,Ardenholt,\"sound recording, music\",,unpublished,,Ardenholt,,,Year of completion unknown — "
              "add a Created or Mastered date.\r\n"
              "2,,Demo B,,Ardenholt,\"sound recording, music\",2023,unpublished,,Ardenholt,,Demo B.wav,\r\n"
              "3,,Demo C,,Ardenholt,\"sound recording, music\",2023,unpublished,,Ardenholt,,Demo C.mp3,\r\n");
    // The FLAC master went through the conversion, the WAVs were copied.
    EXPECT_EQ(media_test::ffprobe(summary.folder + "/01 GRAM-PA - Night Drive/01neonrainpt1.wav")->codec, "pcm_s24le");
    // The checklist on disk must equal what RX::checklist returns for the same plan and instant.
    QFile checklist(summary.folder + "/00 START HERE - Checklist.txt");
    ASSERT_TRUE(checklist.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(checklist.readAll()),
              RX::checklist(fixture.plan.batches, {}, fixture.plan.skipped, now));

    // A second export in the same minute gets a folder of its own; the first stays as it was.
    const RX::Summary again = RX::exportPlan(fixture.plan.batches, fixture.plan.skipped, {}, parent, {}, {}, now);
    // The same minute gives the same base name, so the second folder takes the suffix " (2)".
    EXPECT_EQ(again.folder, parent + "/Copyright Prep 2026-10-23 14.05 (2)");
    EXPECT_EQ(again.deposits, 9);
    // 40 is the first folder's 20 entries twice, which shows the first export's tree was left
    // whole.
    EXPECT_EQ(tree(parent).size(), 40);
}

TEST_F(ExportTest, PlanDocumentReadByPdftotext) {
    const PlanFixture fixture(emptyMaster);
    // The plan document is built directly, without an export, so the fixture's masters need not be
    // readable.
    const QByteArray pdf = RX::planPDF(fixture.plan.batches, {}, now);
    const pdftest::Info info = pdftest::inspect(pdf);
    EXPECT_TRUE(info.checked) << info.error.toStdString();
    // Compatibility forms: the fonts set "fi" and "ff" as ligatures.
    const QString text = pdftest::text(pdf).normalized(QString::NormalizationForm_KC).simplified();
    for (const char* piece : {
             "Copyright Registration Plan",
             "Claimant: Ardenholt · 4 applications · prepared 2026-10-23",
             "It never logs in to eCO, pays or submits anything. File each application yourself at eco.copyright.gov.",
             "3 of max 20",
             "$65 before Nov 11, 2026 · $130 from Nov 11, 2026 (expected)",
             "Fix the problems first",
             "Ready to file",
             "“demo a” has no master audio linked (needed for the deposit copy).",
             "• Choose “Sound recording” as the type of work.",
             "01neonrainpt1.wav",
             "Mia, Jo",
             "2024-05-01",
             "unpublished",
             "Solo- Live-Raw.aiff",
             "Vorlix Cadenzo · Quorvane · Copyright Prep — not legal advice; file in eCO yourself",
         })
        EXPECT_TRUE(text.contains(QString::fromUtf8(piece))) << piece << "\n" << text.toStdString();
    // Sections in plan order, the works numbered by track or by position.
    const qsizetype first = text.indexOf("MUSICAL WORKS FROM AN ALBUM", 0, Qt::CaseInsensitive);
    // The first section's heading must come before "Batch 04", which checks the plan order in the
    // text.
    const qsizetype fourth = text.indexOf("Batch 04", 0, Qt::CaseInsensitive);
    EXPECT_TRUE(first >= 0 && fourth > first);
    // "7 Outro" takes its number from the track; "1 Solo: Live/Raw" from its position in a
    // one-work batch.
    EXPECT_TRUE(text.contains("7 Outro")) << text.toStdString();
    EXPECT_TRUE(text.contains("1 Solo: Live/Raw")) << text.toStdString();

    // A plan with no batches still yields a one-page document whose header counts 0 applications.
    const QByteArray empty = RX::planPDF({}, {}, now);
    EXPECT_EQ(pdftest::inspect(empty).pages, 1);
    EXPECT_TRUE(pdftest::text(empty).simplified().contains("Claimant: Ardenholt · 0 applications"));
}

TEST_F(ExportTest, NamesOfFoldersAndWorksheetRows) {
    RegBatch live{RegKind::gramSR, "Live: Berlin / Paris", {}, {}, {}};
    // ':' becomes '-' and '/' becomes '-', so "Live: Berlin / Paris" becomes "Live- Berlin -
    // Paris".
    EXPECT_EQ(RX::batchFolderName(1, live), "01 GRAM-SR - Live- Berlin - Paris");
    live.label = QString("Ü").repeated(300);
    const QString cut = RX::batchFolderName(12, live);
    // The whole name is cut to 120 characters: the prefix "12 GRAM-SR - " takes 13, leaving 107
    // 'Ü'.
    EXPECT_EQ(cut, "12 GRAM-SR - " + QString("Ü").repeated(120 - 13));
    live.label = QString::fromUtf8("夜").repeated(200);
    // '夜' takes 3 bytes in UTF-8, so 107 of them after the 13-byte prefix would be 334 bytes; the
    // name must also stay within 255 bytes.
    EXPECT_LE(RX::batchFolderName(3, live).toUtf8().size(), 255);

    RegWork work;
    work.title = "Demo";
    work.authors = {"Mia", "Jo"};
    work.notes = {"One.", "Two."};
    work.song.isrc = "GB-XYZ-24-00001";
    const RegSettings settings{.claimant = "Label Ltd", .nation = "Canada"};
    // Each row comes from a one-work batch, so only the kind and the publication date change
    // between calls.
    const auto row = [&](RegKind kind, std::optional<Date> published) {
        RegWork w = work;
        w.publicationDate = published;
        return RX::worksheetRows(RegBatch{kind, "L", {w}, {}, {}}, settings)[0];
    };
    // Authors are joined with "; " and notes with a space; with no date, a group of unpublished
    // works gets "unpublished" and no nation.
    EXPECT_EQ(row(RegKind::gruwPA, std::nullopt), QStringList({"1", "", "Demo", "", "Mia; Jo", "", "", "unpublished",
                                                               "", "Label Ltd", "GB-XYZ-24-00001", "", "One. Two."}));
    // For a standard application without a date the publication column stays empty.
    EXPECT_EQ(row(RegKind::standardApp, std::nullopt)[7], "");
    // With a date, column 7 holds it as an ISO day and column 8 the nation from the settings.
    EXPECT_EQ(row(RegKind::standardApp, PlanFixture::day(2024, 1, 2)).mid(7, 2), QStringList({"2024-01-02", "Canada"}));
}

TEST_F(ExportTest, FailedCopiesAndCollidingNamesAreReportedPerWork) {
    const QString dir = testsupport::makeTempDir("masters");
    audioMaster(dir + "/good.wav");
    QFile bad(dir + "/bad.flac");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The bytes begin with the FLAC marker but hold no stream, so reading this master fails.
    bad.write("fLaC but nothing more");
    bad.close();
    RegWork good;
    good.title = "Good";
    good.file = dir + "/good.wav";
    good.depositName = "Good.wav";
    RegWork broken = good;
    broken.title = "Broken";
    broken.file = dir + "/bad.flac";
    broken.depositName = "Broken.wav";
    RegWork twin = good;
    twin.title = "Twin";
    // The name differs from "Good.wav" only in case, so it counts as a collision within the
    // application.
    twin.depositName = "good.WAV";
    RegWork escape = good;
    escape.title = "Escape";
    // A name with a path part could place a copy outside the batch folder, so it is refused.
    escape.depositName = "../outside.wav";
    const std::vector<RegBatch> batches = {{RegKind::gruwSR, "Group", {good, broken, twin, escape}, {}, {}}};
    const QString parent = testsupport::makeTempDir("prep");
    const RX::Summary summary = RX::exportPlan(batches, {}, {}, parent, {}, {}, now);
    // Only "Good" is copied; the three failures follow the order of the works in the batch.
    EXPECT_EQ(summary.deposits, 1);
    ASSERT_EQ(summary.failed.size(), 3);
    EXPECT_TRUE(summary.failed[0].startsWith("Broken: ") && summary.failed[0].contains("bad.flac"))
        << summary.failed[0].toStdString();
    EXPECT_EQ(summary.failed[1], "Twin: another work of this application already uses the name “good.WAV”.");
    EXPECT_EQ(summary.failed[2], "Escape: “../outside.wav” is not a plain file name.");
    // The tree holds no partial Broken.wav and nothing outside the batch folder.
    EXPECT_EQ(tree(summary.folder),
              QStringList({"00 START HERE - Checklist.txt", "01 GRUW-SR - Group/", "01 GRUW-SR - Group/Good.wav",
                           "01 GRUW-SR - Group/Worksheet.csv", "Registration Plan.pdf"}));
    // The checklist names each missing copy by its place in the folder, with the reason.
    QFile checklist(summary.folder + "/00 START HERE - Checklist.txt");
    ASSERT_TRUE(checklist.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(checklist.readAll());
    EXPECT_TRUE(
        text.startsWith("THIS FOLDER IS INCOMPLETE. These files could not be made:\n  – 01 GRUW-SR - "
                        "Group/Broken.wav: "))
        << text.left(300).toStdString();
    EXPECT_TRUE(
        text.contains("\n  – 01 GRUW-SR - Group/good.WAV: another work of this application already uses the "
                      "name “good.WAV”.\n"));
    // The place is the batch folder joined with the name as given, even when that name was
    // refused.
    EXPECT_TRUE(text.contains("\n  – 01 GRUW-SR - Group/../outside.wav: “../outside.wav” is not a plain file name.\n"));
}

TEST_F(ExportTest, AFolderThatCannotBeMadeIsReportedOnce) {
    const QString dir = testsupport::makeTempDir("masters");
    const RegWork work = goodWork(dir);
    // A plain file at the parent path makes creating the dated folder impossible.
    QFile blocker(dir + "/not a folder");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const RX::Summary summary =
        RX::exportPlan({{RegKind::gruwSR, "Group", {work, work}, {}, {}}}, {}, {}, dir + "/not a folder", {}, {}, now);
    EXPECT_EQ(
        summary.error,
        "The folder “Copyright Prep 2026-10-23 14.05” couldn't be created. A file stands where a folder should be.");
    // The folder error is reported once in `error`, not once per work in `failed`.
    EXPECT_TRUE(summary.failed.isEmpty()) << summary.failed.join("\n").toStdString();
    EXPECT_EQ(summary.deposits, 0);
}

using testsupport::killedSaveLeftover;
using testsupport::makeOld;

// An export killed half-way leaves hidden partial deposit copies (as large as the masters) in
// its dated folder, which no export writes into again: the next export beside it removes
// them, and only them.
TEST_F(ExportTest, TheNextExportRemovesWhatAKilledOneLeft) {
    const QString dir = testsupport::makeTempDir("masters");
    const RegWork work = goodWork(dir);
    const QString parent = testsupport::makeTempDir("prep");
    const QString killed = parent + "/Copyright Prep 2026-10-22 09.30";
    const QString application = killed + "/01 GRUW-SR - Group";
    ASSERT_TRUE(QDir().mkpath(application));
    // These leftovers stand in the way a killed export leaves them: a partial deposit copy and a
    // partial checklist.
    const QStringList gone = {killedSaveLeftover(application + "/Good.wav"),
                              killedSaveLeftover(killed + "/00 START HERE - Checklist.txt")};
    // A user's look-alikes, a leftover of a save under way, and one outside the exports' folders.
    QStringList kept = {application + "/.Good.wav.cadenzo-beef", application + "/.My Song.cadenzo-2024",
                        application + "/.Good.wav.cadenzo-save-0123456789ab", killed + "/notes.txt"};
    // Each kept file is made old, so its age does not protect it; only its name or place does.
    for (const QString& path : kept) {
        SafeSave::write(path, "the user's");
        makeOld(path);
    }
    ASSERT_TRUE(QDir().mkpath(parent + "/My Stuff"));
    // A leftover outside any dated export folder is kept even though it matches the pattern.
    kept << killedSaveLeftover(parent + "/My Stuff/Good.wav");
    // This temporary file is not made old, so it counts as a save still under way and must stay.
    const QString underWay = application + "/.Later.wav.cadenzo-save-0123456789abcdef";  // made now
    SafeSave::write(underWay, "not done");
    kept << underWay;

    const RX::Summary summary =
        RX::exportPlan({{RegKind::gruwSR, "Group", {work}, {}, {}}}, {}, {}, parent, {}, {}, now);
    EXPECT_TRUE(summary.complete()) << summary.failed.join("\n").toStdString();
    for (const QString& path : gone) EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString& path : kept) EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}

// Two running copies export into one parent folder. A deposit copy the other is still writing
// is held, and this export's sweep passes over it, however long ago it was begun: the other
// copy then saves it whole. Its killed partial beside it, held by no one, goes.
TEST_F(ExportTest, ADepositCopyAnotherRunningCopyIsWritingIsLeftToIt) {
    const RegWork work = goodWork(testsupport::makeTempDir("masters"));
    const QString parent = testsupport::makeTempDir("prep");
    const QString application = parent + "/Copyright Prep 2026-10-22 09.30/01 GRUW-SR - Group";
    ASSERT_TRUE(QDir().mkpath(application));
    const QString killed = killedSaveLeftover(application + "/Earlier.wav");
    // The open SafeSaveFile holds its temporary file the way another running copy would.
    SafeSaveFile otherCopys(application + "/Good.wav");
    otherCopys.write(QByteArray(4096, 'a'));
    // With its age past this process's start, only the hold can keep the file from the sweep.
    makeOld(otherCopys.temporaryPath());  // begun before this process started

    const RX::Summary summary =
        RX::exportPlan({{RegKind::gruwSR, "Group", {work}, {}, {}}}, {}, {}, parent, {}, {}, now);
    EXPECT_TRUE(summary.complete()) << summary.failed.join("\n").toStdString();
    EXPECT_FALSE(QFileInfo::exists(killed));
    // The killed partial beside it went; the held temporary file stayed.
    EXPECT_TRUE(QFileInfo::exists(otherCopys.temporaryPath()));

    otherCopys.write(QByteArray(4096, 'b'));
    ASSERT_NO_THROW(otherCopys.commit());
    QFile saved(application + "/Good.wav");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The committed file holds both writes, so the sweep never touched the temporary file in
    // between.
    EXPECT_EQ(saved.readAll(), QByteArray(4096, 'a') + QByteArray(4096, 'b'));
}

TEST_F(ExportTest, StoppingLeavesOnlyCountedCopies) {
    const QString master = testsupport::makeTempDir("masters") + "/m.flac";
    audioMaster(master);
    // More works than run at once: those after the stop are never started, whatever the machine.
    const int count = Parallel::poolSize() + 4;
    QList<RegWork> works;
    for (int i = 0; i < count; ++i) {
        RegWork w;
        w.title = QStringLiteral("Song %1").arg(i);
        w.file = master;
        w.depositName = w.title + ".m4a";
        works.push_back(w);
    }
    std::stop_source stop;
    int calls = 0;
    const RX::Summary summary = RX::exportPlan(
        {{RegKind::gruwSR, "Group", works, {}, {}}}, {}, {}, testsupport::makeTempDir("prep"),
        Work{.stop = stop.get_token()},
        [&](int, int, const QString&) {
            // The stop is requested on the second progress call, after the work counted by the
            // first has begun.
            if (++calls == 2) stop.request_stop();
        },
        now);
    EXPECT_TRUE(summary.cancelled);
    EXPECT_LT(summary.deposits, count);
    const QStringList files = tree(summary.folder);
    // Only the first checklist, the batch folder and the copies the summary counts: no other
    // documents, no temporary files. The checklist says the folder is not complete.
    EXPECT_EQ(files.size(), 2 + summary.deposits) << files.join(" | ").toStdString();
    for (const QString& f : files)
        EXPECT_TRUE(f.endsWith("/") || f.endsWith(".m4a") || f == "00 START HERE - Checklist.txt") << f.toStdString();
    QFile checklist(summary.folder + "/00 START HERE - Checklist.txt");
    ASSERT_TRUE(checklist.open(QIODevice::ReadOnly));
    // The checklist left is the one written before the copies, which says the folder is not
    // complete.
    EXPECT_TRUE(checklist.readAll().startsWith("THIS FOLDER IS NOT COMPLETE"));
    EXPECT_TRUE(summary.markedIncomplete);
    // Each failure line of a work that was not finished gives the stop as its cause.
    for (const QString& line : summary.failed) EXPECT_TRUE(line.endsWith("stopped before it was complete."));
}

}  // namespace
