// The whole window on the sample catalogue: every section and the batch sheet at zoom 1 and
// 2, in the design's window on a desk's screen and in a laptop's whole 1280 × 800 screen, in
// two themes, and the states a user brings the screens to (a health focus, an open problem
// card, a running audio check, the loudness report, a long release title, the batch sheet's
// preview) in the small window, the health focus also in a larger one at zoom 2. In each,
// every visible control must lie in the window or in a scroll area that reaches it, every
// text must fit or be shortened with "…" (a figure, a button's words or a screen's subtitle
// never), every list with rows must show two of them, no form may scroll sideways and no
// tool bar hide items (see layout_faults.h), and the sidebar keeps its width from section
// to section.
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>

#include "app/core/app_context.h"
#include "app/core/job_runner.h"
#include "app/core/song_selection.h"
#include "layout_faults.h"
#include "store/catalog_store.h"
#include "ui/batch/batch_edit_sheet.h"
#include "ui/health/card_list.h"
#include "ui/health/health_widgets.h"
#include "ui/health/problem_card_delegate.h"
#include "ui/health/tools_cards.h"
#include "ui/inspector/tab_strip.h"
#include "ui/library/adaptive_split.h"
#include "ui/library/song_table_view.h"
#include "ui/royalties/royalties_ledger_model.h"
#include "ui/kit/badges.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/kit/link_button.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/segmented_picker.h"
#include "ui/kit/ui_state.h"
#include "window_geometry_fixture.h"

