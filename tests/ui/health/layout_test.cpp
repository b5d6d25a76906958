// The Catalog Health and Catalog Tools screens in the real main window on the sample
// catalogue, at zoom 1 and 2 in the design's window and a small one: every control lies
// inside the window or in a scroll area that reaches it, no text is cut, and every list has
// room for two rows.
#include <QCoreApplication>

#include "app/core/app_state.h"
#include "app/detail_area.h"
#include "app/main_window.h"
#include "health_fixture.h"
#include "layout_faults.h"
#include "store/record_bundles.h"
#include "store/sample_data.h"
#include "ui/health/problem_card_model.h"
#include "ui/kit/ui_state.h"

namespace {

// The order must match the names array in describe, which is indexed by the enum value.
enum class View { problemsWithACardOpen, songs, tools };

struct LayoutCase {
    View view;
    double zoom;
    QSize window;
};

// Builds the test name, for example HealthBySongAtZoom2In1280x800. The zoom is cut to an integer,
// so each case must differ in its whole zoom, view or window size.
std::string describe(const LayoutCase& c) {
    static const char* const views[] = {"HealthByProblemWithACardOpen", "HealthBySong", "Tools"};
    return std::string(views[int(c.view)]) + "AtZoom" + std::to_string(int(c.zoom)) + "In" +
           std::to_string(c.window.width()) + "x" + std::to_string(c.window.height());
}

// Each pass first delivers the posted layout requests, then the other pending events, so that
// requests posted while earlier ones are handled are handled as well.
void settleLayout() {
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

}  // namespace

class HealthLayoutTest : public HealthTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(HealthLayoutTest, EveryControlIsWholeAndWithinReach) {
    const LayoutCase c = GetParam();
    store().bundles().insert(SampleData::build());
    store().health().bySong();
    app().ui().setZoom(c.zoom);
    MainWindow window(app());
    window.resize(c.window);
    window.show();
    // Geometry is checked only once the window is really shown on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    state().setSection(c.view == View::tools ? AppSection::tools : AppSection::health);
    settleLayout();
    QWidget* screen = window.detail()->screen();
    if (auto* health = qobject_cast<HealthScreen*>(screen)) {
        // The health data must be ready before the refresh, or the screen would show no rows.
        ASSERT_TRUE(QTest::qWaitFor([&] { return store().health().ready(); }));
        health->refreshNow();
        if (c.view == View::songs) {
            health->setByProblem(false);
        } else {
            // Opening a card needs at least one problem, and the first one is used.
            ASSERT_GT(health->problemModel()->rowCount(), 0);
            health->toggleCard(health->problemModel()->key(0));
        }
        health->refreshNow();
    }
    settleLayout();
    // If the window could not take the requested size, the faults would describe another size, so
    // the test stops here.
    ASSERT_EQ(window.size(), c.window);
    // Only the detail screen is checked, and the whole main window is the limit for reach.
    const QStringList faults = layoutFaults(*screen, window);
    EXPECT_TRUE(faults.isEmpty()) << describe(c) << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
}

// The empty prefix together with the name generator gives each case a readable name.
INSTANTIATE_TEST_SUITE_P(
    , HealthLayoutTest,
    ::testing::Values(LayoutCase{View::problemsWithACardOpen, 1, {1520, 900}},
                      LayoutCase{View::problemsWithACardOpen, 2, {1520, 900}},
                      LayoutCase{View::problemsWithACardOpen, 2, {1280, 800}}, LayoutCase{View::songs, 1, {1280, 800}},
                      LayoutCase{View::songs, 2, {1520, 900}}, LayoutCase{View::songs, 2, {1280, 800}},
                      LayoutCase{View::tools, 1, {1280, 800}}, LayoutCase{View::tools, 2, {1520, 900}},
                      LayoutCase{View::tools, 2, {1280, 800}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return describe(info.param); });
