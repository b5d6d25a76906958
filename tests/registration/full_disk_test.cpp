// The prep folder on a small disk that fills while it is made: copies that no longer fit
// are failures with their cause, the checklist names what is missing (or, when not even it
// can be written again, still says the folder is not complete), the notice says the folder
// is incomplete with the first failure, and nothing half-written is left. An export that
// cannot fit is refused with the figures before anything is made.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <ctime>
#include <functional>

#include "platform/safe_save.h"
#include "registration/registration_export.h"
#include "support/small_disk.h"
#include "support/temp_env.h"

namespace {

namespace RX = RegistrationExport;

constexpr int kWorks = 12;
constexpr qint64 kMasterBytes = 2'000'000;
const QString kChecklistName = QStringLiteral("00 START HERE - Checklist.txt");

// When the disk fills, and what it leaves free.
enum class Fill { never, beforeTheExport, beforeTheCopies, beforeTheLastDocuments };

struct FillCase {
    const char* name;
    Fill fill;
    std::int64_t leaving;
};

void PrintTo(const FillCase& fill, std::ostream* out) { *out << fill.name; }

class PrepFolderExport : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("TZ", "America/New_York");
        tzset();
        now = Date::fromQDateTime(QDateTime(QDate(2026, 10, 23), QTime(14, 5)));
        // Two applications of six works, each master a plain copy of 2 MB.
        const QString masters = testsupport::makeTempDir("masters");
        for (int b = 0; b < 2; ++b) {
            RegBatch batch{RegKind::gruwSR, QStringLiteral("Group %1").arg(b + 1), {}, {}, {}};
            for (int i = 0; i < kWorks / 2; ++i) {
                RegWork work;
                work.title = QStringLiteral("Demo %1-%2").arg(b + 1).arg(i + 1);
                work.file = masters + QStringLiteral("/%1.wav").arg(work.title);
                work.depositName = work.title + QStringLiteral(".wav");
                QFile master(*work.file);
                EXPECT_TRUE(master.open(QIODevice::WriteOnly) && master.write(QByteArray(kMasterBytes, 'a')));
                batch.works.push_back(work);
            }
            batches.push_back(batch);
        }
    }

    static QStringList filesUnder(const QString& root) {
        QStringList files;
        QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) files.append(QDir(root).relativeFilePath(it.next()));
        files.sort();
        return files;
    }
    static QString read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    Date now;
    std::vector<RegBatch> batches;
};

class PrepFolderOnAFullDisk : public PrepFolderExport, public ::testing::WithParamInterface<FillCase> {};

