/*
 * Helpers that flush the event loop, find shown widgets and phrase layout faults, together with
 * the WindowGeometry fixture. SetUp seeds the catalogue with real masters and shows the window.
 * place() then gives the window a size on a matching screen, and show() or faultsOf() puts a
 * section in a fixed first state before inspecting it. Every state change is followed by settle(),
 * so checks read the layout only after the jobs and layout requests it started have run.
 */
#include "window_geometry_fixture.h"

#include <QCheckBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSet>
#include <QTest>

#include "app/core/app_context.h"
#include "app/core/job_runner.h"
#include "app/sidebar.h"
#include "layout_faults.h"
#include "program/program_interface.h"
#include "store/catalog_store.h"
#include "support/temp_env.h"
#include "ui/batch/batch_edit_sheet.h"
#include "ui/batch/batch_preview_page.h"
#include "ui/batch/field_editor.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/kit/form_fields.h"
#include "whole_window.h"

namespace WindowGeometryParts {

// Screens are matched by exact pixel size; this returns null when no screen is 1280×800.
QScreen* laptopScreen() {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->size() == QSize(1280, 800)) return screen;
    return nullptr;
}

void settle(JobRunner& jobs) {
    // The loop ends after three turns in a row with no job running before or after the turn, or
    // after 100 turns regardless. A turn that saw a job resets the count, because that job's
    // results can start another.
    for (int quietTurns = 0, turns = 0; quietTurns < 3 && turns < 100; ++turns) {
        const bool wasBusy = jobs.busy();
        // Each wait gives up after 20 s; a job that outlasts it is recorded as a failure and the
        // loop goes on.
        EXPECT_TRUE(QTest::qWaitFor([&jobs] { return !jobs.busy(); }, 20000)) << "a job of the window never ended";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        // Deleting widgets already scheduled with deleteLater keeps findChildren from returning
        // them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        quietTurns = wasBusy || jobs.busy() ? 0 : quietTurns + 1;
    }
}

void layOutNow() {
    // Several passes are made because handling one layout request can post another for a parent.
    // Other queued events stay queued.
    for (int pass = 0; pass < 4; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void click(QWidget* widget, std::optional<QPoint> at) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.value_or(widget->rect().center()));
}

// For example, QSize(1280, 800) gives "1280×800".
QString sizeText(QSize size) { return QString::number(size.width()) + QChar(0x00D7) + QString::number(size.height()); }

QStringList placeFaults(QWidget& window, QScreen* screen) {
    QStringList faults;
    if (window.screen() != screen)
        faults << QStringLiteral("it opened on the screen “") + window.screen()->name() +
                      QStringLiteral("”, not on “") + screen->name() + QStringLiteral("”");
    const QRect area = screen->availableGeometry();
    const QRect frame = window.frameGeometry();
    // frameGeometry includes the title bar and border, so a window whose content fits but whose
    // frame overhangs is still a fault.
    if (!area.contains(frame))
        faults << QStringLiteral("its frame ") + sizeText(frame.size()) + QStringLiteral(" at ") +
                      QString::number(frame.x()) + QLatin1Char(',') + QString::number(frame.y()) +
                      QStringLiteral(" lies beyond the screen's available area ") + sizeText(area.size()) +
                      QStringLiteral(" at ") + QString::number(area.x()) + QLatin1Char(',') + QString::number(area.y());
    return faults;
}

QStringList shortenedWords(QWidget& window) {
    QStringList faults;
    for (QWidget* words : window.findChildren<QWidget*>()) {
        // Only visible SectionTitle and StatTile widgets are checked.
        if (!words->isVisible() || !(qobject_cast<SectionTitle*>(words) || qobject_cast<StatTile*>(words))) continue;
        for (const QString& text : LayoutFaults::shortenedTexts(*words))
            faults << LayoutFaults::describe(*words) + QStringLiteral(": “") + text +
                          QStringLiteral("” is shortened instead of wrapped");
    }
    return faults;
}

}  // namespace WindowGeometryParts

