/*
 * Sets up and tears down the batch sheet for the UI tests. `open` replaces any earlier sheet and
 * builds a new one from the app's state. `settle` and `preview` wait on the sheet's session.
 * `addSong` and `takesWithMasters` fill the catalogue, giving every song the artist "Someone"
 * unless `edit` changes it. The notice readers report the board's current toast. Every helper
 * reaches the sheet through `sheet`, so `open` must run before `settle`, `preview` or `press`.
 */
#include "ui/batch/sheet_fixture.h"

#include <QApplication>

#include "app/core/app_state.h"
#include "app/core/job_runner.h"
#include "app/core/toast_board.h"
#include "batch/batch_fixture.h"
#include "store/catalog_store.h"

namespace batchui {

// The jobs are waited for before the sheet is deleted, and the base TearDown runs last, so the app
// still exists while the sheet goes.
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
    // "Someone" is the value the tests read back to show that a song was left unchanged.
    song.artist = QStringLiteral("Someone");
    if (edit) edit(song);
    store().save(song);
    if (master) {
        FileLink link;
        link.songId = song.id;
        link.path = *master;
        store().save(link);
    }
    // Returns the stored copy read back by id rather than the local `song`.
    return *store().song(song.id);
}

std::optional<SheetTest::Takes> SheetTest::takesWithMasters(size_t count, const QString& folder) {
    Takes takes;
    for (size_t i = 0; i < count; ++i) {
        const QString path = batchtest::makeAudio(folder, QString("Take %1.mp3").arg(i), batchtest::Audio::mp3);
        // An empty path ends the whole call with nullopt, but the songs already added stay in the
        // store.
        if (path.isEmpty()) return std::nullopt;
        takes.ids.insert(addSong(QString("Take %1").arg(i), path).id);
        takes.paths.append(path);
    }
    return takes;
}

BatchPreset SheetTest::artistEverywhere(const QString& artist) {
    BatchPreset preset;
    preset.name = QStringLiteral("Untitled");
    preset.values["artist"] = artist;
    preset.toCatalog = true;
    preset.toFiles = true;
    return preset;
}

BatchEditSheet& SheetTest::open(const QSet<QString>& handed, QSize screen) {
    if (sheet) {
        app().jobs().waitForAll();
        delete sheet;
    }
    // Handed ids go into the app state before the sheet is built; an empty set leaves the state as
    // it was.
    if (!handed.isEmpty()) app().state().openBatchEdit(handed);
    sheet = new BatchEditSheet(app(), nullptr, screen);
    app().state().setShowBatchEdit(false);
    sheet->show();
    QApplication::setActiveWindow(sheet);
    return *sheet;
}

void SheetTest::settle() {
    // Uses EXPECT with a 60-second limit, so a run that never ends fails the test without stopping
    // it here.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !sheet->session().working(); }, 60000));
}

void SheetTest::preview() {
    sheet->session().makePreview();
    settle();
    // An ASSERT in a void helper only returns from the helper; the calling test carries on.
    ASSERT_EQ(sheet->session().page(), BatchEditSheet::Page::preview);
}

void SheetTest::press(Qt::Key key) {
    QWidget* focused = sheet->focusWidget();
    // Falls back to the sheet itself when nothing, or a widget outside the sheet, has the focus.
    QTest::keyClick(focused && sheet->isAncestorOf(focused) ? focused : static_cast<QWidget*>(sheet), key);
}

QString SheetTest::toast() { return toasts().toast() ? toasts().toast()->message : QString(); }
bool SheetTest::toastIsError() { return toasts().toast() && toasts().toast()->isError; }

}  // namespace batchui