TEST_P(PrepFolderOnAFullDisk, SaysWhatIsMissing) {
    const FillCase& fill = GetParam();
    // Room for the copies, the documents and the margin every large write keeps free.
    testsupport::SmallDisk disk({.bytes = 100'000'000});
    if (!disk.ready()) GTEST_SKIP() << disk.skipReason().toStdString();
    if (!disk.mounted()) GTEST_SKIP() << "needs a file system that fills; only a file size limit is at hand";
    if (fill.fill == Fill::beforeTheExport) disk.fillLeaving(fill.leaving);
    const auto progress = [&](int done, int, const QString&) {
        if (fill.fill == Fill::beforeTheCopies && done == 0) disk.fillLeaving(fill.leaving);
    };
    const std::vector<RX::Document> documents = {{"Title List.csv", [&] {
                                                      if (fill.fill == Fill::beforeTheLastDocuments)
                                                          disk.fillLeaving(fill.leaving);
                                                      return QByteArray("a title list\r\n");
                                                  }}};
    const RX::Summary summary = RX::exportPlan(batches, {}, {}, disk.path(), {}, progress, now, documents);
    disk.unfill();
    const QStringList files = filesUnder(disk.path());
    for (const QString& file : files) {
        EXPECT_FALSE(file.contains(".part") || SafeSaveFile::isTemporaryName(QFileInfo(file).fileName()))
            << "half-written: " << file.toStdString();
    }
    const QString checklist = read(summary.folder + u'/' + kChecklistName);

    switch (fill.fill) {
        case Fill::never:
            EXPECT_TRUE(summary.complete());
            EXPECT_EQ(summary.deposits, kWorks);
            EXPECT_EQ(checklist, RX::checklist(batches, {}, {}, now));
            EXPECT_FALSE(checklist.contains("COMPLETE"));
            break;
        case Fill::beforeTheExport:
            EXPECT_TRUE(summary.error.startsWith("The Copyright Prep folder needs about "))
                << summary.error.toStdString();
            EXPECT_TRUE(summary.error.contains(" is free on “")) << summary.error.toStdString();
            EXPECT_TRUE(files.isEmpty()) << files.join(" | ").toStdString();
            break;
        case Fill::beforeTheCopies: {
            EXPECT_FALSE(summary.complete());
            EXPECT_EQ(summary.deposits, 0);
            ASSERT_EQ(summary.failed.size(), kWorks);
            EXPECT_TRUE(summary.notWritten.isEmpty()) << summary.notWritten.join(" | ").toStdString();
            EXPECT_FALSE(summary.markedIncomplete);
            // The last word names every copy that is missing, with the cause its line gives.
            EXPECT_TRUE(checklist.startsWith("THIS FOLDER IS INCOMPLETE. These files could not be made:\n"));
            for (int i = 0; i < kWorks; ++i) {
                const RegWork& work = batches[size_t(i / (kWorks / 2))].works[i % (kWorks / 2)];
                const QString line = summary.failed[i];
                ASSERT_TRUE(line.startsWith(work.title + ": ")) << line.toStdString();
                const QString place = RX::batchFolderName(i / (kWorks / 2) + 1, batches[size_t(i / (kWorks / 2))]) +
                                      u'/' + work.depositName;
                EXPECT_TRUE(checklist.contains("  – " + place + ": " + line.mid(work.title.size() + 2)))
                    << place.toStdString();
                EXPECT_FALSE(files.contains(place));
            }
            for (const char* document : {"Registration Plan.pdf", "Title List.csv"})
                EXPECT_TRUE(files.contains(QFileInfo(summary.folder).fileName() + u'/' + QString(document)));
            break;
        }
        case Fill::beforeTheLastDocuments:
            EXPECT_EQ(summary.deposits, kWorks);
            EXPECT_EQ(summary.notWritten,
                      QStringList({"Title List.csv: The disk is full.", kChecklistName + ": The disk is full."}));
            // The first word stays, and says the folder is not complete.
            EXPECT_TRUE(summary.markedIncomplete);
            EXPECT_EQ(checklist, RX::checklist(batches, {}, {}, now, {.finished = false}));
            EXPECT_TRUE(checklist.startsWith("THIS FOLDER IS NOT COMPLETE"));
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Fills, PrepFolderOnAFullDisk,
                         ::testing::Values(FillCase{"never", Fill::never, 0},
                                           FillCase{"before the export, 20 MB left", Fill::beforeTheExport, 20'000'000},
                                           FillCase{"before the copies, 1 MB left", Fill::beforeTheCopies, 1'000'000},
                                           FillCase{"before the last documents, nothing left",
                                                    Fill::beforeTheLastDocuments, 0}),
                         [](const ::testing::TestParamInfo<FillCase>& info) {
                             switch (info.param.fill) {
                                 case Fill::never:
                                     return std::string("Never");
                                 case Fill::beforeTheExport:
                                     return std::string("BeforeTheExport");
                                 case Fill::beforeTheCopies:
                                     return std::string("BeforeTheCopies");
                                 case Fill::beforeTheLastDocuments:
                                     return std::string("BeforeTheLastDocuments");
                             }
                             return std::string();
                         });

// A folder left by an export that did not end (a kill, a crash, a stop) says so in its
// checklist: while the copies are made, the checklist on disk is the first word.
TEST_F(PrepFolderExport, WhileTheCopiesAreMadeTheChecklistSaysNotComplete) {
    const QString parent = testsupport::makeTempDir("prep");
    QString during;
    const RX::Summary summary = RX::exportPlan(
        batches, {}, {}, parent, {},
        [&](int done, int, const QString&) {
            if (done == 1) during = read(QDir(parent).filePath("Copyright Prep 2026-10-23 14.05/" + kChecklistName));
        },
        now);
    EXPECT_TRUE(during.startsWith("THIS FOLDER IS NOT COMPLETE: Cadenzo had not finished preparing it"))
        << during.left(200).toStdString();
    EXPECT_EQ(during, RX::checklist(batches, {}, {}, now, {.finished = false}));
    EXPECT_TRUE(summary.complete());
    EXPECT_EQ(read(summary.folder + u'/' + kChecklistName), RX::checklist(batches, {}, {}, now));
}

}  // namespace