namespace {

using namespace WindowGeometryParts;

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

TEST_F(WindowGeometry, EveryScreenIsWholeAtBothZoomsInBothWindowSizesAndThemes) {
    for (const QString& theme : {QStringLiteral("aurora"), QStringLiteral("black")}) {
        app().ui().setThemeID(theme);
        for (const double zoom : {1.0, 2.0}) {
            app().ui().setZoom(zoom);
            for (const QSize size : {QSize(MainWindow::defaultWidth, MainWindow::defaultHeight), QSize(1280, 800)}) {
                place(size);
                std::optional<std::pair<QString, int>> firstSidebar;
                for (const Screen& screen : screens()) {
                    const Case c{theme, zoom, size, screen};
                    QStringList faults = faultsOf(screen.section, size);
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
    place(size);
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

// Whether a table shows at least `rows` whole rows (of as many as it has).
QStringList wholeRows(QTableView& table, int rows) {
    const int height = table.verticalHeader()->defaultSectionSize();
    const int wanted = std::min(rows, table.model()->rowCount());
    if (table.viewport()->height() >= wanted * height) return {};
    return {LayoutFaults::describe(table) + QStringLiteral(" shows ") +
            QString::number(table.viewport()->height() / height) + QStringLiteral(" whole rows, not ") +
            QString::number(wanted)};
}

// A time of a hundred hours typed into a song's duration: in the library's Time column, at
// both zooms in windows wide enough for that column, it is drawn whole (smaller), never
// shortened ("100:4…").
TEST_F(WindowGeometry, AHundredHourTimeIsWholeInTheLibrary) {
    const QString id = store().songs().front().id;
    const struct {
        double zoom;
        QSize window;
    } cases[] = {{1.0, QSize(MainWindow::defaultWidth, MainWindow::defaultHeight)}, {2.0, QSize(1900, 1000)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        app().ui().setZoom(c.zoom);
        place(c.window);
        EXPECT_EQ(show(AppSection::library, c.window), QStringList());
        auto* duration = shownWidget<QLineEdit>(
            *window_, [](QLineEdit* field) { return field->placeholderText() == QStringLiteral("3:45"); });
        ASSERT_TRUE(duration) << "no duration field in the inspector";
        duration->setFocus();
        QTest::keyClick(duration, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(duration, QStringLiteral("100:40:00"));
        QTest::keyClick(duration, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return store().song(id)->duration == 362400; }, 5000)) << "not saved";
        settle(app().jobs());
        auto* table = shownWidget<SongTableView>(*window_);
        ASSERT_TRUE(table);
        ASSERT_TRUE(table->plan().shows(LibraryColumn::time)) << "the window shows no Time column";
        EXPECT_EQ(LayoutFaults::of(*window_).join(QStringLiteral("\n  ")).toStdString(), "");
    }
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
    const auto look = [this] { return LayoutFaults::of(*window_) + shortenedWords(*window_); };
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
                            return LayoutFaults::of(*window_) + focusFaults(*window_);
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
             return look();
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
    walk.push_back(
        {QStringLiteral("Library, the table over the inspector"), AppSection::library, [this, look]() -> QStringList {
             auto* table = shownWidget<SongTableView>(*window_);
             auto* split = shownWidget<AdaptiveSplit>(*window_);
             if (!table || !split) return {QStringLiteral("no song table")};
             QStringList faults = look() + wholeRows(*table, AdaptiveSplit::leastRows);
             if (split->isSideBySide()) return faults;
             // Dragged up by a row, the divider gives the inspector that row.
             const int row = table->verticalHeader()->defaultSectionSize();
             const int tableBefore = table->height(), inspectorBefore = split->splitter()->widget(1)->height();
             QSplitterHandle* divider = split->splitter()->handle(1);
             const QPoint grip = divider->rect().center();
             QTest::mousePress(divider, Qt::LeftButton, {}, grip);
             QTest::mouseMove(divider, grip - QPoint(0, row));
             QTest::mouseRelease(divider, Qt::LeftButton, {}, grip - QPoint(0, row));
             settle(app().jobs());
             if (std::abs(table->height() - (tableBefore - row)) > 2 ||
                 std::abs(split->splitter()->widget(1)->height() - (inspectorBefore + row)) > 2)
                 faults << QStringLiteral("the divider dragged up by ") + QString::number(row) +
                               QStringLiteral(" px left the table ") + QString::number(table->height()) +
                               QStringLiteral(" px high (from ") + QString::number(tableBefore) +
                               QStringLiteral(") and the inspector ") +
                               QString::number(split->splitter()->widget(1)->height()) + QStringLiteral(" (from ") +
                               QString::number(inspectorBefore) + QStringLiteral(")");
             return faults + look();
         }});
    walk.push_back({QStringLiteral("Royalties, the ledger"), AppSection::royalties, [this, look]() -> QStringList {
                        auto* ledger = shownWidget<QTableView>(*window_, [](QTableView* table) {
                            return table->model() && table->model()->headerData(1, Qt::Horizontal) == "Song";
                        });
                        if (!ledger) return {QStringLiteral("no ledger")};
                        QStringList faults = look();
                        // Every column in view, and the song's never narrower than the payer's.
                        if (const int beyond = ledger->horizontalHeader()->length() - ledger->viewport()->width();
                            beyond > 0)
                            faults << QStringLiteral("the ledger's columns are ") + QString::number(beyond) +
                                          QStringLiteral(" px wider than its rows");
                        const int song = ledger->columnWidth(RoyaltyLedgerModel::song);
                        if (!ledger->isColumnHidden(RoyaltyLedgerModel::payer) &&
                            song < ledger->columnWidth(RoyaltyLedgerModel::payer))
                            faults << QStringLiteral("the ledger's Song column (") + QString::number(song) +
                                          QStringLiteral(" px) is narrower than its Payer column (") +
                                          QString::number(ledger->columnWidth(RoyaltyLedgerModel::payer)) +
                                          QStringLiteral(" px)");
                        return faults;
                    }});
    // Each of the inspector's tabs, chosen with the keys from the first.
    for (qsizetype steps = 1; steps < qsizetype(kAllDetailTabs.size()); ++steps)
        walk.push_back({QStringLiteral("Library, the inspector's ") + detailTabTitle(kAllDetailTabs[size_t(steps)]) +
                            QStringLiteral(" tab"),
                        AppSection::library, [this, look, steps]() -> QStringList {
                            auto* strip = shownWidget<TabStrip>(*window_);
                            if (!strip) return {QStringLiteral("no inspector tabs are shown")};
                            click(strip->button(kAllDetailTabs.front()));
                            for (qsizetype i = 0; i < steps; ++i) QTest::keyClick(strip, Qt::Key_Right);
                            settle(app().jobs());
                            if (app().inspectorTab().tab() != kAllDetailTabs[size_t(steps)])
                                return {QStringLiteral("the keys did not reach the tab")};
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
                        const QString failure = previewGenreChange(*sheet);
                        const QStringList faults = failure.isEmpty() ? LayoutFaults::of(*sheet) : QStringList{failure};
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
        place(setting.window);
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
