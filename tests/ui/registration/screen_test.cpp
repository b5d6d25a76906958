// The Copyright Prep screen on real widgets: the preselection and the step subtitles, the
// type cards, the song list, the owner details, the cards of the plan, the fees against
// the clock and the links.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>

#include "app/core/song_selection.h"
#include "registration/print_text.h"
#include "registration/registration_planner.h"
#include "store/prefs.h"
#include "support/scripted_services.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/kit/form_fields.h"
#include "ui/registration/application_card.h"
#include "ui/registration/fee_step.h"
#include "ui/registration/filing_step.h"
#include "ui/registration/pick_list_model.h"
#include "ui/registration/pick_step.h"
#include "ui/registration/prep_texts.h"
#include "ui/registration/prep_widgets.h"
#include "ui/registration/registration_fixture.h"
#include "ui/registration/row_list.h"
#include "ui/registration/step_card.h"
#include "ui/registration/type_chooser.h"
#include "ui/registration/validation_step.h"

namespace {

// Scrolls the widget into the page's view and clicks it there, as a pointer would.
void click(RegistrationScreen& screen, QWidget* widget, QPoint at = {}) {
    screen.ensureWidgetVisible(widget);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
}

void clickRow(RegistrationScreen& screen, int row) {
    PickList* list = screen.pickStep()->list();
    screen.ensureWidgetVisible(list);
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

using RegistrationScreenTest = RegistrationTest;

TEST_F(RegistrationScreenTest, PreselectsOnceAndCountsInTheSubtitles) {
    const Song a = addSingle("Afterglow");
    const Song b = addSingle("Blue Hour");
    const Song registered = addSong("Chrome", [](Song& s) { s.srNumber = "SR 1-234"; });
    addSong("No Writers", [](Song& s) { s.status = "Released"; });
    state().setSelectedSongIDs({a.id});  // one song: every unregistered song is picked

    auto screen = showScreen();
    EXPECT_EQ(screen->step(2)->subtitle(), "3 of 4 songs picked.");
    // Two Single Applications, neither ready (no release date, no master); "No Writers"
    // is left out with its reason.
    EXPECT_EQ(screen->step(3)->subtitle(), "2 of 2 applications need fixes before filing.");
    ASSERT_EQ(screen->validation()->cards().size(), 2u);
    EXPECT_EQ(screen->validation()->cards()[0]->pillText(), "2 to fix");
    EXPECT_EQ(screen->validation()->cards()[0]->problemLines().size(), 2);
    ASSERT_EQ(screen->validation()->skippedRows().size(), 1u);
    EXPECT_EQ(screen->validation()->skippedRows()[0]->reason()->text(),
              "No writers credited — add the songwriters first");

    click(*screen, screen->pickStep()->quickPicks()[4]);  // None
    waitForPlan(*screen);
    EXPECT_EQ(screen->step(2)->subtitle(), "0 of 4 songs picked.");
    EXPECT_EQ(screen->step(3)->subtitle(), "Nothing to check yet.");
    EXPECT_EQ(screen->validation()->message()->text(), "Pick at least one song in step 2.");
    EXPECT_TRUE(screen->validation()->cards().empty());
    // Shown again, the screen does not pick again.
    screen->hide();
    screen->show();
    EXPECT_TRUE(screen->session().picked().isEmpty());
    EXPECT_FALSE(screen->session().picked().contains(registered.id));
}

TEST_F(RegistrationScreenTest, TypeCardsSelectOneAndCloseOpenCards) {
    const Song a = addSingle("Afterglow");
    addSingle("Blue Hour");
    auto screen = showScreen();
    ApplicationCard* card = screen->validation()->cards().front();
    click(*screen, card->header());
    EXPECT_TRUE(card->isOpen());
    ASSERT_EQ(card->workBoxes().size(), 1u);
    EXPECT_EQ(card->workBoxes()[0]->deposit()->text(), "Deposit file: no master linked");

    const std::vector<ModeCard*>& modes = screen->typeChooser()->cards();
    EXPECT_TRUE(modes[0]->selected());
    click(*screen, modes[2]);  // Standard
    EXPECT_EQ(screen->session().mode(), RegMode::standard);
    EXPECT_FALSE(modes[0]->selected());
    EXPECT_TRUE(modes[2]->selected());
    waitForPlan(*screen);
    for (ApplicationCard* shown : screen->validation()->cards()) EXPECT_FALSE(shown->isOpen());
    EXPECT_TRUE(screen->validation()->cards()[0]->summary().startsWith("Afterglow · 1 of max 1 · $65"));

    // The same type again still closes what was opened; the picked songs stay.
    click(*screen, screen->validation()->cards()[0]->header());
    click(*screen, modes[2]);
    EXPECT_FALSE(screen->validation()->cards()[0]->isOpen());
    screen->typeChooser()->includeRegistered()->click();
    EXPECT_TRUE(screen->session().includeRegistered());
    EXPECT_EQ(screen->session().picked().size(), 2);
    EXPECT_TRUE(screen->session().isPicked(a.id));
}

// At zoom 2, as wide as in a 1280×800 window, a type card's fee line goes under its name:
// the cards and the page stay as wide as the view, the fee whole inside its card.
TEST_F(RegistrationScreenTest, TypeCardsFitANarrowPageAtZoomTwo) {
    addSingle("Afterglow");
    app().ui().setZoom(2.0);
    auto screen = showScreen();
    screen->resize(800, 900);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_LE(screen->widget()->width(), screen->viewport()->width());
    for (ModeCard* card : screen->typeChooser()->cards()) {
        EXPECT_LE(card->mapTo(screen->widget(), QPoint(card->width(), 0)).x(), screen->viewport()->width())
            << qPrintable(card->accessibleName());
        auto* fee = card->findChildren<prep::TextLabel*>().at(1);
        ASSERT_EQ(fee->text(), card->fees());
        EXPECT_TRUE(card->rect().contains(QRect(fee->mapTo(card, QPoint(0, 0)), fee->sizeHint())))
            << qPrintable(card->accessibleName());
    }
}

// A fee line at zoom 2 shows its kind whole at the width it asks for; narrower, only the
// kind gives way, elided with "…", down to the least width it asks for.
TEST_F(RegistrationScreenTest, FeeLinesElideOnlyTheKind) {
    addSingle("Afterglow");
    app().ui().setZoom(2.0);
    auto screen = showScreen();
    ASSERT_EQ(screen->fees()->rows().size(), 1u);
    FeeRow* row = screen->fees()->rows()[0];
    EXPECT_EQ(row->shownTitle(), row->title()) << "a wide page";
    const QSize least = row->minimumSizeHint();
    const QSize wanted = row->sizeHint();
    ASSERT_LT(least.width(), wanted.width());
    EXPECT_EQ(least.height(), wanted.height());

    FeeRow line;
    line.showFees(row->number(), row->title(), row->fees());
    EXPECT_EQ(line.sizeHint(), wanted);
    line.resize(wanted);
    EXPECT_EQ(line.shownTitle(), line.title());
    line.resize(least);
    EXPECT_TRUE(line.shownTitle().endsWith(u'…')) << line.shownTitle().toStdString();
    EXPECT_LT(line.shownTitle().size(), line.title().size());
    EXPECT_EQ(line.number(), "01");
    EXPECT_EQ(line.fees(), "$45 → $55");
}

TEST_F(RegistrationScreenTest, RowsToggleAndTheListFollowsEditsWithoutAReset) {
    const Song a = addSingle("Afterglow");
    addSingle("Night Drive");
    addSong("Nightfall", [](Song& s) { s.artist = "Drive Club"; });
    auto screen = showScreen();
    PickListModel* model = screen->pickStep()->model();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);

    const int row = model->rowOf(a.id);
    ASSERT_GE(row, 0);
    EXPECT_TRUE(model->index(row, 0).data(PickListModel::pickedRole).toBool());
    clickRow(*screen, row);
    EXPECT_FALSE(screen->session().isPicked(a.id));
    clickRow(*screen, row);
    EXPECT_TRUE(screen->session().isPicked(a.id));
    EXPECT_EQ(resets.count(), 0);

    // One song's edit updates its row only.
    Song edited = *store().song(a.id);
    edited.title = "Afterglow (Edit)";
    store().save(edited);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(model->index(model->rowOf(a.id), 0).data().toString(), "Afterglow (Edit)");

    // The filter: trimmed, by title or else by artist; hidden songs keep their mark.
    QTest::keyClicks(screen->pickStep()->filterField(), "  drive ");
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(0, 0).data().toString(), "Night Drive");
    EXPECT_EQ(model->index(1, 0).data().toString(), "Nightfall") << "by its artist";
    EXPECT_TRUE(screen->session().isPicked(a.id));
}

