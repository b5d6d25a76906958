// An undo started from History & Undo, followed and stopped from the sheet's footer as one
// started on the result page is: while another program holds the catalogue (nothing is put back,
// and the notice says so), and while another program holds the masters it restores (the file
// being restored is finished, the rest stay as the batch left them). While it runs, Escape's
// words name only buttons the sheet shows.
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include "batch/batch_fixture.h"
#include "batch/batch_log_text.h"
#include "store/catalog_store.h"
#include "support/held_files.h"
#include "support/temp_env.h"
#include "support/write_lock.h"
#include "ui/batch/batch_history_page.h"
#include "ui/batch/batch_log_view.h"
#include "ui/batch/batch_result_page.h"
#include "ui/batch/batch_sheet_text.h"
#include "ui/batch/sheet_fixture.h"
#include "ui/kit/buttons.h"
#include "ui/kit/elided_note.h"

namespace batchui {
namespace {

constexpr size_t kSongs = 3;

struct HistoryStopCase {
    const char* name;
    bool catalogueHeld;  // another program holds the catalogue, else the masters the undo restores
    size_t songsBack;    // put back when Stop is pressed
    size_t filesBack;
};

void PrintTo(const HistoryStopCase& c, std::ostream* out) { *out << c.name; }

class HistoryUndoTest : public SheetTest, public ::testing::WithParamInterface<HistoryStopCase> {
protected:
    // The one button of the sheet shown with this title, as the user finds it; null when there
    // is none or more than one.
    QAbstractButton* shownButton(const QString& title) {
        QAbstractButton* found = nullptr;
        for (QAbstractButton* button : sheet->findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || button->text() != title) continue;
            if (found) return nullptr;
            found = button;
        }
        return found;
    }

    // Whether the sheet shows these words as one of its lines.
    bool shows(const QString& words) {
        for (const ElidedNote* line : sheet->findChildren<ElidedNote*>())
            if (line->isVisible() && line->fullText() == words) return true;
        return false;
    }

