// The whole window on the sample catalogue: every section and the batch sheet at zoom 1 and
// 2, in the design's window and a small one, in two themes, and the states a user brings the
// screens to (a health focus, an open problem card, a running audio check, the loudness
// report, a long release title, the batch sheet's preview) in the small window, the health
// focus also in a larger one at zoom 2. In each, every visible control must
// lie in the window or in a scroll area that reaches it, every text must fit or be shortened
// with "…" (a figure or a button's words never), every list with rows must show two of them
// (see layout_faults.h), and the sidebar keeps its width from section to section.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/core/job_runner.h"
#include "app/main_window.h"
#include "app/sidebar.h"
#include "layout_faults.h"
#include "program/program_interface.h"
#include "store/catalog_store.h"
#include "support/app_fixture.h"
#include "support/temp_env.h"
#include "ui/batch/batch_edit_sheet.h"
#include "ui/batch/batch_preview_page.h"
#include "ui/batch/field_editor.h"
#include "ui/health/card_list.h"
#include "ui/health/health_widgets.h"
#include "ui/health/problem_card_delegate.h"
#include "ui/health/tools_cards.h"
#include "ui/kit/badges.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/kit/link_button.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/segmented_picker.h"
#include "ui/kit/ui_state.h"
#include "whole_window.h"

namespace {

// A screen of the table: a section, or the batch sheet over the library.
struct Screen {
    QString name;
    std::optional<AppSection> section;
};

struct Case {
    QString theme;
    double zoom;
    QSize window;
    Screen screen;

    QString name() const {
        return screen.name + QStringLiteral(", zoom ") + QString::number(zoom) + QStringLiteral(", ") +
               QString::number(window.width()) + QChar(0x00D7) + QString::number(window.height()) +
               QStringLiteral(", ") + theme;
    }
};

std::vector<Screen> screens() {
    std::vector<Screen> all;
    for (const AppSection section : kAllAppSections) all.push_back({appSectionTitle(section), section});
    all.push_back({QStringLiteral("Batch Edit sheet"), std::nullopt});
    return all;
}

// Lets the window finish what the last change started: the jobs it ran (a screen's plan or
// index) and what their results lay out, until a turn of the loop starts no new job.
void settle(JobRunner& jobs) {
    for (int quietTurns = 0, turns = 0; quietTurns < 3 && turns < 100; ++turns) {
        const bool wasBusy = jobs.busy();
        EXPECT_TRUE(QTest::qWaitFor([&jobs] { return !jobs.busy(); }, 20000)) << "a job of the window never ended";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        quietTurns = wasBusy || jobs.busy() ? 0 : quietTurns + 1;
    }
}

// The first visible widget of type T inside `root` that `match` accepts.
template <class T>
T* shownWidget(QWidget& root, const std::function<bool(T*)>& match = {}) {
    for (T* widget : root.findChildren<T*>())
        if (widget->isVisible() && (!match || match(widget))) return widget;
    return nullptr;
}

void click(QWidget* widget, std::optional<QPoint> at = std::nullopt) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.value_or(widget->rect().center()));
}

