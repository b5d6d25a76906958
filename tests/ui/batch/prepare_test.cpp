// An apply is prepared off the main thread: the room on the disks is checked and the batch's
// record saved by its job, before anything changes, while the window turns and the sheet says
// that it prepares. The job is held where a slow disk or a whole catalogue would hold it.
#include <QDir>
#include <QTimer>

#include "store/catalog_store.h"
#include "support/read_only.h"
#include "ui/batch/batch_preview_page.h"
#include "ui/batch/batch_result_page.h"
#include "ui/batch/job_gate.h"
#include "ui/batch/sheet_fixture.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/kit/elided_note.h"

namespace batchui {
namespace {

using Page = BatchEditSheet::Page;
using Run = BatchSession::Run;

class PrepareTest : public SheetTest {
protected:
    // The preview of a new artist for one song, in the catalogue only.
    BatchEditSheet& previewed() {
        addSong(QStringLiteral("One"));
        BatchEditSheet& s = open();
        BatchPreset preset;
        preset.name = QStringLiteral("Artist");
        preset.values["artist"] = QStringLiteral("New");
        preset.toCatalog = true;
        s.session().setPreset(preset);
        preview();
        return s;
    }
    QStringList logFiles() { return QDir(sheet->session().batchLog().folder()).entryList(QDir::Files); }
    QString artist() { return store().songs().front().artist; }
};

// While the apply's job is held before its check of room and its record, the event loop turns,
// the sheet shows that it prepares (with Stop), and nothing is written yet: no record, no song.
// Stopped there, the batch never starts and the preview comes back; let go, it runs.
TEST_F(PrepareTest, TheBatchIsPreparedWhileTheWindowTurns) {
    BatchEditSheet& s = previewed();
    BatchResultPage* result = s.resultPage();
    JobGate gate(app().jobs(), QStringLiteral("Applying"));

    for (const bool stopWhilePrepared : {true, false}) {
        SCOPED_TRACE(stopWhilePrepared ? "stopped while prepared" : "let go");
        QTest::mouseClick(s.primaryButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate.holding(); }, 10'000));
        bool turned = false;
        QTimer::singleShot(0, result, [&] { turned = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return turned; }, 10'000)) << "the event loop turns";
        EXPECT_EQ(s.session().run(), Run::preparing);
        EXPECT_EQ(s.session().page(), Page::result);
        EXPECT_EQ(s.subtitleLabel()->text(), "Preparing the batch. Its record is saved before anything changes.");
        EXPECT_EQ(result->progressLabel()->fullText(), "Checking the room on the disks and saving the batch's record…");
        EXPECT_TRUE(result->progressBar()->isVisibleTo(&s));
        EXPECT_TRUE(logFiles().isEmpty())
            << "no record before the room was checked: " << logFiles().join(", ").toStdString();
        EXPECT_EQ(artist(), "Someone");

        if (stopWhilePrepared) {
            ASSERT_TRUE(result->stopButton()->isVisibleTo(&s));
            QTest::mouseClick(result->stopButton(), Qt::LeftButton);
            EXPECT_EQ(result->stopButton()->text(), "Stopping…");
            EXPECT_FALSE(result->stopButton()->isEnabled());
            gate.release();
            settle();
            EXPECT_EQ(s.session().page(), Page::preview);
            EXPECT_EQ(s.session().changingCount(), 1u) << "the preview is back, to apply later";
            EXPECT_EQ(s.previewPage()->tile(0)->value(), "1");
            EXPECT_TRUE(s.primaryButton()->isEnabled());
            EXPECT_EQ(toast(), "The batch was stopped before it changed anything.");
            EXPECT_FALSE(s.session().result());
            EXPECT_TRUE(logFiles().isEmpty());
            EXPECT_EQ(artist(), "Someone");
            continue;
        }
        gate.release();
        settle();
        ASSERT_TRUE(s.session().result());
        EXPECT_EQ(s.subtitleLabel()->text(), "Done. Every change is in the log, and the whole batch can be undone.");
        EXPECT_TRUE(s.session().batchLog().load(s.session().result()->id));
        EXPECT_EQ(artist(), "New");
    }
}

// A batch whose record cannot be saved (its folder takes no new file) does not start: the sheet
// says so and why, and goes back to the preview with its rows, nothing changed.
TEST_F(PrepareTest, ABatchWhoseRecordCannotBeSavedIsRefusedAndThePreviewStays) {
    BatchEditSheet& s = previewed();
    ASSERT_TRUE(QDir().mkpath(s.session().batchLog().folder()));
    testsupport::ReadOnlyPath locked(s.session().batchLog().folder());
    if (!locked.ready()) GTEST_SKIP() << locked.skipReason().toStdString();
    services().expectConfirm("The batch wasn't applied.", true);
    QTest::mouseClick(s.primaryButton(), Qt::LeftButton);
    settle();
    ASSERT_FALSE(services().alerts.isEmpty());
    const QString why = services().alerts.last().informative;
    EXPECT_TRUE(why.contains("couldn't be saved")) << why.toStdString();
    EXPECT_TRUE(why.endsWith(" Nothing was changed.")) << why.toStdString();
    EXPECT_EQ(s.session().page(), Page::preview);
    EXPECT_EQ(s.session().changingCount(), 1u);
    EXPECT_EQ(s.previewPage()->tile(0)->value(), "1");
    EXPECT_FALSE(s.session().result());
    EXPECT_TRUE(logFiles().isEmpty());
    EXPECT_EQ(artist(), "Someone");
}

}  // namespace
}  // namespace batchui
