// A plan that lands in the turn of a zoom step. The Copyright Prep screen shows a plan of
// many application cards, more than its list holds in view; a plan of none is asked for (a
// type card that fits none of the picked songs, or the quick pick "None"); and the zoom steps
// in the turn that brings that plan, just before it is applied, as a Ctrl+- or Ctrl+= the
// window handles then does. The zoom makes the lists forget what they measured, so the page
// laid out as the plan's message appears measures them again, before they have taken the new
// plan: with a count kept from the last plan they read cards the new one does not have (out,
// more of them fit in view than were shown). They must show the plan they are given.
#include <cctype>

#include "plan_lists_fixture.h"
#include "support/before_job_result.h"
#include "ui/kit/ui_state.h"

namespace {

struct LandingCase {
    const char* name;
    // The click that asks for a plan of none.
    std::function<void(RegistrationScreen&)> none;
    bool zoomOut;
};

void PrintTo(const LandingCase& landing, std::ostream* out) { *out << landing.name; }

class PlanLandingTest : public PlanListsTest, public ::testing::WithParamInterface<LandingCase> {
protected:
    // Released songs whose only writer is the claimant: a Single Application each, and no
    // group of unpublished works among them.
    void addSingles(int count) {
        store().edit([&](StoreEdit& edit) {
            for (int i = 0; i < count; ++i) {
                Song song;
                song.title = QStringLiteral("Single %1").arg(i, 3, 10, QLatin1Char('0'));
                song.status = QStringLiteral("Released");
                song = edit.save(song);
                Credit writer;
                writer.songId = song.id;
                writer.name = QStringLiteral("Ardenholt");
                edit.save(writer);
            }
        });
    }
};

TEST_P(PlanLandingTest, ListsTakeAPlanOfNoneThatLandsWithAZoomStep) {
    const LandingCase& landing = GetParam();
    addSingles(120);
    auto screen = showScreen();
    expectListsShowThePlan(*screen, "the plan of many cards");
    ASSERT_EQ(screen->session().plan().batches.size(), 120u);
    ASSERT_TRUE(screen->validation()->cardList()->scrolls()) << "the cards must be more than the list shows";

    UIState& ui = app().ui();
    const double zoomBefore = ui.zoom();
    testsupport::BeforeJobResult zoomStep(
        screen->session().jobs(),
        [](const JobRunner::Info& job) { return job.title == QStringLiteral("Planning the registrations…"); },
        [&] { landing.zoomOut ? ui.zoomOut() : ui.zoomIn(); });
    landing.none(*screen);
    waitForPlan(*screen);

    ASSERT_TRUE(zoomStep.ran()) << "the zoom did not step in the turn of the plan";
    EXPECT_NE(ui.zoom(), zoomBefore);
    EXPECT_TRUE(screen->session().plan().batches.empty());
    expectListsShowThePlan(*screen, landing.name);
}

INSTANTIATE_TEST_SUITE_P(PlansOfNone, PlanLandingTest,
                         ::testing::Values(LandingCase{"GRUW, zoom out", PlanListsTest::typeCard(RegMode::gruw), true},
                                           LandingCase{"GRUW, zoom in", PlanListsTest::typeCard(RegMode::gruw), false},
                                           LandingCase{"None, zoom out", PlanListsTest::quickPick(4), true},
                                           LandingCase{"None, zoom in", PlanListsTest::quickPick(4), false}),
                         [](const ::testing::TestParamInfo<LandingCase>& info) {
                             std::string name = info.param.name;
                             std::erase_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); });
                             return name;
                         });

}  // namespace