// Lays out what the last events changed without turning the event loop: nothing queued for
// later (a job's end) happens meanwhile.
void layOutNow() {
    for (int pass = 0; pass < 4; ++pass) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

QString sizeText(QSize size) { return QString::number(size.width()) + QChar(0x00D7) + QString::number(size.height()); }

class WindowGeometry : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ProgramInterface::install(app());
        WholeWindow::addSampleCatalogueWithMasters(store(), testsupport::makeTempDir(QStringLiteral("masters")));
        window_ = std::make_unique<MainWindow>(app());
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    void TearDown() override {
        app().state().setShowBatchEdit(false);
        window_.reset();
        AppTest::TearDown();
    }

    // Shows a section's first state, the first song selected, and says whether the window
    // kept its size.
    QStringList show(AppSection section, QSize window) {
        AppState& state = app().state();
        state.setHealthFocus(std::nullopt);
        state.setSection(section);
        state.setSelectedSongIDs({store().songs().front().id});
        settle(app().jobs());
        if (window_->size() == window) return {};
        return {QStringLiteral("the window could not be made ") + sizeText(window) + QStringLiteral(": it is ") +
                sizeText(window_->size())};
    }

    // Opens the batch sheet over four songs as the Library does; null when it did not open.
    QDialog* openBatchSheet() {
        QSet<QString> four;
        for (const Song& song : store().songs())
            if (four.size() < 4) four.insert(song.id);
        app().state().openBatchEdit(four);
        settle(app().jobs());
        QDialog* sheet = window_->batchSheet();
        return sheet && sheet->isVisible() ? sheet : nullptr;
    }
    void closeBatchSheet() {
        app().state().setShowBatchEdit(false);
        settle(app().jobs());
    }

    // Shows the case's screen and returns what is wrong with it.
    QStringList faultsOf(const Case& c) {
        QStringList faults = show(c.screen.section.value_or(AppSection::library), c.window);
        if (c.screen.section) return faults + LayoutFaults::of(*window_);
        QDialog* sheet = openBatchSheet();
        if (!sheet) return faults << QStringLiteral("the batch sheet did not open");
        faults += LayoutFaults::of(*sheet);
        closeBatchSheet();
        return faults;
    }

    int sidebarWidth() const { return window_->sidebar()->isVisible() ? window_->sidebar()->width() : 0; }

    std::unique_ptr<MainWindow> window_;
};

TEST_F(WindowGeometry, EveryScreenIsWholeAtBothZoomsInBothWindowSizesAndThemes) {
    for (const QString& theme : {QStringLiteral("aurora"), QStringLiteral("black")}) {
        app().ui().setThemeID(theme);
        for (const double zoom : {1.0, 2.0}) {
            app().ui().setZoom(zoom);
            for (const QSize size : {QSize(MainWindow::defaultWidth, MainWindow::defaultHeight), QSize(1280, 800)}) {
                window_->resize(size);
                std::optional<std::pair<QString, int>> firstSidebar;
                for (const Screen& screen : screens()) {
                    const Case c{theme, zoom, size, screen};
                    QStringList faults = faultsOf(c);
                    // The sidebar is as wide in every section: no screen takes room from it.
                    if (!firstSidebar)
                        firstSidebar = {screen.name, sidebarWidth()};
                    else if (sidebarWidth() != firstSidebar->second)
                        faults << QStringLiteral("the sidebar is ") + QString::number(sidebarWidth()) +
                                      QStringLiteral(" px wide here, ") + QString::number(firstSidebar->second) +
                                      QStringLiteral(" px in ") + firstSidebar->first;
                    if (!faults.isEmpty())
                        ADD_FAILURE() << qPrintable(c.name()) << ":\n  "
                                      << qPrintable(faults.join(QStringLiteral("\n  ")));
                }
            }
        }
    }
}

// Where the window's shown drop-down fields lie: "x,y w×h" each, in the window.
QStringList dropDownPlaces(QWidget& window) {
    QStringList places;
    for (QComboBox* field : window.findChildren<QComboBox*>()) {
        if (!field->isVisible()) continue;
        const QPoint at = field->mapTo(&window, QPoint());
        places << QString::number(at.x()) + QLatin1Char(',') + QString::number(at.y()) + QLatin1Char(' ') +
                      sizeText(field->size());
    }
    return places;
}