    // Escape keeps the sheet open, and each button its words name is one the sheet shows.
    void expectEscapeNamesShownButtons() {
        press(Qt::Key_Escape);
        ASSERT_TRUE(sheet->isVisible());
        ASSERT_TRUE(sheet->closeRefusalLabel()->isVisible());
        const QString words = sheet->closeRefusalLabel()->text();
        QSet<QString> titles;
        for (const QAbstractButton* button : sheet->findChildren<QAbstractButton*>())
            if (!button->text().isEmpty()) titles.insert(button->text());
        int named = 0;
        for (const QString& title : titles) {
            const QRegularExpression word(QStringLiteral("\\b") + QRegularExpression::escape(title) +
                                          QStringLiteral("\\b"));
            if (!words.contains(word)) continue;
            ++named;
            EXPECT_TRUE(shownButton(title))
                << "“" << title.toStdString() << "” is named but not shown: " << words.toStdString();
        }
        EXPECT_GT(named, 0) << words.toStdString();
    }
};

TEST_P(HistoryUndoTest, StopEndsAnUndoStartedFromTheHistory) {
    const HistoryStopCase& c = GetParam();
    const std::optional<Takes> takes = takesWithMasters(kSongs, testsupport::makeTempDir(QStringLiteral("media")));
    if (!takes) GTEST_SKIP() << "sox or lame missing";
    const auto& [ids, paths] = *takes;
    const QString originals = testsupport::makeTempDir(QStringLiteral("originals"));
    for (const QString& path : paths) ASSERT_TRUE(QFile::copy(path, originals + u'/' + QFileInfo(path).fileName()));
    BatchEditSheet& s = open(ids);
    s.session().setPreset(artistEverywhere("Neon Ghost"));
    preview();
    QTest::mouseClick(s.primaryButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(s.session().result());

    // History & Undo, then the batch's Undo there, as the user clicks them.
    QTest::mouseClick(s.historyButton(), Qt::LeftButton);
    ASSERT_EQ(s.historyPage()->cards().size(), 1);
    auto* undo = s.historyPage()->cards().front()->findChild<NeonButton*>(QStringLiteral("undo"));
    ASSERT_TRUE(undo);
    std::optional<testsupport::WriteLock> catalogue;
    std::optional<testsupport::HeldFiles> masters;
    if (c.catalogueHeld) {
        catalogue.emplace(store().dbPath());
        ASSERT_TRUE(catalogue->held());
    } else {
        masters.emplace(paths);
        ASSERT_TRUE(masters->holdsAll(paths));
    }
    services().expectConfirm("Undo “Batch edit”?", true);
    QTest::mouseClick(undo, Qt::LeftButton);
    ASSERT_TRUE(s.session().working());
    EXPECT_EQ(s.session().page(), BatchSession::Page::history);

    // The sheet follows the undo: it says what it waits for, with its Stop.
    QString said;
    if (c.catalogueHeld) {
        said = BatchSheetText::undoProgress("Batch edit", kSongs, {BatchUndo::Progress::Step::waitingForCatalog});
        ASSERT_TRUE(QTest::qWaitFor([&] { return shows(said); }, 60'000)) << s.session().progressLabel().toStdString();
    } else {
        // The first master's rewrite waits for the other program; let go of it, and the undo
        // restores it and waits at the next.
        QStringList waited;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !(waited = masters->waitedOn()).isEmpty(); }, 60'000));
        masters->release(waited.front());
        said = BatchSheetText::undoProgress("Batch edit", kSongs, {BatchUndo::Progress::Step::files, 1, kSongs});
        ASSERT_TRUE(QTest::qWaitFor([&] { return !masters->waitedOn().isEmpty() && shows(said); }, 60'000))
            << s.session().progressLabel().toStdString();
    }
    expectEscapeNamesShownButtons();
    QAbstractButton* stop = shownButton("Stop");
    ASSERT_TRUE(stop) << "one Stop is shown";
    EXPECT_TRUE(stop->isEnabled());
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_EQ(stop->text(), "Stopping…");
    EXPECT_FALSE(stop->isEnabled());
    catalogue.reset();
    masters.reset();
    settle();

    // What the catalogue and the files hold: what the undo put back before Stop, and the batch's
    // values for the rest; the log and the notice say as much.
    size_t songsBack = 0;
    for (const QString& id : ids) songsBack += store().song(id)->artist == QStringLiteral("Someone") ? 1 : 0;
    EXPECT_EQ(songsBack, c.songsBack);
    size_t filesBack = 0;
    for (const QString& path : paths) {
        const bool back = batchtest::sameBytes(path, originals + u'/' + QFileInfo(path).fileName());
        filesBack += back ? 1 : 0;
        if (!back) {
            EXPECT_EQ(batchtest::mutagenTags(path)["artist"], "Neon Ghost") << path.toStdString();
        }
    }
    EXPECT_EQ(filesBack, c.filesBack);
    EXPECT_EQ(toast(), BatchSheetText::undoStoppedNotice("Batch edit", c.songsBack, kSongs, c.filesBack, kSongs));
    EXPECT_EQ(s.session().page(), BatchSession::Page::result);
    BatchResultPage* result = s.resultPage();
    const QString log = result->logView()->shownText();
    EXPECT_TRUE(log.contains(BatchLogText::undoStopped(c.filesBack, kSongs))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("✗"))) << log.toStdString();
    EXPECT_TRUE(result->undoButton()->isVisible()) << "the rest can still be undone";
    EXPECT_FALSE(shownButton("Stop"));
    EXPECT_FALSE(shows(said));
}

INSTANTIATE_TEST_SUITE_P(History, HistoryUndoTest,
                         ::testing::Values(HistoryStopCase{"WhileItWaitsForTheCatalogue", true, 0, 0},
                                           HistoryStopCase{"WhileItRestoresTheFiles", false, kSongs, 2}),
                         [](const ::testing::TestParamInfo<HistoryStopCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace batchui
