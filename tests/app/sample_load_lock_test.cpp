// Load Sample Data while another program holds the catalogue: the progress says that the load
// waits for the other program, with Cancel at hand. Once the other program lets go the sample
// catalogue is added; Cancel ends the wait with nothing added, and an error says so and why.
#include <gtest/gtest.h>

#include <QAbstractButton>

#include "app/actions.h"
#include "app/busy_overlay.h"
#include "app/catalog_opening.h"
#include "app/core/toast_board.h"
#include "store/catalog_store.h"
#include "store/sqlite_db.h"
#include "support/write_lock.h"
#include "ui/kit/buttons.h"
#include "program_window_fixture.h"

namespace {

struct LockCase {
    const char* name;
    bool cancel;  // the user cancels while the load waits, else the other program lets go
};

void PrintTo(const LockCase& c, std::ostream* out) { *out << c.name; }

class SampleLoadLockTest : public ProgramWindowTest, public ::testing::WithParamInterface<LockCase> {
protected:
    // The empty library's own button.
    QAbstractButton* loadButton() {
        for (QAbstractButton* button : window().findChildren<QAbstractButton*>())
            if (button->isVisible() && button->text() == QStringLiteral("Load Sample Data")) return button;
        return nullptr;
    }
};

}  // namespace

TEST_P(SampleLoadLockTest, TheProgressSaysTheLoadWaitsForAnotherProgram) {
    testsupport::WriteLock lock(store().dbPath());
    ASSERT_TRUE(lock.held());
    QAbstractButton* load = loadButton();
    ASSERT_TRUE(load);
    QTest::mouseClick(load, Qt::LeftButton);

    BusyOverlay* overlay = window().overlay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->message() == CatalogOpening::waitingText(); }, 30'000))
        << overlay->message().toStdString();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(overlay->cancelButton()->isVisible());
    EXPECT_TRUE(overlay->cancelButton()->isEnabled());
    if (GetParam().cancel)
        QTest::mouseClick(overlay->cancelButton(), Qt::LeftButton);
    else
        lock.release();
    ASSERT_TRUE(app().actions().waitForIdle());
    EXPECT_FALSE(overlay->isVisible());

    ASSERT_TRUE(toasts().toast());
    if (GetParam().cancel) {
        EXPECT_TRUE(toasts().toast()->isError);
        EXPECT_EQ(toasts().toast()->message,
                  "The sample catalog wasn't loaded. Nothing was added. It was stopped while another program was "
                  "using the catalog.");
        EXPECT_TRUE(store().songs().empty());
        lock.release();
        EXPECT_EQ(SQLiteDB(store().dbPath()).count<Song>(), 0);
    } else {
        EXPECT_FALSE(toasts().toast()->isError);
        EXPECT_EQ(toasts().toast()->message,
                  "Sample catalog loaded — explore every screen, then delete what you don't need.");
        EXPECT_EQ(store().songs().size(), 13u);
        EXPECT_EQ(SQLiteDB(store().dbPath()).count<Song>(), 13);
    }
}

INSTANTIATE_TEST_SUITE_P(Lock, SampleLoadLockTest,
                         ::testing::Values(LockCase{"TheOtherProgramLetsGo", false}, LockCase{"TheUserCancels", true}),
                         [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });
