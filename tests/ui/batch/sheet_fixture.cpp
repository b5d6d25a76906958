#include "ui/batch/sheet_fixture.h"

#include <QApplication>

#include "app/core/app_state.h"
#include "app/core/job_runner.h"
#include "app/core/toast_board.h"
#include "store/catalog_store.h"

namespace batchui {

void SheetTest::TearDown() {
    if (sheet) {
        app().jobs().waitForAll();
        delete sheet;
        sheet = nullptr;
    }
    AppTest::TearDown();
}

Song SheetTest::addSong(const QString& title, const std::optional<QString>& master,
                        const std::function<void(Song&)>& edit) {
    Song song;
    song.title = title;
    song.artist = QStringLiteral("Someone");
    if (edit) edit(song);
    store().save(song);
    if (master) {
        FileLink link;
        link.songId = song.id;
        link.path = *master;
        store().save(link);
    }
    return *store().song(song.id);
}

BatchEditSheet& SheetTest::open(const QSet<QString>& handed, QSize screen) {
    if (sheet) {
        app().jobs().waitForAll();
        delete sheet;
    }
    if (!handed.isEmpty()) app().state().openBatchEdit(handed);
    sheet = new BatchEditSheet(app(), nullptr, screen);
    app().state().setShowBatchEdit(false);
    sheet->show();
    QApplication::setActiveWindow(sheet);
    return *sheet;
}

void SheetTest::settle() {
    EXPECT_TRUE(QTest::qWaitFor([this] { return !sheet->session().working(); }, 60000));
}

void SheetTest::preview() {
    sheet->session().makePreview();
    settle();
    ASSERT_EQ(sheet->session().page(), BatchEditSheet::Page::preview);
}

void SheetTest::press(Qt::Key key) {
    QWidget* focused = sheet->focusWidget();
    QTest::keyClick(focused && sheet->isAncestorOf(focused) ? focused : static_cast<QWidget*>(sheet), key);
}

QString SheetTest::toast() { return toasts().toast() ? toasts().toast()->message : QString(); }
bool SheetTest::toastIsError() { return toasts().toast() && toasts().toast()->isError; }

}  // namespace batchui