// The Library with a song in the inspector, brought from one zoom to another, lies as it
// lies when made at that zoom: its drop-down fields (versions, status, key, the filters) as
// high and wide, sharing their rows or wrapping, as there. A drop-down field kept the
// minimum size it measured at the zoom it was made at: back at zoom 1 from zoom 2 each was
// twice the height of the text fields beside it and alone on its row.
TEST_F(WindowGeometry, TheLibraryBroughtToAnotherZoomLiesAsOneMadeThere) {
    const QSize size(MainWindow::defaultWidth, MainWindow::defaultHeight);
    window_->resize(size);
    const struct {
        double made, shown;
    } cases[] = {{2.0, 1.0}, {1.0, 2.0}};
    for (const auto& c : cases) {
        app().ui().setZoom(c.made);
        EXPECT_EQ(show(AppSection::library, size), QStringList());
        app().ui().setZoom(c.shown);
        settle(app().jobs());
        const QStringList brought = dropDownPlaces(*window_);
        // Another section and back: the Library's screen is made anew at this zoom.
        show(AppSection::releases, size);
        show(AppSection::library, size);
        const QStringList madeThere = dropDownPlaces(*window_);
        EXPECT_FALSE(madeThere.isEmpty());
        EXPECT_EQ(brought.join(QStringLiteral("; ")).toStdString(), madeThere.join(QStringLiteral("; ")).toStdString())
            << "made at zoom " << c.made << ", shown at " << c.shown;
    }
}

// A screen's subtitle or a tile's detail shortened with "…": they wrap instead.
QStringList shortenedWords(QWidget& window) {
    QStringList faults;
    for (QWidget* words : window.findChildren<QWidget*>()) {
        if (!words->isVisible() || !(qobject_cast<SectionTitle*>(words) || qobject_cast<StatTile*>(words))) continue;
        for (const QString& text : LayoutFaults::shortenedTexts(*words))
            faults << LayoutFaults::describe(*words) + QStringLiteral(": “") + text +
                          QStringLiteral("” is shortened instead of wrapped");
    }
    return faults;
}

// What a health focus shows wrongly beyond the window's faults: shortened words, or the focus
// pill and "Show all" off the middle of the picker's row beside them.
QStringList focusFaults(QWidget& window) {
    QStringList faults = shortenedWords(window);
    auto* picker = shownWidget<SegmentedPicker>(window);
    if (!picker) return faults << QStringLiteral("no By problem / By song picker");
    const int middle = picker->mapTo(&window, picker->rect().center()).y();
    QList<QWidget*> beside = {shownWidget<Pill>(window), shownWidget<LinkButton>(window, [](LinkButton* link) {
                                  return link->text() == QStringLiteral("Show all");
                              })};
    for (QWidget* item : beside) {
        if (!item) {
            faults << QStringLiteral("the focus shows no pill or no Show all");
            continue;
        }
        // Only beside the picker: on a line of their own they have no row to share.
        const int itsMiddle = item->mapTo(&window, item->rect().center()).y();
        const bool besidePicker = item->mapTo(&window, QPoint()).y() < picker->mapTo(&window, QPoint(0, picker->height())).y();
        if (besidePicker && std::abs(itsMiddle - middle) > 1)
            faults << LayoutFaults::describe(*item) + QStringLiteral(" stands ") + QString::number(middle - itsMiddle) +
                          QStringLiteral(" px above the middle of the picker beside it");
    }
    return faults;
}

// A state a user brings a screen to from its first state, with clicks and keys.
struct Reached {
    QString name;
    // Shown first (its first state; the batch sheet opens over the Library).
    AppSection section;
    // Does what the user does and returns what is wrong there: why the state could not be
    // reached, else the faults of the window (and of the sheet over it).
    std::function<QStringList()> visit;
};

