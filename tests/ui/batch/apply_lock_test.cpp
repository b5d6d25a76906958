// A batch applied through the sheet while another program holds the catalogue: the progress
// says the batch waits for it, with Stop at hand; the batch goes on once the other program
// lets go, or Stop ends it with the songs it could not save named in the log and left as
// they were.
#include <QTest>

#include "batch/batch_fixture.h"
#include "batch/batch_log_text.h"
#include "store/catalog_store.h"
#include "support/temp_env.h"
#include "support/write_lock.h"
#include "ui/batch/batch_result_page.h"
#include "ui/batch/elided_note.h"
#include "ui/batch/sheet_fixture.h"
#include "ui/kit/buttons.h"

namespace batchui {
namespace {

struct LockCase {
    const char* name;
    bool stop;  // the user stops the batch while it waits, else the other program lets go
};

void PrintTo(const LockCase& c, std::ostream* out) { *out << c.name; }

class ApplyLockTest : public SheetTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(ApplyLockTest, TheProgressSaysTheBatchWaitsForAnotherProgram) {
    const QString media = testsupport::makeTempDir(QStringLiteral("media"));
    QSet<QString> ids;
    for (int i = 0; i < 3; ++i) {
        const QString path = batchtest::makeAudio(media, QString("Take %1.mp3").arg(i), batchtest::Audio::mp3);
        if (path.isEmpty()) GTEST_SKIP() << "sox or lame missing";
        ids.insert(addSong(QString("Take %1").arg(i), path).id);
    }
    BatchEditSheet& s = open(ids);
    BatchPreset preset;
    preset.name = QStringLiteral("Untitled");
    preset.values["artist"] = "Neon Ghost";
    preset.toCatalog = true;
    preset.toFiles = true;
    s.session().setPreset(preset);
    preview();

    testsupport::WriteLock lock(store().dbPath());
    ASSERT_TRUE(lock.held());
    QTest::mouseClick(s.primaryButton(), Qt::LeftButton);
    BatchResultPage* result = s.resultPage();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return result->progressLabel()->fullText().endsWith(BatchLogText::waitingForCatalog()); }, 60000))
        << result->progressLabel()->fullText().toStdString();
    EXPECT_TRUE(result->stopButton()->isVisible());
    EXPECT_TRUE(result->stopButton()->isEnabled());
    if (GetParam().stop)
        QTest::mouseClick(result->stopButton(), Qt::LeftButton);
    else
        lock.release();
    settle();

    ASSERT_TRUE(s.session().result());
    for (const QString& id : ids)
        EXPECT_EQ(store().song(id)->artist.toQString() == QStringLiteral("Neon Ghost"), !GetParam().stop);
    const QString log = result->logView()->shownText();
    EXPECT_EQ(log.contains(BatchLogText::notChangedWhileLocked()), GetParam().stop) << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Lock, ApplyLockTest,
                         ::testing::Values(LockCase{"TheOtherProgramLetsGo", false}, LockCase{"TheUserStops", true}),
                         [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace batchui
