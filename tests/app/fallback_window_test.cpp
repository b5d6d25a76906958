// The main window on the temporary catalogue used when the user's cannot be opened: the
// bar that says so and why for as long as it lasts, "Try Again", which opens the user's
// catalogue once it can be, and the questions before the temporary catalogue's changes
// are lost.
#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <algorithm>
#include <memory>

#include "app/actions.h"
#include "app/core/toast_board.h"
#include "app/data_pane.h"
#include "app/detail_area.h"
#include "app/fallback_bar.h"
#include "app/main_window.h"
#include "app/status_bar.h"
#include "store/catalog_backups.h"
#include "store/catalog_store.h"
#include "store/prefs.h"
#include "support/app_fixture.h"
#include "support/broken_catalogue.h"
#include "support/read_only.h"
#include "support/write_lock.h"
#include "ui/kit/buttons.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/toast_view.h"
#include "ui/kit/ui_state.h"

namespace {

using testsupport::WriteLock;

enum class Hold { file, folder, lock, damage };

struct Blocked {
    const char* name;
    Hold hold;
    const char* reason;
    const char* clause;  // the reason as it stands after a colon
    bool restorable = false;  // a backup can mend it: the bar says so and offers the restore
};

class FallbackWindowTest : public AppTest, public ::testing::WithParamInterface<Blocked> {
protected:
    void TearDown() override {
        window_.reset();
        AppTest::TearDown();
    }
    QString catalogPath() const { return dataFolder() + "/Cadenzo.sqlite"; }
    // The user's catalogue with one song, closed again, then held as the case says.
    bool prepare(Hold how, QString& skip) {
        {
            CatalogStore mine(dataFolder());
            Song song;
            song.title = "Mine";
            mine.save(song);
        }
        if (how == Hold::lock) {
            lock_ = std::make_unique<WriteLock>(catalogPath());
            skip = "the second connection could not take the lock";
            return lock_->held();
        }
        if (how == Hold::damage) {
            QFile file(catalogPath());
            if (file.open(QIODevice::ReadOnly)) whole_ = file.readAll();
            skip = "the catalog could not be damaged";
            return testsupport::breakTable(catalogPath(), "songs");
        }
        readOnly_ = std::make_unique<testsupport::ReadOnlyPath>(how == Hold::file ? catalogPath() : dataFolder());
        skip = readOnly_->skipReason();
        return readOnly_->ready();
    }
    void release() {
        if (readOnly_) readOnly_->release();
        if (lock_) lock_->release();
        if (!whole_.isEmpty()) {  // mended by other means
            QFile file(catalogPath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(whole_) == whole_.size());
        }
    }
    MainWindow& openWindow() {
        window_ = std::make_unique<MainWindow>(app());
        window_->resize(MainWindow::minimumWidth, 800);
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        return *window_;
    }
    static QString shown(const FallbackBar& bar) { return bar.message().remove(QChar(0x200B)); }

private:
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<testsupport::ReadOnlyPath> readOnly_;
    std::unique_ptr<WriteLock> lock_;
    QByteArray whole_;  // the catalogue's file before it was damaged
};

}  // namespace