// What a control too wide for one of these states cuts passes unseen when only a screen's
// first state is looked at: each is reached as a user reaches it and looked at there.
TEST_F(WindowGeometry, TheStatesAUserReachesAreWholeAtBothZoomsInTheSmallWindow) {
    AppState& state = app().state();
    const auto look = [this] { return LayoutFaults::of(*window_); };
    const auto tiles = [this] {
        QList<MarkTile*> shown;
        for (MarkTile* tile : window_->findChildren<MarkTile*>())
            if (tile->isVisible()) shown << tile;
        return shown;
    };
    std::vector<Reached> walk;
    for (int level = 0; level < 3; ++level)
        walk.push_back({QStringLiteral("Catalog Health, focused on the level of tile ") + QString::number(level + 1),
                        AppSection::health, [this, &state, tiles, look, level]() -> QStringList {
                            const QList<MarkTile*> shown = tiles();
                            if (shown.size() <= level) return {QStringLiteral("the level's tile is not shown")};
                            click(shown[level]);
                            settle(app().jobs());
                            if (!state.healthFocus()) return {QStringLiteral("a click on the tile set no focus")};
                            return look() + focusFaults(*window_);
                        }});
    walk.push_back(
        {QStringLiteral("Catalog Health, a problem card open"), AppSection::health, [this, look]() -> QStringList {
             CardList* cards = shownWidget<CardList>(*window_);
             if (!cards || cards->model()->rowCount() == 0) return {QStringLiteral("no problem card")};
             const QModelIndex first = cards->model()->index(0, 0);
             const QRect closed = cards->visualRect(first);
             for (const CardPart& part : cards->cardDelegate()->parts(first, closed))
                 if (part.id == ProblemCardDelegate::header) click(cards->viewport(), part.rect.center().toPoint());
             settle(app().jobs());
             if (cards->visualRect(first).height() <= closed.height())
                 return {QStringLiteral("a click on the card's header did not open it")};
             return look();
         }});
    walk.push_back(
        {QStringLiteral("Catalog Tools, the audio check running"), AppSection::tools, [this, look]() -> QStringList {
             const auto named = [](const QString& text) {
                 return [text](NeonButton* button) { return button->text() == text; };
             };
             NeonButton* check = shownWidget<NeonButton>(*window_, named(QStringLiteral("Check Masters")));
             if (!check) return {QStringLiteral("no Check Masters button")};
             click(check);
             // The loop does not turn until the look is done, so the check cannot end
             // before: the screen shows it running.
             layOutNow();
             NeonButton* stop = shownWidget<NeonButton>(*window_, named(QStringLiteral("Stop")));
             if (!stop) return {QStringLiteral("the running check shows no Stop")};
             const QStringList faults = look();
             click(stop);
             settle(app().jobs());
             return faults;
         }});
    walk.push_back(
        {QStringLiteral("Catalog Tools, the loudness report"), AppSection::tools, [this, &state, look]() -> QStringList {
             // The whole catalogue's masters are checked, not the selected song's alone.
             state.setSelectedSongIDs({});
             settle(app().jobs());
             NeonButton* check = shownWidget<NeonButton>(
                 *window_, [](NeonButton* button) { return button->text() == QStringLiteral("Check Masters"); });
             if (!check) return {QStringLiteral("no Check Masters button")};
             click(check);
             settle(app().jobs());
             auto* report = shownWidget<LoudnessTable>(*window_);
             if (!report || report->model()->rowCount() == 0) return {QStringLiteral("the check measured no master")};
             return look() + shortenedWords(*window_);
         }});
    walk.push_back(
        {QStringLiteral("Releases, the editor with a long title"), AppSection::releases, [this, look]() -> QStringList {
             auto* title = shownWidget<QLineEdit>(*window_, [](QLineEdit* field) {
                 return field->placeholderText() == QStringLiteral("Release title");
             });
             if (!title) return {QStringLiteral("no release is open in the editor")};
             title->setFocus();
             QTest::keyClick(title, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(title, QStringLiteral("The Complete Midnight Protocol Sessions: Deluxe "
                                                    "Anniversary Edition, Remastered and Expanded"));
             settle(app().jobs());
             return look();
         }});
    walk.push_back({QStringLiteral("Rights & Splits, the writers"), AppSection::rights, [this, look]() -> QStringList {
                        auto* modes = shownWidget<SegmentedPicker>(*window_);
                        if (!modes) return {QStringLiteral("no Songs / Writers picker")};
                        click(modes, modes->segmentRect(1).center());
                        settle(app().jobs());
                        return look();
                    }});
    walk.push_back({QStringLiteral("Batch Edit sheet, the preview"), AppSection::library, [this]() -> QStringList {
                        auto* sheet = qobject_cast<BatchEditSheet*>(openBatchSheet());
                        if (!sheet) return {QStringLiteral("the batch sheet did not open")};
                        auto* fields = shownWidget<FieldEditor>(*sheet);
                        if (!fields) return {QStringLiteral("the sheet shows no fields")};
                        QLineEdit* genre = fields->field(BatchField::genre);
                        genre->setFocus();
                        QTest::keyClicks(genre, QStringLiteral("Synthwave"));
                        if (!fields->toCatalog()->isChecked()) click(fields->toCatalog());
                        click(sheet->primaryButton());
                        settle(app().jobs());
                        QStringList faults;
                        if (!sheet->previewPage()->isVisible())
                            faults << QStringLiteral("Preview Changes… did not show the preview");
                        else
                            faults = LayoutFaults::of(*sheet);
                        closeBatchSheet();
                        return faults;
                    }});

    // The small window at both zooms; the health focus also in a larger window at zoom 2,
    // where the tiles stand on a line of their own under the score.
    struct Setting {
        QSize window;
        double zoom;
        std::optional<AppSection> only;
    };
    const Setting settings[] = {{QSize(1280, 800), 1.0, std::nullopt},
                                {QSize(1280, 800), 2.0, std::nullopt},
                                {QSize(1600, 960), 2.0, AppSection::health}};
    for (const Setting& setting : settings) {
        window_->resize(setting.window);
        app().ui().setZoom(setting.zoom);
        for (const Reached& reached : walk) {
            if (setting.only && reached.section != *setting.only) continue;
            QStringList faults = show(reached.section, setting.window);
            faults += reached.visit();
            if (!faults.isEmpty())
                ADD_FAILURE() << qPrintable(reached.name) << QStringLiteral(", zoom ").toStdString() << setting.zoom
                              << ", " << qPrintable(sizeText(setting.window)) << ":\n  "
                              << qPrintable(faults.join(QStringLiteral("\n  ")));
        }
    }
}

// A list that scrolls per row (its bar counts rows) reaches a row in view when the steps
// left bring it to the top of the view and it fits there.
struct RowListCase {
    const char* what;
    std::vector<int> rowHeights;  // stacked from the top of the view
    int barMaximum;               // steps left from the top
    bool whole;
};

TEST(WindowGeometryRule, AListThatScrollsPerRowReachesWhatItsStepsBringToTheTop) {
    constexpr int viewHeight = 150;
    const RowListCase cases[] = {
        {"the last row comes to the top", {60, 60, 60}, 2, true},
        {"the list shows all it scrolls to", {60, 60}, 0, true},
        {"the list at its end cuts its last row", {60, 60, 60}, 0, false},
        {"too few steps for the rows in view", {60, 60, 60, 60}, 1, false},
        {"a row taller than the view", {60, 200}, 1, false},
    };
    for (const RowListCase& c : cases) {
        QWidget window;
        window.resize(300, viewHeight);
        QAbstractScrollArea area(&window);
        area.setFrameShape(QFrame::NoFrame);
        area.setGeometry(0, 0, 300, viewHeight);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        area.setProperty("scrollsPerRow", true);
        area.verticalScrollBar()->setRange(0, c.barMaximum);
        int top = 0;
        for (const int height : c.rowHeights) {
            auto* row = new QLabel(QStringLiteral("Row"), area.viewport());
            row->setGeometry(0, top, 100, height);
            top += height;
        }
        window.show();
        const QStringList faults = LayoutFaults::of(window);
        EXPECT_EQ(faults.isEmpty(), c.whole) << c.what << ": " << qPrintable(faults.join(QStringLiteral("; ")));
    }
}

}  // namespace