// The song list follows random single changes (retitles in and out of the filter, deletes,
// additions, writers, registrations, ticks) row by row, never with a reset, and ends as a
// list made afresh; the count of picked songs and the plan equal ones made afresh; a tick
// repaints the one row it changes.
TEST_F(RegistrationScreenTest, TheSongListFollowsSingleChangesLikeAFreshList) {
    std::vector<QString> ids;
    for (int i = 0; i < 30; ++i)
        ids.push_back(
            (i % 2 ? addSingle(QStringLiteral("Song %1").arg(i)) : addSong(QStringLiteral("Song %1").arg(i))).id);
    auto screen = showScreen();
    PrepSession& session = screen->session();
    PickListModel* model = screen->pickStep()->model();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QTest::keyClicks(screen->pickStep()->filterField(), "1");
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy repainted(model, &QAbstractItemModel::dataChanged);

    std::mt19937 random(46);
    for (int step = 0; step < 80; ++step) {
        const QString id = ids[random() % ids.size()];
        Song song = *store().song(id);
        switch (random() % 6) {
            case 0:  // retitle: in or out of the filter
                song.title = QStringLiteral("Song %1").arg(random() % 100);
                store().save(song);
                break;
            case 1:
                store().deleteSongs({id});
                std::erase(ids, id);
                ids.push_back(addSong(QStringLiteral("New %1").arg(step)).id);
                break;
            case 2:
                ids.push_back(addSingle(QStringLiteral("Added %1").arg(step)).id);
                break;
            case 3:
                addWriter(id, QStringLiteral("Writer %1").arg(step));
                break;
            case 4:  // registered, or no longer
                song.srNumber = song.srNumber.isEmpty() ? QStringLiteral("SR %1").arg(step) : QString();
                store().save(song);
                break;
            default:
                session.toggle(id);
                break;
        }
    }
    EXPECT_EQ(resets.count(), 0);
    PickListModel fresh(session);
    fresh.setFilter("1");
    ASSERT_EQ(model->rowCount(), fresh.rowCount());
    for (int row = 0; row < fresh.rowCount(); ++row) {
        for (const int role : {int(Qt::DisplayRole), int(PickListModel::songIdRole), int(PickListModel::pickedRole),
                               int(PickListModel::markRole), int(PickListModel::writersRole)})
            EXPECT_EQ(model->index(row, 0).data(role), fresh.index(row, 0).data(role)) << row << " role " << role;
    }
    // The ids of deleted songs stay picked (an undo brings them back picked); the plan
    // ignores them and the count leaves them out.
    qsizetype pickedIds = 0;
    for (const QString& id : ids) pickedIds += session.isPicked(id) ? 1 : 0;
    EXPECT_LT(pickedIds, session.picked().size()) << "some picked songs were deleted";
    EXPECT_EQ(session.pickedInCatalogue(), pickedIds);
    EXPECT_EQ(screen->step(2)->subtitle(), QStringLiteral("%1 of %2 songs picked.").arg(pickedIds).arg(ids.size()));
    waitForPlan(*screen);
    EXPECT_EQ(session.plan(), RegistrationPlanner::plan(session.picked(), session.mode(), store(), session.settings()));

    ASSERT_GT(model->rowCount(), 1);
    repainted.clear();
    session.toggle(model->songId(1));
    ASSERT_EQ(repainted.count(), 1);
    EXPECT_EQ(repainted.front()[0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(repainted.front()[1].value<QModelIndex>().row(), 1);
}

TEST_F(RegistrationScreenTest, LibrarySelectionButtonFollowsTheSelection) {
    const Song a = addSingle("Afterglow");
    const Song registered = addSong("Chrome", [](Song& s) { s.paNumber = "PA 1"; });
    auto screen = showScreen();
    NeonButton* fromLibrary = screen->pickStep()->quickPicks()[3];
    EXPECT_FALSE(fromLibrary->isEnabled());
    state().setSelectedSongIDs({registered.id, a.id});
    EXPECT_TRUE(fromLibrary->isEnabled());
    click(*screen, fromLibrary);
    waitForPlan(*screen);
    EXPECT_EQ(screen->session().picked(), QSet<QString>({registered.id, a.id})) << "registered songs too";
}

TEST_F(RegistrationScreenTest, OwnerDetailsAreStoredAndChangeThePlan) {
    addSingle("Afterglow");
    auto screen = showScreen();
    ASSERT_EQ(screen->session().plan().batches.size(), 1u);
    EXPECT_EQ(screen->session().plan().batches[0].kind, RegKind::singleApp);

    CadenzoTextField* claimant = screen->pickStep()->claimantField();
    claimant->selectAll();
    QTest::keyClicks(claimant, "Tamsel Records");
    EXPECT_EQ(Prefs::regClaimant(), "Tamsel Records");
    waitForPlan(*screen);
    EXPECT_EQ(screen->session().plan().batches[0].kind, RegKind::standardApp)
        << "the only writer is no longer the claimant";

    // A change made elsewhere (the settings window) shows in the field.
    Prefs::setRegNation("Canada");
    EXPECT_EQ(screen->pickStep()->nationField()->text(), "Canada");
}

TEST_F(RegistrationScreenTest, FeesFollowTheClockAcrossTheNewFeeInstant) {
    addSingle("Afterglow");
    auto screen = showScreen();
    const std::vector<StatTile*>& tiles = screen->fees()->tiles();
    EXPECT_EQ(tiles[0]->value(), "$45");
    EXPECT_EQ(tiles[0]->detail(), "2026-10-23");
    EXPECT_EQ(tiles[1]->value(), "$55");
    EXPECT_EQ(tiles[1]->detail(), "expected new fees");
    EXPECT_EQ(tiles[2]->detail(), "1 work");
    EXPECT_FALSE(screen->fees()->savingNote()->isHidden());
    ASSERT_EQ(screen->fees()->rows().size(), 1u);
    EXPECT_EQ(screen->fees()->rows()[0]->fees(), "$45 → $55");
    EXPECT_EQ(screen->step(4)->subtitle(), "Fees change on November 11, 2026 (expected, after the 120-day review).");
    EXPECT_EQ(screen->typeChooser()->cards()[1]->fees(), "$45 now · $55 from Nov 11, 2026");

    services().setNow(newFeesStart().addingSeconds(-1));
    screen->session().checkDay();
    EXPECT_EQ(tiles[0]->value(), "$45") << "the same day, just before the new fees";
    services().setNow(newFeesStart());
    screen->session().checkDay();
    waitForPlan(*screen);
    EXPECT_EQ(tiles[0]->value(), "$55");
    EXPECT_EQ(tiles[1]->detail(), "now in effect");
    EXPECT_TRUE(screen->fees()->savingNote()->isHidden());
    EXPECT_TRUE(screen->validation()->cards()[0]->summary().endsWith("· $55"));
    // No text calls the old fee the one of today, nor names the day once it is past.
    EXPECT_EQ(screen->fees()->rows()[0]->fees(), "$55");
    EXPECT_EQ(screen->step(4)->subtitle(), "New fees in effect since November 11, 2026.");
    for (const ModeCard* card : screen->typeChooser()->cards()) {
        EXPECT_FALSE(card->fees().contains("now")) << card->fees().toStdString();
        EXPECT_FALSE(card->fees().contains("from")) << card->fees().toStdString();
    }
    EXPECT_EQ(screen->typeChooser()->cards()[1]->fees(), "$55");
}

TEST_F(RegistrationScreenTest, LinksOpenOnlyTheAgencysPagesThroughTheServices) {
    auto screen = showScreen();
    click(*screen, screen->filing()->ecoButton());
    for (prep::LinkButton* link : screen->sources()->links()) click(*screen, link);
    QStringList opened;
    for (const QUrl& url : services().urls) opened.append(url.toString());
    EXPECT_EQ(opened,
              QStringList({"https://eco.copyright.gov", "https://www.copyright.gov/about/fees.html",
                           "https://www.copyright.gov/rulemaking/feestudy2026/proposed-fee-schedule.pdf",
                           "https://www.copyright.gov/gram/", "https://www.copyright.gov/eco/gram-pa/help-gram-pa.html",
                           "https://www.copyright.gov/help/faq/faq-gruw.html",
                           "https://www.copyright.gov/eco/help-file-types.html"}));
    // The help buttons open the help window, never the browser.
    click(*screen, screen->helpButton());
    EXPECT_NE(app().helpWindow(), nullptr);
    EXPECT_EQ(services().urls.size(), 7);
}

TEST_F(RegistrationScreenTest, OpenShowsTheSongOnThePublishingTab) {
    const Song left = addSong("No Writers", [](Song& s) { s.status = "Released"; });
    auto screen = showScreen();
    ASSERT_EQ(screen->validation()->skippedRows().size(), 1u);
    state().setSection(AppSection::registration);
    click(*screen, screen->validation()->skippedRows()[0]->openButton());
    EXPECT_EQ(state().section(), AppSection::library);
    EXPECT_EQ(state().selectedSongIDs(), QSet<QString>({left.id}));
    EXPECT_EQ(state().detailTab(), DetailTab::publishing);
}

// Every application is listed, however many there are; only the cards in view are built,
// and the list scrolls to the last one.
TEST_F(RegistrationScreenTest, LongPlansListEveryApplication) {
    constexpr int kSongs = 120;
    store().edit([&](StoreEdit& edit) {
        for (int i = 0; i < kSongs; ++i) {
            Song song;
            song.title = QStringLiteral("Song %1").arg(i, 3, 10, QLatin1Char('0'));
            song.status = "Released";
            song = edit.save(song);
            Credit writer;
            writer.songId = song.id;
            writer.name = "Ardenholt";
            edit.save(writer);
        }
    });
    auto screen = showScreen();
    ValidationStep* step = screen->validation();
    FeeStep* fees = screen->fees();
    EXPECT_EQ(fees->tiles()[2]->value(), QString::number(kSongs)) << "the figures count every application";
    for (RowList* list : {step->cardList(), fees->rowList()}) {
        EXPECT_EQ(list->count(), kSongs);
        EXPECT_TRUE(list->scrolls());
        EXPECT_LT(list->shownWidgets().size(), size_t(kSongs) / 2) << "only the rows in view are built";
        EXPECT_LE(list->height(), screen->viewport()->height());
    }
    ASSERT_FALSE(step->cards().empty());
    EXPECT_EQ(step->cards().front()->number(), "01");

    for (RowList* list : {step->cardList(), fees->rowList()}) {
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QWidget* last = list->shownWidgets().back();
        EXPECT_EQ(list->rowOf(last), kSongs - 1);
        // The last row shows whole at the end of the list.
        EXPECT_LE(last->geometry().bottom(), list->viewport()->height());
    }
    EXPECT_EQ(step->cards().back()->number(), QString::number(kSongs));
    EXPECT_EQ(fees->rows().back()->number(), QString::number(kSongs));

    // A wheel turn scrolls the list; at its end the list lets the turn go on to the page.
    const auto turn = [&](RowList* list, int delta) {
        QWheelEvent wheel(QPointF(10, 10), list->viewport()->mapToGlobal(QPointF(10, 10)), {}, {0, delta}, Qt::NoButton,
                          {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(list->viewport(), &wheel);
        return wheel.isAccepted();
    };
    RowList* cards = step->cardList();
    EXPECT_FALSE(turn(cards, -120)) << "at the end";
    EXPECT_TRUE(turn(cards, 120));
    EXPECT_LT(cards->firstRow(), cards->verticalScrollBar()->maximum());
    cards->scrollToRow(0);
    EXPECT_FALSE(turn(cards, 120)) << "at the top";
}

// A tick that adds or takes out one application leaves the cards of the others as they
// were: each keeps its widget (its texts are not laid out anew) wherever it moves, and
// shows its new number. The song list's rows keep their places.
TEST_F(RegistrationScreenTest, ATickKeepsTheCardsOfTheOtherApplications) {
    for (int i = 0; i < 6; ++i) addSingle(QStringLiteral("Single %1").arg(i));
    auto screen = showScreen();
    ValidationStep* step = screen->validation();
    PickList* list = screen->pickStep()->list();
    const auto cardsById = [&] {
        std::map<QString, ApplicationCard*> cards;
        for (ApplicationCard* card : step->cards()) cards[card->batchId()] = card;
        return cards;
    };
    const auto expectNumbersInPlanOrder = [&] {
        for (ApplicationCard* card : step->cards())
            EXPECT_EQ(card->number(), PrepTexts::twoDigits(step->cardList()->rowOf(card)));
    };
    const std::vector<RegBatch> first = screen->session().plan().batches;
    ASSERT_GE(first.size(), 3u);
    const QString songId = first.front().works.front().song.id;
    const int row = screen->pickStep()->model()->rowOf(songId);
    const QRect rowRect = list->visualRect(list->model()->index(row, 0));

    for (const bool picked : {false, true}) {
        const std::map<QString, ApplicationCard*> before = cardsById();
        clickRow(*screen, row);
        ASSERT_EQ(screen->session().isPicked(songId), picked);
        waitForPlan(*screen);
        EXPECT_EQ(screen->session().plan().batches.size(), first.size() - (picked ? 0 : 1));
        const std::map<QString, ApplicationCard*> after = cardsById();
        int kept = 0;
        for (const auto& [id, card] : after) {
            const auto was = before.find(id);
            if (was == before.end()) continue;
            EXPECT_EQ(card, was->second) << qPrintable(id);
            ++kept;
        }
        EXPECT_GE(kept, 2);
        expectNumbersInPlanOrder();
        EXPECT_EQ(list->visualRect(list->model()->index(row, 0)), rowRect);
    }
}

// Holds every plan back on the pool until let go, as a plan of a large catalogue takes
// seconds there: the screen is looked at while one is on its way, with no timing involved.
class PlanLatch {
public:
    ~PlanLatch() { open(); }
    std::function<void()> hook() const {
        return [state = state_] {
            std::unique_lock lock(state->mutex);
            ++state->held;
            state->turned.wait(lock, [&] { return state->open; });
            --state->held;
        };
    }
    bool holding() const {
        std::lock_guard lock(state_->mutex);
        return state_->held > 0;
    }
    void close() {
        std::lock_guard lock(state_->mutex);
        state_->open = false;
    }
    void open() {
        {
            std::lock_guard lock(state_->mutex);
            state_->open = true;
        }
        state_->turned.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable turned;
        int held = 0;
        bool open = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// While a plan is being made the check step and the fee estimate say so, with the songs
// being planned, in place of a verdict or figures of no plan (the first one, or after a
// change that left none); over the cards of the last plan the step's subtitle says it.
TEST_F(RegistrationScreenTest, SaysThePlanIsBeingMadeUntilItArrives) {
    for (const char* title : {"Afterglow", "Blue Hour", "Chrome"}) addSingle(title);
    PlanLatch latch;
    auto screen = std::make_unique<RegistrationScreen>(app());
    screen->session().setBeforePlanning(latch.hook());
    screen->resize(1100, 900);
    screen->show();
    ValidationStep* check = screen->validation();
    const std::vector<StatTile*>& tiles = screen->fees()->tiles();
    const auto modeCard = [&](RegMode mode) {
        for (ModeCard* card : screen->typeChooser()->cards())
            if (card->mode() == mode) return card;
        return static_cast<ModeCard*>(nullptr);
    };
    const auto expectPlanning = [&](bool lastPlanHasCards, const std::string& when) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return latch.holding(); }, 20000)) << when;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        EXPECT_EQ(screen->step(3)->subtitle(), "Planning 3 songs…") << when;
        if (lastPlanHasCards) {
            EXPECT_TRUE(check->message()->isHidden()) << when;
            EXPECT_EQ(tiles[2]->value(), "3") << when << ": the last plan's figures stay";
            return;
        }
        EXPECT_FALSE(check->message()->isHidden()) << when;
        EXPECT_EQ(check->message()->text(), "Planning 3 songs…") << when;
        EXPECT_TRUE(check->cards().empty()) << when;
        for (StatTile* tile : tiles) EXPECT_EQ(tile->value(), "…") << when;
        EXPECT_EQ(tiles[2]->detail(), "Planning 3 songs…") << when;
        EXPECT_TRUE(screen->fees()->rows().empty()) << when;
        EXPECT_TRUE(screen->fees()->savingNote()->isHidden()) << when;
    };
    const auto letThePlanGo = [&] {
        latch.open();
        waitForPlan(*screen);
        latch.close();
    };

    expectPlanning(false, "the first plan");
    letThePlanGo();
    EXPECT_EQ(screen->step(3)->subtitle(), "3 of 3 applications need fixes before filing.");
    EXPECT_TRUE(check->message()->isHidden());
    EXPECT_EQ(check->cards().size(), 3u);
    EXPECT_EQ(tiles[0]->value(), "$135");
    EXPECT_EQ(tiles[2]->value(), "3");

    click(*screen, modeCard(RegMode::gruw));
    expectPlanning(true, "GRUW after the Recommended mix");
    EXPECT_EQ(check->cards().size(), 3u) << "the last plan's cards stay";
    letThePlanGo();
    EXPECT_EQ(check->message()->text(),
              PrepTexts::checkMessage(false, true, RegMode::gruw).value_or(QString()));
    EXPECT_EQ(tiles[2]->value(), "0");

    click(*screen, modeCard(RegMode::automatic));
    expectPlanning(false, "the Recommended mix after GRUW");
    letThePlanGo();
    EXPECT_TRUE(check->message()->isHidden());
    EXPECT_EQ(check->cards().size(), 3u);
    EXPECT_EQ(tiles[2]->value(), "3");
}

}  // namespace

// An opened application with many works is taller than the list's usual height: the list
// grows to show it whole, as the first row in view and wherever it lies.
TEST_F(RegistrationScreenTest, AnOpenCardTallerThanTheListShowsWhole) {
    store().edit([&](StoreEdit& edit) {
        for (int i = 0; i < 30; ++i) {
            Song song;
            song.title = QStringLiteral("Song %1").arg(i, 2, 10, QLatin1Char('0'));
            song.status = i < 10 ? "Unreleased" : "Released";
            song = edit.save(song);
            Credit writer;
            writer.songId = song.id;
            writer.name = "Ardenholt";
            edit.save(writer);
        }
    });
    app().ui().setZoom(2.0);
    auto screen = showScreen();
    RowList* list = screen->validation()->cardList();
    ASSERT_TRUE(list->scrolls());
    const std::vector<RegBatch>& batches = screen->session().plan().batches;
    const auto group =
        std::find_if(batches.begin(), batches.end(), [](const RegBatch& b) { return b.works.size() > 5; });
    ASSERT_NE(group, batches.end());
    const qsizetype row = group - batches.begin();
    screen->session().toggleExpanded(group->id());
    for (const qsizetype first : {row, std::max<qsizetype>(row - 1, 0)}) {
        list->scrollToRow(first);
        ASSERT_EQ(list->rowOf(list->shownWidgets().front()), first);
        auto* card = static_cast<ApplicationCard*>(list->shownWidgets()[size_t(row - first)]);
        ASSERT_TRUE(card->isOpen());
        EXPECT_GT(card->height(), screen->viewport()->height()) << "taller than the page's view";
        // The list grows as the page lays it out again.
        EXPECT_TRUE(QTest::qWaitFor([&] { return card->height() <= list->viewport()->height(); }, 5000))
            << card->height() << " px in " << list->viewport()->height() << " px";
        EXPECT_EQ(list->rowOf(card), row);
    }

    // Taller than the page's view, the list lets a wheel turn go on to the page while its
    // end is out of view, and steps to the next row once it is in view.
    QScrollBar* page = screen->verticalScrollBar();
    const int listTop = list->mapTo(screen->widget(), QPoint(0, 0)).y();
    const auto turnDown = [&] {
        QWheelEvent wheel(QPointF(10, 10), list->viewport()->mapToGlobal(QPointF(10, 10)), {}, {0, -120}, Qt::NoButton,
                          {}, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(list->viewport(), &wheel);
        return wheel.isAccepted();
    };
    const qsizetype first = list->firstRow();
    page->setValue(listTop);
    EXPECT_FALSE(turnDown()) << "the page scrolls";
    EXPECT_EQ(list->firstRow(), first);
    page->setValue(listTop + list->height() - screen->viewport()->height());
    EXPECT_TRUE(turnDown());
    EXPECT_EQ(list->firstRow(), first + 1);
}