using namespace WindowGeometryParts;

void WindowGeometry::SetUp() {
    AppTest::SetUp();
    // place() dereferences laptopScreen() without checking it, so setup stops here if that screen
    // is missing.
    ASSERT_TRUE(laptopScreen()) << "the test platform has no laptop screen";
    ProgramInterface::install(app());
    WholeWindow::addSampleCatalogueWithMasters(store(), testsupport::makeTempDir(QStringLiteral("masters")));
    window_ = std::make_unique<MainWindow>(app());
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
}

void WindowGeometry::TearDown() {
    app().state().setShowBatchEdit(false);
    window_.reset();
    AppTest::TearDown();
}

void WindowGeometry::place(QSize size) {
    // Exactly 1280×800 goes on the laptop screen; any other size, such as the default window size,
    // goes on the primary screen.
    QScreen* screen = size == laptopScreen()->size() ? laptopScreen() : QGuiApplication::primaryScreen();
    if (window_->screen() != screen) window_->setScreen(screen);
    window_->setGeometry(QRect(screen->availableGeometry().topLeft(), size));
    settle(app().jobs());
}

QStringList WindowGeometry::show(AppSection section, QSize window) {
    AppState& state = app().state();
    // Clearing any focus and selecting the first song make every visit start a section in the same
    // state. The store must not be empty.
    state.setHealthFocus(std::nullopt);
    state.setSection(section);
    state.setSelectedSongIDs({store().songs().front().id});
    settle(app().jobs());
    if (window_->size() == window) return {};
    return {QStringLiteral("the window could not be made ") + sizeText(window) + QStringLiteral(": it is ") +
            sizeText(window_->size())};
}

QStringList WindowGeometry::faultsOf(std::optional<AppSection> section, QSize window) {
    QStringList faults = show(section.value_or(AppSection::library), window);
    // With a section, the result is the window's faults plus shortened titles. Without one, the
    // Library is shown underneath and only the sheet's faults are added.
    if (section) return faults + LayoutFaults::of(*window_) + shortenedWords(*window_);
    QDialog* sheet = openBatchSheet();
    if (!sheet) return faults << QStringLiteral("the batch sheet did not open");
    faults += LayoutFaults::of(*sheet);
    closeBatchSheet();
    return faults;
}

QDialog* WindowGeometry::openBatchSheet() {
    QSet<QString> four;
    // Takes the first four distinct song IDs in store order, or fewer if the store holds fewer.
    for (const Song& song : store().songs())
        if (four.size() < 4) four.insert(song.id);
    app().state().openBatchEdit(four);
    settle(app().jobs());
    QDialog* sheet = window_->batchSheet();
    // A sheet that exists but is hidden counts as not opened.
    return sheet && sheet->isVisible() ? sheet : nullptr;
}

void WindowGeometry::closeBatchSheet() {
    app().state().setShowBatchEdit(false);
    settle(app().jobs());
}

QString WindowGeometry::previewGenreChange(BatchEditSheet& sheet) {
    auto* fields = shownWidget<FieldEditor>(sheet);
    if (!fields) return QStringLiteral("the sheet shows no fields");
    QLineEdit* genre = fields->field(BatchField::genre);
    genre->setFocus();
    QTest::keyClicks(genre, QStringLiteral("Synthwave"));
    // The box is clicked only when unchecked, because a click on a checked box would toggle it
    // off.
    if (!fields->toCatalog()->isChecked()) click(fields->toCatalog());
    click(sheet.primaryButton());
    settle(app().jobs());
    return sheet.previewPage()->isVisible() ? QString() : QStringLiteral("Preview Changes… did not show the preview");
}

// A hidden sidebar counts as 0 px wide.
int WindowGeometry::sidebarWidth() const { return window_->sidebar()->isVisible() ? window_->sidebar()->width() : 0; }
