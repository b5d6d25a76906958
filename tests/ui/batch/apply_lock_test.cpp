// A batch applied or undone through the sheet while another program holds the catalogue: the
// progress says it waits for it, with Stop at hand; it goes on once the other program lets go,
// or Stop ends it. A stopped apply names the songs it could not save in the log and leaves
// them as they were; a stopped undo puts back neither songs nor files.
#include <QTest>

#include "batch/batch_fixture.h"
#include "batch/batch_log_text.h"
#include "store/catalog_store.h"
#include "support/temp_env.h"
#include "support/write_lock.h"
#include "ui/batch/batch_result_page.h"
#include "ui/batch/sheet_fixture.h"
#include "ui/kit/buttons.h"
#include "ui/kit/elided_note.h"

namespace batchui {
namespace {

struct LockCase {
    const char* name;
    bool undo;  // the lock is taken before an undo, else before the apply
    bool stop;  // the user stops while it waits, else the other program lets go
};

void PrintTo(const LockCase& c, std::ostream* out) { *out << c.name; }

class ApplyLockTest : public SheetTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(ApplyLockTest, TheProgressSaysItWaitsForAnotherProgram) {
    const LockCase& c = GetParam();
    const std::optional<Takes> takes = takesWithMasters(3, testsupport::makeTempDir(QStringLiteral("media")));
    if (!takes) GTEST_SKIP() << "sox or lame missing";
    const auto& [ids, paths] = *takes;
    BatchEditSheet& s = open(ids);
    s.session().setPreset(artistEverywhere("Neon Ghost"));
    preview();
    BatchResultPage* result = s.resultPage();
    if (c.undo) {
        QTest::mouseClick(s.primaryButton(), Qt::LeftButton);
        settle();
        ASSERT_TRUE(result->undoButton()->isVisible());
    }

    testsupport::WriteLock lock(store().dbPath());
    ASSERT_TRUE(lock.held());
    if (c.undo) {
        services().expectConfirm("Undo “Batch edit”?", true);
        QTest::mouseClick(result->undoButton(), Qt::LeftButton);
    } else {
        QTest::mouseClick(s.primaryButton(), Qt::LeftButton);
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return result->progressLabel()->fullText().endsWith(BatchLogText::waitingForCatalog()); }, 60000))
        << result->progressLabel()->fullText().toStdString();
    EXPECT_TRUE(result->stopButton()->isVisible());
    EXPECT_TRUE(result->stopButton()->isEnabled());
    if (c.stop)
        QTest::mouseClick(result->stopButton(), Qt::LeftButton);
    else
        lock.release();
    settle();

    ASSERT_TRUE(s.session().result());
    // What the catalogue and the files hold agrees: the batch's values where it went on (an
    // apply let go, an undo stopped), else the earlier ones.
    const bool batchValues = c.undo == c.stop;
    for (const QString& id : ids)
        EXPECT_EQ(store().song(id)->artist.toQString() == QStringLiteral("Neon Ghost"), batchValues);
    for (const QString& path : paths)
        EXPECT_EQ(batchtest::mutagenTags(path)["artist"] == QStringLiteral("Neon Ghost"), batchValues || !c.undo)
            << path.toStdString();
    const QString log = result->logView()->shownText();
    EXPECT_EQ(log.contains(BatchLogText::notChangedWhileLocked()), c.stop && !c.undo) << log.toStdString();
    if (c.undo) {
        EXPECT_FALSE(log.contains(QStringLiteral("✗"))) << log.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Lock, ApplyLockTest,
                         ::testing::Values(LockCase{"TheOtherProgramLetsGoOfAnApply", false, false},
                                           LockCase{"TheUserStopsAnApply", false, true},
                                           LockCase{"TheOtherProgramLetsGoOfAnUndo", true, false},
                                           LockCase{"TheUserStopsAnUndo", true, true}),
                         [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace batchui
