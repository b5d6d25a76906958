// An edit the catalogue cannot take, because another program holds it or its disk is
// full: typed in the inspector, it stays a draft shown as not saved, survives choosing
// other songs, is saved by itself once the catalogue can be written, and the window asks
// before it would be lost.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QLabel>
#include <QTest>

#include "app/core/inspector_draft.h"
#include "app/core/song_selection.h"
#include "app/core/toast_board.h"
#include "app/main_window.h"
#include "store/catalog_store.h"
#include "store/sqlite_db.h"
#include "store/store_edit.h"
#include "support/app_fixture.h"
#include "support/small_disk.h"
#include "support/write_lock.h"
#include "ui/inspector/inspector_header.h"
#include "ui/inspector/inspector_ui.h"
#include "ui/inspector/overview_tab.h"
#include "ui/inspector/song_inspector.h"
#include "ui/kit/form_fields.h"
#include "ui/library/library_screen.h"
#include "ui/library/song_table_model.h"
#include "ui/library/song_table_view.h"

namespace {

using testsupport::WriteLock;

struct Blocker {
    const char* name;
    bool fullDisk;  // else another program holds the write lock
    const char* reason;
};

class UnsavedEditTest : public AppTest, public ::testing::WithParamInterface<Blocker> {
protected:
    void SetUp() override {
        AppTest::SetUp();
        disk_ = std::make_unique<testsupport::SmallDisk>();
        if (disk_->mounted()) app().setDataDirOverride(disk_->path());
        services().mutableTiming().autosave = std::chrono::milliseconds(40);
        LibraryUI::install(app());
        InspectorUI::install(app());
        for (const char* title : {"First", "Second"}) {
            Song song;
            song.title = title;
            store().edit([&](StoreEdit& edit) { ids_ << edit.save(song).id; });
        }
        window_ = std::make_unique<MainWindow>(app());
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        settle();
    }
    void TearDown() override {
        lock_.reset();
        window_.reset();
        AppTest::TearDown();
        disk_.reset();
    }
    static void settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    // Keeps the catalogue from being written; false (with the reason) where that cannot be done here.
    bool block(QString& skip) {
        if (!GetParam().fullDisk) {
            lock_ = std::make_unique<WriteLock>(store().dbPath());
            skip = "the second connection could not take the lock";
            return lock_->held();
        }
        skip = "the disk does not fill here: " + disk_->skipReason();
        if (!disk_->mounted()) return false;
        // The journal's room reserved ahead of its frames goes with it: the next save needs
        // blocks the full disk does not have.
        store().db().exec("PRAGMA wal_checkpoint(TRUNCATE);");
        disk_->fillLeaving(0);
        return true;
    }
    void unblock() {
        if (lock_) lock_->release();
        disk_->unfill();
    }
    void clickSong(int index) {
        SongTableView* table = window_->findChild<SongTableView*>();
        ASSERT_TRUE(table);
        const auto row = table->songModel().library().rowOf(ids_[index]);
        ASSERT_TRUE(row);
        const QPoint at = table->visualRect(table->songModel().index(int(*row), 0)).center();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
        settle();
    }
    SongInspector* inspector() { return window_->findChild<SongInspector*>(); }
    QLineEdit* artistField() {
        auto* overview = qobject_cast<OverviewTab*>(inspector()->currentTab());
        return overview ? overview->findChildren<CadenzoTextField*>().front() : nullptr;
    }
    QString storedArtist(int index) { return store().song(ids_[index])->artist; }

    QStringList ids_;
    std::unique_ptr<MainWindow> window_;

private:
    std::unique_ptr<testsupport::SmallDisk> disk_;
    std::unique_ptr<WriteLock> lock_;
};

}  // namespace

TEST_P(UnsavedEditTest, StaysADraftShownAsNotSavedAndIsSavedOnceTheCatalogCanBeWritten) {
    clickSong(0);
    ASSERT_EQ(app().selection().primary(), ids_[0]);
    QString skip;
    if (!block(skip)) GTEST_SKIP() << skip.toStdString();
    QLineEdit* artist = artistField();
    ASSERT_TRUE(artist);
    artist->setFocus();
    QTest::keyClicks(artist, "Nova");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !inspector()->unsavedText().isEmpty(); }, 10'000));
    const QString notSaved = QStringLiteral("Not saved. ") + GetParam().reason +
                             QStringLiteral(" Your change is kept and saved as soon as the catalog can be written.");
    EXPECT_EQ(inspector()->unsavedText(), notSaved);
    EXPECT_TRUE(inspector()->unsavedNote()->isVisible());
    EXPECT_EQ(inspector()->header()->artistLabel()->text(), "Nova");
    EXPECT_EQ(storedArtist(0), "");
    ASSERT_TRUE(toasts().toast());
    EXPECT_TRUE(toasts().toast()->isError);
    EXPECT_EQ(toasts().toast()->message, QStringLiteral("Your change to “First” couldn't be saved. ") +
                                             GetParam().reason +
                                             " It is kept and saved as soon as the catalog can be written.");

    // Another song chosen and this one again: the edit is still there, still not saved.
    clickSong(1);
    ASSERT_EQ(app().selection().primary(), ids_[1]);
    EXPECT_TRUE(inspector()->unsavedText().isEmpty());
    clickSong(0);
    ASSERT_EQ(app().selection().primary(), ids_[0]);
    EXPECT_EQ(artistField()->text(), "Nova");
    EXPECT_EQ(inspector()->unsavedText(), notSaved);

    // Closing the window would lose it: the user is asked, and may keep the window.
    services().expectConfirm("Close without your unsaved changes?", false);
    EXPECT_FALSE(window_->close());
    EXPECT_TRUE(window_->isVisible());
    services().verify();
    EXPECT_EQ(services().alerts.last().informative, QStringLiteral("Your changes to “First” couldn't be saved. ") +
                                                        GetParam().reason +
                                                        " If you close the window now, they are lost.");

    // The catalogue can be written again: the edit is saved with no further keystroke.
    clickSong(1);
    unblock();
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedArtist(0) == "Nova"; }, 10'000));
    EXPECT_FALSE(app().draft().hasUnsaved());
    clickSong(0);
    EXPECT_TRUE(inspector()->unsavedText().isEmpty());
    EXPECT_FALSE(inspector()->unsavedNote()->isVisible());
    EXPECT_TRUE(window_->close());  // nothing left to lose
}

INSTANTIATE_TEST_SUITE_P(Catalog, UnsavedEditTest,
                         ::testing::Values(Blocker{"LockedByAnotherProgram", false,
                                                   "Another program is using the catalog."},
                                           Blocker{"FullDisk", true, "The disk is full."}),
                         [](const ::testing::TestParamInfo<Blocker>& info) { return std::string(info.param.name); });
