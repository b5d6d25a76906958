// Plans that shrink and grow while the Copyright Prep screen shows them: every type card,
// the quick picks "All" and "None", songs deleted and brought back while the screen shows,
// over catalogues of several sizes. Each step is clicked as a user clicks, then the screen is
// laid out and painted, and its lists show the plan they are given: as many rows as it has,
// the cards in view naming its applications in order. A list that measured its rows through
// a count of an earlier plan read past the end of a shorter one here (a message shown beside
// the cards lays the page out at once, before the lists hear of the new plan).
#include "plan_lists_fixture.h"

namespace {

class PlanChangesTest : public PlanListsTest, public ::testing::WithParamInterface<int> {};

struct Step {
    const char* name;
    std::function<void(RegistrationScreen&)> act;
};

TEST_P(PlanChangesTest, ListsFollowPlansThatShrinkAndGrow) {
    addCatalogue(GetParam());
    QSet<QString> halfOfTheSongs;
    for (const Song& song : store().songs())
        if (halfOfTheSongs.size() * 2 < qsizetype(store().songs().size())) halfOfTheSongs.insert(song.id);
    const auto deleteSongs = [this](const QSet<QString>& ids) {
        if (!ids.isEmpty()) store().deleteSongs(ids);
    };
    const auto undoDelete = [this](RegistrationScreen&) {
        if (store().bundles().canUndoDelete()) store().bundles().undoLastDelete();
    };
    const std::vector<Step> steps = {
        {"Single", typeCard(RegMode::single)},
        {"Standard", typeCard(RegMode::standard)},
        {"GRUW", typeCard(RegMode::gruw)},
        {"GRAM", typeCard(RegMode::gram)},
        {"Recommended mix", typeCard(RegMode::automatic)},
        {"None", quickPick(4)},
        {"Single without picks", typeCard(RegMode::single)},
        {"All", quickPick(0)},
        {"Recommended mix again", typeCard(RegMode::automatic)},
        {"half the songs deleted", [&](RegistrationScreen&) { deleteSongs(halfOfTheSongs); }},
        {"the delete undone", undoDelete},
        {"Single again", typeCard(RegMode::single)},
        {"every song deleted",
         [&](RegistrationScreen&) {
             QSet<QString> every;
             for (const Song& song : store().songs()) every.insert(song.id);
             deleteSongs(every);
         }},
        {"that delete undone", undoDelete},
        {"Recommended mix at last", typeCard(RegMode::automatic)},
    };

    auto screen = showScreen();
    expectListsShowThePlan(*screen, "first plan");
    for (const Step& step : steps) {
        step.act(*screen);
        waitForPlan(*screen);
        expectListsShowThePlan(*screen, step.name);
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogues, PlanChangesTest, ::testing::Values(0, 1, 13, 1000),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Songs";
                         });

}  // namespace