TEST_P(FallbackWindowTest, TheBarStaysWithTheReasonAndTryAgainOpensTheUsersCatalog) {
    QString skip;
    if (!prepare(GetParam().hold, skip)) GTEST_SKIP() << skip.toStdString();
    services().mutableTiming().toast = std::chrono::milliseconds(50);
    MainWindow& window = openWindow();
    FallbackBar* bar = window.fallbackBar();
    ASSERT_TRUE(bar->isVisible());
    const QString restore =
        GetParam().restorable ? " It is left as it is: you can restore it from one of its backups." : "";
    EXPECT_EQ(shown(*bar), "Cadenzo is using a temporary catalog, and nothing you change now is kept. Your catalog “" +
                               catalogPath() + "” couldn't be opened: " + GetParam().clause + restore);
    // Across the top of the window, above both columns, whole at the smallest width.
    EXPECT_EQ(bar->geometry().top(), 0);
    EXPECT_EQ(bar->width(), window.centralWidget()->width());
    EXPECT_LT(bar->geometry().bottom(), window.sidebar()->mapTo(window.centralWidget(), QPoint(0, 0)).y());
    EXPECT_TRUE(bar->rect().contains(bar->tryAgainButton()->geometry()));
    // No backup mends a catalogue that is read-only or held.
    EXPECT_EQ(bar->restoreButton()->isVisible(), GetParam().restorable);
    const QLabel* text = bar->findChild<QLabel*>();
    ASSERT_TRUE(text);
    for (const double zoom : {1.0, 2.0}) {
        app().ui().setZoom(zoom);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        EXPECT_TRUE(bar->rect().contains(bar->tryAgainButton()->geometry())) << zoom;
        if (GetParam().restorable) {
            EXPECT_TRUE(bar->rect().contains(bar->restoreButton()->geometry())) << zoom;
            EXPECT_FALSE(bar->restoreButton()->geometry().intersects(bar->tryAgainButton()->geometry())) << zoom;
        }
        EXPECT_GE(text->height(), text->heightForWidth(text->width())) << zoom;  // every line of it
        EXPECT_TRUE(bar->rect().contains(text->geometry())) << zoom;
    }
    app().ui().setZoom(1.0);
    // The error that said so at the start stays until it is closed, whole.
    QTest::qWait(300);
    ASSERT_TRUE(toasts().toast());
    EXPECT_EQ(toasts().toast()->message, QStringLiteral("Couldn't open your catalog (") +
                                             QString(GetParam().reason).chopped(1) +
                                             QStringLiteral("). Using a temporary catalog."));

    // Tried while still held: it says why, and the bar stays.
    QTest::mouseClick(bar->tryAgainButton(), Qt::LeftButton);
    ASSERT_TRUE(toasts().toast());
    EXPECT_EQ(toasts().toast()->message, QStringLiteral("Your catalog still couldn't be opened. ") + GetParam().reason);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(store().fallback());

    release();
    QTest::mouseClick(bar->tryAgainButton(), Qt::LeftButton);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(store().fallback());
    EXPECT_EQ(store().folder(), dataFolder());
    ASSERT_EQ(store().songs().size(), 1u);
    EXPECT_EQ(store().songs()[0].title, "Mine");
    ASSERT_TRUE(toasts().toast());
    EXPECT_EQ(toasts().toast()->message, "Your catalog is open.");
}

INSTANTIATE_TEST_SUITE_P(
    Catalog, FallbackWindowTest,
    ::testing::Values(
        Blocked{"ReadOnlyFile", Hold::file, "The catalog file is read-only.", "the catalog file is read-only."},
        Blocked{"ReadOnlyFolder", Hold::folder, "The catalog's folder is read-only.",
                "the catalog's folder is read-only."},
        Blocked{"LockedByAnotherProgram", Hold::lock, "Another program is using the catalog.",
                "another program is using the catalog."},
        Blocked{"Damaged", Hold::damage, "The catalog's database file is damaged.",
                "the catalog's database file is damaged.", true}),
    [](const ::testing::TestParamInfo<Blocked>& info) { return std::string(info.param.name); });

using FallbackQuestionsTest = FallbackWindowTest;

TEST_F(FallbackQuestionsTest, ChangesInTheTemporaryCatalogAreNotLostWithoutAsking) {
    QString skip;
    if (!prepare(Hold::file, skip)) GTEST_SKIP() << skip.toStdString();
    MainWindow& window = openWindow();
    ASSERT_TRUE(window.fallbackBar()->isVisible());
    EXPECT_TRUE(window.close());  // nothing changed: nothing to ask
    window.show();

    store().newSong("Typed into the temporary catalog");
    services().expectConfirm("Close the temporary catalog?", false);
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    services().verify();

    release();
    services().expectConfirm("Open your catalog in place of the temporary one?", false);
    QTest::mouseClick(window.fallbackBar()->tryAgainButton(), Qt::LeftButton);
    EXPECT_TRUE(store().fallback());
    services().expectConfirm("Open your catalog in place of the temporary one?", true);
    QTest::mouseClick(window.fallbackBar()->tryAgainButton(), Qt::LeftButton);
    EXPECT_FALSE(store().fallback());
    EXPECT_TRUE(window.close());  // the user's own catalogue: nothing to lose
}

