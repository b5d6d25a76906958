// The whole window on the sample catalogue: every section and the batch sheet at zoom 1 and
// 2, in the design's window and a small one, in two themes. In each, every visible control
// must lie in the window or in a scroll area that reaches it, every text must fit or be
// shortened with "…", and every list with rows must show two of them (see layout_faults.h).
#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QDialog>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/core/job_runner.h"
#include "app/main_window.h"
#include "layout_faults.h"
#include "program/program_interface.h"
#include "store/catalog_store.h"
#include "support/app_fixture.h"
#include "support/temp_env.h"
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

    // Shows the case's screen and returns what is wrong with it.
    QStringList faultsOf(const Case& c) {
        AppState& state = app().state();
        const QString firstSong = store().songs().front().id;
        state.setSection(c.screen.section.value_or(AppSection::library));
        state.setSelectedSongIDs({firstSong});
        settle(app().jobs());
        QStringList faults;
        if (window_->size() != c.window)
            faults << QStringLiteral("the window could not be made ") + QString::number(c.window.width()) +
                          QChar(0x00D7) + QString::number(c.window.height()) + QStringLiteral(": it is ") +
                          QString::number(window_->width()) + QChar(0x00D7) + QString::number(window_->height());
        if (c.screen.section) return faults + LayoutFaults::of(*window_);

        QSet<QString> four;
        for (const Song& song : store().songs())
            if (four.size() < 4) four.insert(song.id);
        state.openBatchEdit(four);
        settle(app().jobs());
        QDialog* sheet = window_->batchSheet();
        if (!sheet || !sheet->isVisible()) return faults << QStringLiteral("the batch sheet did not open");
        faults += LayoutFaults::of(*sheet);
        state.setShowBatchEdit(false);
        settle(app().jobs());
        return faults;
    }

    std::unique_ptr<MainWindow> window_;
};

TEST_F(WindowGeometry, EveryScreenIsWholeAtBothZoomsInBothWindowSizesAndThemes) {
    for (const QString& theme : {QStringLiteral("aurora"), QStringLiteral("black")}) {
        app().ui().setThemeID(theme);
        for (const double zoom : {1.0, 2.0}) {
            app().ui().setZoom(zoom);
            for (const QSize size : {QSize(MainWindow::defaultWidth, MainWindow::defaultHeight), QSize(1280, 800)}) {
                window_->resize(size);
                for (const Screen& screen : screens()) {
                    const Case c{theme, zoom, size, screen};
                    const QStringList faults = faultsOf(c);
                    if (!faults.isEmpty())
                        ADD_FAILURE() << qPrintable(c.name()) << ":\n  "
                                      << qPrintable(faults.join(QStringLiteral("\n  ")));
                }
            }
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
