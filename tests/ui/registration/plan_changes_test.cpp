// Plans that shrink and grow while the Copyright Prep screen shows them: every type card,
// the quick picks "All" and "None", songs deleted and brought back while the screen shows,
// over catalogues of several sizes. Each step is clicked as a user clicks, then the screen is
// laid out and painted, and its lists show the plan they are given: as many rows as it has,
// the cards in view naming its applications in order. A list that measured its rows through
// a count of an earlier plan read past the end of a shorter one here (a message shown beside
// the cards lays the page out at once, before the lists hear of the new plan).
#include <gtest/gtest.h>

#include <QPixmap>
#include <functional>

#include "registration/registration_planner.h"
#include "store/store_edit.h"
#include "ui/kit/buttons.h"
#include "ui/registration/application_card.h"
#include "ui/registration/fee_step.h"
#include "ui/registration/pick_step.h"
#include "ui/registration/prep_texts.h"
#include "ui/registration/prep_widgets.h"
#include "ui/registration/registration_fixture.h"
#include "ui/registration/row_list.h"
#include "ui/registration/type_chooser.h"
#include "ui/registration/validation_step.h"

namespace {

class PlanChangesTest : public RegistrationTest, public ::testing::WithParamInterface<int> {
protected:
    // `count` songs in five shapes, so that each type card keeps some and leaves others out:
    // a single by the claimant, a song with a co-writer, an unreleased song by the claimant
    // (groups), a song without writers (left out), a single by another writer; from 13
    // songs on, three of the released ones are tracks of an album.
    void addCatalogue(int count) {
        std::vector<QString> released;
        store().edit([&](StoreEdit& edit) {
            for (int i = 0; i < count; ++i) {
                Song song;
                song.title = QStringLiteral("Song %1").arg(i, 4, 10, QLatin1Char('0'));
                const int shape = i % 5;
                if (shape != 2) song.status = QStringLiteral("Released");
                song = edit.save(song);
                if (shape != 2 && shape != 3) released.push_back(song.id);
                const auto credit = [&](const QString& name) {
                    Credit writer;
                    writer.songId = song.id;
                    writer.name = name;
                    edit.save(writer);
                };
                if (shape == 0 || shape == 1 || shape == 2) credit(QStringLiteral("Ardenholt"));
                if (shape == 1 || shape == 4) credit(QStringLiteral("Mia Lark"));
            }
            if (count < 13) return;
            Release album;
            album.title = QStringLiteral("Night Drive");
            album.type = QStringLiteral("Album");
            album.releaseDate = Date::fromSeconds(1'714'521'600);
            album = edit.save(album);
            for (int track = 0; track < 3; ++track) {
                ReleaseTrack entry;
                entry.releaseId = album.id;
                entry.songId = released[size_t(track)];
                entry.trackNumber = track + 1;
                edit.save(entry);
            }
        });
    }

    // Scrolls the widget into the page's view and clicks it there, as a pointer would.
    static void click(RegistrationScreen& screen, QWidget* widget) {
        screen.ensureWidgetVisible(widget);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    // The lists show the plan the session holds, the screen laid out and painted first.
    static void expectListsShowThePlan(RegistrationScreen& screen, const std::string& step) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ASSERT_FALSE(screen.grab().isNull()) << step;
        const RegPlan& plan = screen.session().plan();
        ValidationStep* check = screen.validation();
        const auto batches = qsizetype(plan.batches.size());
        EXPECT_EQ(check->cardList()->count(), batches) << step;
        EXPECT_EQ(screen.fees()->rowList()->count(), batches) << step;
        EXPECT_EQ(check->skippedList()->count(), qsizetype(plan.skipped.size())) << step;
        EXPECT_EQ(check->cards().empty(), plan.batches.empty()) << step;
        for (ApplicationCard* card : check->cards()) {
            const qsizetype row = check->cardList()->rowOf(card);
            ASSERT_TRUE(row >= 0 && row < batches) << step << " row " << row;
            EXPECT_EQ(card->batchId(), plan.batches[size_t(row)].id()) << step << " row " << row;
            EXPECT_EQ(card->number(), PrepTexts::twoDigits(row)) << step;
        }
        for (FeeRow* row : screen.fees()->rows()) EXPECT_LT(screen.fees()->rowList()->rowOf(row), batches) << step;
        for (SkippedRow* row : check->skippedRows()) {
            const qsizetype at = check->skippedList()->rowOf(row);
            ASSERT_TRUE(at >= 0 && at < qsizetype(plan.skipped.size())) << step;
            EXPECT_EQ(row->songId(), plan.skipped[size_t(at)].song.id) << step;
        }
        const std::optional<QString> message =
            PrepTexts::checkMessage(screen.session().picked().isEmpty(), plan.batches.empty(), screen.session().mode());
        EXPECT_EQ(check->message()->isHidden(), !message.has_value()) << step;
    }
};

struct Step {
    const char* name;
    std::function<void(RegistrationScreen&)> act;
};

TEST_P(PlanChangesTest, ListsFollowPlansThatShrinkAndGrow) {
    addCatalogue(GetParam());
    QSet<QString> halfOfTheSongs;
    for (const Song& song : store().songs())
        if (halfOfTheSongs.size() * 2 < qsizetype(store().songs().size())) halfOfTheSongs.insert(song.id);
    const auto typeCard = [](RegMode mode) {
        return [mode](RegistrationScreen& screen) {
            for (ModeCard* card : screen.typeChooser()->cards())
                if (card->mode() == mode) click(screen, card);
        };
    };
    const auto quickPick = [](int which) {
        return [which](RegistrationScreen& screen) { click(screen, screen.pickStep()->quickPicks()[size_t(which)]); };
    };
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