// The temporary catalogue's backup is made in its own folder and goes with it: the toast, the
// status bar and the Settings pane each say so. Once the user's own catalogue is open, what is
// shown is its backups, never the temporary one's.
TEST_F(FallbackQuestionsTest, TheTemporaryCatalogsBackupSaysItGoesWithIt) {
    QString skip;
    if (!prepare(Hold::damage, skip)) GTEST_SKIP() << skip.toStdString();
    MainWindow& window = openWindow();
    ASSERT_TRUE(store().fallback());
    StatusBar* bar = window.detail()->statusBar();
    const auto shown = [&] { return bar->trailingItems().isEmpty() ? QString() : bar->trailingItems().last().text; };
    DataPane pane(app());
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier | Qt::AltModifier);  // Back Up Now
    ASSERT_TRUE(app().actions().waitForIdle());
    ASSERT_TRUE(toasts().toast());
    // No plain success: its words and its mark say it lasts only for now.
    EXPECT_TRUE(toasts().toast()->message.startsWith("Temporary backup saved: “Cadenzo_"))
        << toasts().toast()->message.toStdString();
    EXPECT_TRUE(toasts().toast()->message.endsWith(
        "”. It is in the temporary catalog's folder, and is deleted when the temporary catalog closes."))
        << toasts().toast()->message.toStdString();
    const QList<ToastView*> views = window.findChildren<ToastView*>();
    const auto notice = std::find_if(views.begin(), views.end(),
                                     [&](const ToastView* view) { return view->toast().id == toasts().toast()->id; });
    ASSERT_NE(notice, views.end());
    ASSERT_NE((*notice)->findChild<SymbolView*>(), nullptr);
    EXPECT_EQ((*notice)->findChild<SymbolView*>()->symbol(), QStringLiteral("clock"));
    EXPECT_EQ(shown().toStdString(), "Backed up now, until the temporary catalog closes");
    EXPECT_TRUE(
        pane.statusText().endsWith(" · 1 saved in the temporary catalog's folder, until the temporary "
                                   "catalog closes"))
        << pane.statusText().toStdString();

    release();
    QTest::mouseClick(window.fallbackBar()->tryAgainButton(), Qt::LeftButton);
    ASSERT_FALSE(store().fallback());
    EXPECT_EQ(shown().toStdString(), "");
    EXPECT_EQ(pane.statusText().toStdString(), "Last backup: never · 0 saved");
}

// A catalogue file that is not there, beside a Backups folder that holds backups: a new,
// empty catalogue is started (right for a user who removed the file on purpose), and the bar
// says so, naming the newest backup, with the restore at hand, whole at both zooms. Its
// backups push none of the older ones out, before the user dismisses the bar or after.
TEST_F(FallbackQuestionsTest, ANewCatalogStartedBesideBackupsSaysSoUntilDismissed) {
    Prefs::setBackupsToKeep(3);
    QStringList older;
    {
        CatalogStore mine(dataFolder());
        for (int day = 3; day >= 1; --day) {
            const Date at = Date::now().addingSeconds(-day * 24 * 3600.0);
            mine.setClock([at] { return at; });
            older.prepend(QFileInfo(*mine.backups().backupNow()).fileName());
        }
    }
    ASSERT_TRUE(QFile::remove(catalogPath()));
    MainWindow& window = openWindow();
    FallbackBar* bar = window.fallbackBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_FALSE(store().fallback());
    EXPECT_EQ(shown(*bar), "There was no catalog file at “" + catalogPath() +
                               "”, so Cadenzo started a new, empty catalog. Its Backups folder holds 3 backups, the "
                               "newest “" +
                               older.first() + "”: if you didn't mean to start over, restore it.");
    EXPECT_TRUE(bar->restoreButton()->isVisible());
    EXPECT_TRUE(bar->dismissButton()->isVisible());
    EXPECT_FALSE(bar->tryAgainButton()->isVisible());
    for (const double zoom : {1.0, 2.0}) {
        app().ui().setZoom(zoom);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        EXPECT_TRUE(bar->rect().contains(bar->restoreButton()->geometry())) << zoom;
        EXPECT_TRUE(bar->rect().contains(bar->dismissButton()->geometry())) << zoom;
        EXPECT_FALSE(bar->restoreButton()->geometry().intersects(bar->dismissButton()->geometry())) << zoom;
    }
    app().ui().setZoom(1.0);

    // Back Up Now, by its keys.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const auto backUp = [&] {
        QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier | Qt::AltModifier);
        ASSERT_TRUE(app().actions().waitForIdle());
    };
    for (int i = 0; i < 4; ++i) backUp();
    for (const QString& name : older)
        EXPECT_TRUE(QFile::exists(dataFolder() + "/Backups/" + name)) << name.toStdString() << " was pushed out";

    QTest::mouseClick(bar->dismissButton(), Qt::LeftButton);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(store().startedNew());
    backUp();  // only the new catalogue's own count and go: the older ones are another catalogue's
    EXPECT_EQ(store().backups().summary().count, 3);
    EXPECT_EQ(store().backups().backupList().size(), 6);
    for (const QString& name : older) EXPECT_TRUE(QFile::exists(dataFolder() + "/Backups/" + name));
}
