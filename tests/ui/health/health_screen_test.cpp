// The Catalog Health screen on real widgets: the empty catalogue, the focus tiles, the two
// views, the problem cards with their 200-line cap and buttons, the song cards, songs that
// no longer exist, and the keyboard on both lists.
#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <random>

#include "checks/guide/health_guide.h"
#include "checks/health/health_check.h"
#include "health_fixture.h"
#include "ui/health/card_list.h"
#include "ui/health/health_figures.h"
#include "ui/health/health_widgets.h"
#include "ui/health/problem_card_delegate.h"
#include "ui/health/problem_card_model.h"
#include "ui/health/song_health_list.h"
#include "ui/kit/badges.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/kit/segmented_picker.h"
#include "ui/kit/switch_toggle.h"

using Severity = HealthIssue::Severity;
using GroupKey = HealthTally::GroupKey;

namespace {

void clickCentre(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

// Card parts are painted rather than widgets, so the click goes to the viewport at the centre of a
// rectangle from the delegate's geometry.
void clickAt(CardList* list, const QRectF& rect) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center().toPoint());
}

// Issues of a severity over the whole catalogue, from the store.
qsizetype issuesOf(const CatalogStore& store, Severity severity) {
    // Sums the per-song summaries from the store, giving counts that do not depend on what the
    // screen shows.
    qsizetype n = 0;
    for (const HealthSummary& summary : store.health().summaries()) n += summary.count(severity);
    return n;
}

}  // namespace

class HealthScreenTest : public HealthTest {
protected:
    // The card geometry of a row as the list lays it out.
    ProblemCardDelegate::Geometry cardAt(HealthScreen& screen, int row) {
        // Pending layout requests are delivered first so visualRect reflects the current heights,
        // for example after a card opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        CardList* list = screen.problemList();
        return screen.problemDelegate()->geometry(row, list->visualRect(screen.problemModel()->index(row, 0)));
    }
    // Returns −1 for a key that has no row, as the check on the hidden unreleased card relies on.
    int rowOf(HealthScreen& screen, GroupKey key) { return screen.problemModel()->rowOf(key); }
};

TEST_F(HealthScreenTest, EmptyCatalogOffersAFirstSong) {
    auto screen = showHealth();
    EXPECT_EQ(screen->page(), HealthScreen::Page::emptyCatalog);
    // With no songs the score is 100, so the verdict is the top one.
    EXPECT_EQ(screen->ring()->score(), 100);
    EXPECT_EQ(screen->verdictLabel()->text(), "Release-ready catalog");
    EXPECT_EQ(screen->averageLabel()->text(), "Average across 0 songs · click to show everything");
    for (Severity severity : {Severity::critical, Severity::warning, Severity::info})
        EXPECT_EQ(screen->tile(severity)->value(), "0");
    const auto actions = screen->emptyCatalog()->actionButtons();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), "New Song");
    EXPECT_EQ(actions[1]->text(), "Load Sample Data");
    const auto reports = screen->reportsMenu()->actions();
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[0]->text(), "Catalog Report PDF…");
    EXPECT_EQ(reports[1]->text(), "Missing-Metadata Report CSV…");

    // Clicking "New Song" adds one song, and refreshNow updates the average line to match.
    clickCentre(actions[0]);
    EXPECT_EQ(store().songs().size(), 1u);
    screen->refreshNow();
    EXPECT_EQ(screen->averageLabel()->text(), "Average across 1 song · click to show everything");
}

TEST_F(HealthScreenTest, TilesNarrowToOneLevelAndTheScoreCardClearsIt) {
    addSong("Night Drive");
    auto screen = showHealth();
    // Counted from the store before any focus, so the tile check after narrowing proves the count
    // stays whole.
    const qsizetype warnings = issuesOf(store(), Severity::warning);
    ASSERT_GT(warnings, 0);
    EXPECT_EQ(screen->page(), HealthScreen::Page::problems);
    EXPECT_TRUE(screen->scoreCard()->glow());
    EXPECT_TRUE(screen->focusPill()->isHidden());

    // A click on a tile sets the focus in AppState. settle() lets the screen apply it.
    clickCentre(screen->tile(Severity::warning));
    settle(*screen);
    EXPECT_EQ(state().healthFocus(), Severity::warning);
    EXPECT_TRUE(screen->focusPill()->isVisible());
    EXPECT_EQ(screen->focusPill()->text(), "Showing warnings only");
    EXPECT_TRUE(screen->showAllButton()->isVisible());
    EXPECT_EQ(screen->tile(Severity::warning)->detail(), "Showing these · click to clear");
    EXPECT_TRUE(screen->tile(Severity::warning)->mark().has_value());
    EXPECT_FALSE(screen->tile(Severity::info)->mark().has_value());
    EXPECT_FALSE(screen->scoreCard()->glow());
    ASSERT_GT(screen->problemModel()->rowCount(), 0);
    for (const GroupKey key : screen->problemModel()->rows()) EXPECT_EQ(key.severity, Severity::warning);
    // The counts stay whole while the list narrows.
    EXPECT_EQ(screen->tile(Severity::warning)->value(), QString::number(warnings));

    // Clicking the focused tile again clears the focus.
    clickCentre(screen->tile(Severity::warning));
    settle(*screen);
    EXPECT_FALSE(state().healthFocus().has_value());

    // Clicking another tile and then the score card also leaves no focus.
    clickCentre(screen->tile(Severity::info));
    clickCentre(screen->scoreCard());
    settle(*screen);
    EXPECT_FALSE(state().healthFocus().has_value());
}

TEST_F(HealthScreenTest, TheTilesGoUnderTheScoreCardWhenOneRowWouldCutTheirWords) {
    auto screen = showHealth();
    // This lambda shadows the fixture's rowOf and returns a tile's geometry.
    const auto rowOf = [&](Severity severity) { return screen->tile(severity)->geometry(); };
    // At 1300 wide the tiles share the score card's row, so their tops match.
    ASSERT_FALSE(screen->scoresStacked());
    EXPECT_EQ(rowOf(Severity::critical).top(), screen->scoreCard()->geometry().top());
    EXPECT_LT(rowOf(Severity::critical).left(), rowOf(Severity::info).left());  // critical first

    // At 800 wide the tiles move below the score card, keep their left-to-right order, and each
    // stays at least 180 wide.
    screen->resize(800, 900);
    settle(*screen);
    ASSERT_TRUE(screen->scoresStacked());
    EXPECT_GE(rowOf(Severity::critical).top(), screen->scoreCard()->geometry().bottom());
    EXPECT_LT(rowOf(Severity::critical).left(), rowOf(Severity::warning).left());
    EXPECT_LT(rowOf(Severity::warning).left(), rowOf(Severity::info).left());
    for (Severity severity : {Severity::critical, Severity::warning, Severity::info})
        EXPECT_GE(screen->tile(severity)->width(), 180) << int(severity);
}

TEST_F(HealthScreenTest, AFocusWithNothingInItIsAllClearInBothViews) {
    // One writer with the whole share: no critical issue (an unreleased song's missing ISRC
    // is a warning).
    const Song song = addSong("Night Drive");
    // One writer holding the full 100 split, which leaves the song without critical issues.
    Credit writer;
    writer.songId = song.id;
    writer.name = QStringLiteral("Ardenholt");
    writer.split = 100;
    store().save(writer);
    auto screen = showHealth();
    ASSERT_EQ(issuesOf(store(), Severity::critical), 0);
    ASSERT_GT(issuesOf(store(), Severity::warning), 0);

    // A focus on a level with no issues shows the all-clear page, while the warning tile still
    // shows its full count.
    state().setHealthFocus(Severity::critical);
    settle(*screen);
    EXPECT_EQ(screen->page(), HealthScreen::Page::allClear);
    QStringList texts;
    for (QLabel* label : screen->allClear()->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains("No critical issues right now.")) << texts.join(" | ").toStdString();
    EXPECT_EQ(screen->tile(Severity::warning)->value(), QString::number(issuesOf(store(), Severity::warning)));
    screen->setByProblem(false);
    settle(*screen);
    EXPECT_EQ(screen->page(), HealthScreen::Page::allClear);
}

TEST_F(HealthScreenTest, TheMissingIsrcCardsOfReleasedAndUnreleasedSongsCountTheirOwnSongs) {
    // Two songs with status Released and three without. Missing ISRCs then split into a critical
    // card and a warning card, one per group.
    for (int i = 0; i < 2; ++i) addSong(QStringLiteral("Released %1").arg(i), [](Song& s) { s.status = "Released"; });
    for (int i = 0; i < 3; ++i) addSong(QStringLiteral("Demo %1").arg(i));
    auto screen = showHealth();
    const GroupKey released{HealthKind::missingISRC, Severity::critical};
    const GroupKey unreleased{HealthKind::missingISRC, Severity::warning};
    ProblemCardModel& model = *screen->problemModel();
    ASSERT_GE(rowOf(*screen, released), 0);
    ASSERT_GE(rowOf(*screen, unreleased), 0);
    EXPECT_EQ(model.songCount(rowOf(*screen, released)), 2);
    EXPECT_EQ(model.songCount(rowOf(*screen, unreleased)), 3);
    // Its lines name released songs only, with the words for them.
    screen->toggleCard(released);
    for (const ProblemCardModel::Line& line : model.lines(rowOf(*screen, released))) {
        EXPECT_TRUE(line.name.startsWith("Released")) << line.name.toStdString();
        EXPECT_EQ(line.detail, "Every released recording needs its own ISRC.");
    }
    // The critical card says the same number with only critical issues shown.
    state().setHealthFocus(Severity::critical);
    settle(*screen);
    EXPECT_EQ(model.songCount(rowOf(*screen, released)), 2);
    EXPECT_EQ(rowOf(*screen, unreleased), -1);
}

TEST_F(HealthScreenTest, AProblemCardListsTwoHundredSongsAndSaysHowManyMore) {
    // 201 songs without ISRCs, added in one insert.
    addSongs(201);
    auto screen = showHealth();
    const GroupKey missing{HealthKind::missingISRC, Severity::warning};
    ASSERT_GE(rowOf(*screen, missing), 0);
    EXPECT_EQ(screen->problemModel()->songCount(rowOf(*screen, missing)), 201);
    EXPECT_TRUE(cardAt(*screen, rowOf(*screen, missing)).lines.empty());  // closed: no lines

    // A click on the header opens the card.
    clickAt(screen->problemList(), cardAt(*screen, rowOf(*screen, missing)).header);
    ASSERT_TRUE(screen->isOpen(missing));
    const ProblemCardDelegate::Geometry open = cardAt(*screen, rowOf(*screen, missing));
    EXPECT_EQ(open.lines.size(), 200u);
    EXPECT_FALSE(open.more.isNull());
    EXPECT_EQ(HealthFigures::moreLine(201), "… and 1 more");
    const std::vector<ProblemCardDelegate::Button> buttons = ProblemCardDelegate::buttons(HealthKind::missingISRC);
    ASSERT_FALSE(buttons.empty());
    EXPECT_EQ(buttons.front().label, "Assign Next ISRCs…");
    EXPECT_TRUE(buttons.front().prominent);
    EXPECT_EQ(open.buttons.front().first, ProblemCardDelegate::fixButton);
    // An open card's row is taller than 10 pixels per listed line.
    EXPECT_GT(screen->problemList()->visualRect(screen->problemModel()->index(rowOf(*screen, missing), 0)).height(),
              open.lines.size() * 10);

    // A search that hides the kind keeps the card open for when it comes back.
    state().setSearch(QStringLiteral("no such text anywhere"));
    settle(*screen);
    EXPECT_EQ(screen->page(), HealthScreen::Page::allClear);
    state().setSearch({});
    settle(*screen);
    EXPECT_TRUE(screen->isOpen(missing));
    EXPECT_EQ(cardAt(*screen, rowOf(*screen, missing)).lines.size(), 200u);
}

TEST_F(HealthScreenTest, BatchEditIsOfferedOnExactlyFourKinds) {
    // For every kind, a batch button appears exactly when offersBatchEdit says so. A jump button
    // is prominent only when the guide entry has no automatic fix.
    for (const HealthKind kind : allHealthKinds()) {
        const std::vector<ProblemCardDelegate::Button> buttons = ProblemCardDelegate::buttons(kind);
        const bool batch = std::any_of(buttons.begin(), buttons.end(),
                                       [](const auto& b) { return b.part == ProblemCardDelegate::batchButton; });
        EXPECT_EQ(batch, HealthFigures::offersBatchEdit(kind)) << healthKindName(kind).toStdString();
        const HealthGuideEntry guide = HealthGuide::entry(kind);
        for (const auto& button : buttons) {
            if (button.part != ProblemCardDelegate::jumpButton) continue;
            EXPECT_EQ(button.prominent, !guide.autoFix);
        }
    }
    addSong("Night Drive");
    auto screen = showHealth();
    const GroupKey genre{HealthKind::missingGenre, Severity::warning};
    ASSERT_GE(rowOf(*screen, genre), 0);
    screen->toggleCard(genre);
    const ProblemCardDelegate::Geometry card = cardAt(*screen, rowOf(*screen, genre));
    const auto batch = std::find_if(card.buttons.begin(), card.buttons.end(),
                                    [](const auto& b) { return b.first == ProblemCardDelegate::batchButton; });
    ASSERT_NE(batch, card.buttons.end());
    // Clicking the batch button opens the batch edit for the one song on the card.
    clickAt(screen->problemList(), batch->second);
    EXPECT_TRUE(state().showBatchEdit());
    EXPECT_EQ(state().batchSongIDs(), QSet<QString>{store().songs()[0].id});
}

TEST_F(HealthScreenTest, ASongDeletedSinceItWasListedIsNotOpened) {
    const Song song = addSong("Night Drive");
    auto screen = showHealth();
    ASSERT_GT(screen->problemModel()->rowCount(), 0);
    screen->toggleCard(screen->problemModel()->key(0));
    const ProblemCardDelegate::Geometry card = cardAt(*screen, 0);
    ASSERT_FALSE(card.links.empty());
    // The last focusable part of the open card is a song link, and its tooltip is checked.
    const std::vector<CardPart> parts = screen->problemDelegate()->parts(
        screen->problemModel()->index(0, 0), screen->problemList()->visualRect(screen->problemModel()->index(0, 0)));
    EXPECT_TRUE(parts.back().tip.startsWith("Opens the song on the "));
    store().deleteSongs({song.id});  // the card is not drawn again before the click
    // The section is set explicitly, so any switch caused by the click would show.
    state().setSection(AppSection::health);
    clickAt(screen->problemList(), card.links[0]);
    EXPECT_EQ(toast(), "That song no longer exists.");
    EXPECT_EQ(state().section(), AppSection::health);
}

TEST_F(HealthScreenTest, SongCardsOpenFromFourIssuesOnAndHandOver) {
    const Song song = addSong("Night Drive");
    auto screen = showHealth();
    screen->setByProblem(false);
    settle(*screen);
    EXPECT_EQ(screen->page(), HealthScreen::Page::songs);
    EXPECT_TRUE(screen->hidePerfectToggle()->isVisible());
    SongHealthList* list = screen->songList();
    SongHealthModel* model = list->songModel();
    ASSERT_EQ(model->rowCount(), 1);
    // A plain song has at least four issues shown, and the card's score matches HealthCheck::score
    // over the store's issues.
    const SongHealthModel::Card card = model->card(0);
    ASSERT_GE(card.shown.size(), 4u) << "a plain song has many issues";
    EXPECT_FALSE(model->isOpen(card));
    EXPECT_EQ(card.score, HealthCheck::score(store().health().issues(song.id)));

    const QRect rect = list->visualRect(model->index(0, 0));
    const SongCardGeometry closed = list->delegate()->geometry(rect, card.counts, false);
    ASSERT_FALSE(closed.chevron.isNull());
    // A click on the closed card's chevron opens it, and the row grows once layout runs.
    clickAt(list, closed.chevron);
    EXPECT_TRUE(model->isOpen(card));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_GT(list->visualRect(model->index(0, 0)).height(), rect.height());

    const QRect openRect = list->visualRect(model->index(0, 0));
    // The open geometry has one fix rectangle per shown issue.
    const SongCardGeometry open = list->delegate()->geometry(openRect, card.counts, true);
    ASSERT_EQ(open.fixes.size(), card.shown.size());
    // The first fix goes to the library with the song selected, on the detail tab given by that
    // issue's shape.
    clickAt(list, open.fixes[0]);
    EXPECT_EQ(state().section(), AppSection::library);
    EXPECT_EQ(state().selectedSongIDs(), QSet<QString>{song.id});
    EXPECT_EQ(state().detailTab(), store().health().shape(card.shown[0]).tab);

    state().setSection(AppSection::health);
    // Opening the song itself lands on the overview tab.
    clickAt(list, open.openSong);
    EXPECT_EQ(state().detailTab(), DetailTab::overview);

    screen->setByProblem(true);
    settle(*screen);
    // The hide-perfect toggle shows only in the by-song view.
    EXPECT_FALSE(screen->hidePerfectToggle()->isVisible());
}

TEST_F(HealthScreenTest, TheControlsPickTheViewSwitchPerfectSongsAndEndWithTheDriveCheck) {
    addSong("Night Drive");
    // The same checks run at full width and at 700, where the controls row may wrap.
    for (const int width : {1300, 700}) {
        SCOPED_TRACE(width);
        auto screen = showHealth();
        screen->resize(width, 900);
        settle(*screen);
        SegmentedPicker* picker = screen->viewPicker();
        EXPECT_EQ(picker->segments(), QStringList({"By problem", "By song"}));
        EXPECT_EQ(picker->current(), 0);
        // The picker's width is 240 passed through the UI zoom helper.
        EXPECT_EQ(picker->width(), app().ui().zi(240));
        EXPECT_FALSE(screen->hidePerfectToggle()->isVisible());

        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(1).center());
        settle(*screen);
        EXPECT_FALSE(screen->byProblem());
        EXPECT_EQ(screen->page(), HealthScreen::Page::songs);
        EXPECT_EQ(picker->current(), 1);
        SwitchToggle* hide = screen->hidePerfectToggle();
        ASSERT_TRUE(hide->isVisible());
        // Hiding perfect songs starts switched on, and a click turns it off.
        EXPECT_TRUE(hide->isChecked());
        clickCentre(hide);
        EXPECT_FALSE(screen->hidePerfect());
        EXPECT_FALSE(hide->isChecked());

        // "Check Drives Again" stands at the end of the row, after a flexible space.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QRect drives = screen->drivesButton()->geometry();
        // The drives button ends at the row's right edge and lies either on a lower line or to the
        // right of the toggle.
        EXPECT_EQ(drives.right(), screen->controlsRow()->contentsRect().right());
        EXPECT_TRUE(drives.top() > hide->geometry().top() || drives.left() > hide->geometry().right());

        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(0).center());
        settle(*screen);
        EXPECT_TRUE(screen->byProblem());
    }
}

TEST_F(HealthScreenTest, TheSongListsButtonsWorkFromTheKeyboard) {
    const Song song = addSong("Night Drive");
    auto screen = showHealth();
    screen->setByProblem(false);
    settle(*screen);
    SongHealthList* list = screen->songList();
    SongHealthModel* model = list->songModel();
    ASSERT_EQ(model->rowCount(), 1);
    ASSERT_GE(model->card(0).shown.size(), 4u);
    screen->window()->activateWindow();
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }));
    const QModelIndex card = model->index(0, 0);
    // Focus starts on the openSong part of the card.
    EXPECT_EQ(list->focusedPart(card), SongHealthDelegate::openSong);

    // Tab reaches the chevron; Space opens the card; Tab then reaches each "Fix".
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(list->focusedPart(card), SongHealthDelegate::chevron);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(model->isOpen(model->card(0)));
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(list->focusedPart(card), SongHealthDelegate::firstFix);
    QTest::keyClick(list, Qt::Key_Backtab);
    QTest::keyClick(list, Qt::Key_Return);  // on the chevron again: closes
    EXPECT_FALSE(model->isOpen(model->card(0)));
    // Space reopens the card. Right then moves like Tab: first to the first fix, then to the next
    // one.
    QTest::keyClick(list, Qt::Key_Space);
    QTest::keyClick(list, Qt::Key_Right);
    QTest::keyClick(list, Qt::Key_Right);
    EXPECT_EQ(list->focusedPart(card), SongHealthDelegate::firstFix + 1);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(state().section(), AppSection::library);
    // Return on the second fix opens the tab of the second shown issue.
    EXPECT_EQ(state().detailTab(), store().health().shape(model->card(0).shown[1]).tab);

    // Back on the first part, Return opens the song on its overview.
    state().setSection(AppSection::health);
    // focusPart moves focus directly. Enter activates the part the way Return does.
    list->focusPart(card, SongHealthDelegate::openSong);
    QTest::keyClick(list, Qt::Key_Enter);
    EXPECT_EQ(state().selectedSongIDs(), QSet<QString>{song.id});
    EXPECT_EQ(state().detailTab(), DetailTab::overview);
}

TEST_F(HealthScreenTest, TheProblemCardsWorkFromTheKeyboard) {
    addSong("Night Drive");
    auto screen = showHealth();
    CardList* list = screen->problemList();
    ProblemCardModel* model = screen->problemModel();
    // At least two rows are needed so Tab has a next card to reach.
    ASSERT_GT(model->rowCount(), 1);
    screen->window()->activateWindow();
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }));
    // Closed cards have their header only: Tab goes from card to card.
    EXPECT_EQ(list->focusedPart(model->index(0, 0)), ProblemCardDelegate::header);
    // The first card is closed, so Tab leaves it straight for the next card's header.
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(list->currentIndex().row(), 1);
    QTest::keyClick(list, Qt::Key_Return);
    const GroupKey second = model->key(1);
    EXPECT_TRUE(screen->isOpen(second));
    // Into the open card: its buttons, then its songs' "Fix in Song".
    const std::vector<CardPart> parts =
        list->cardDelegate()->parts(model->index(1, 0), list->visualRect(model->index(1, 0)));
    // The loop starts at 1 because parts[0], the header, already has focus. Each Tab steps to the
    // next part in order.
    for (size_t i = 1; i < parts.size(); ++i) {
        QTest::keyClick(list, Qt::Key_Tab);
        EXPECT_EQ(list->focusedPart(model->index(1, 0)), parts[i].id);
    }
    // The last part is a song line, whose activation opens the library.
    EXPECT_GE(parts.back().id, int(ProblemCardDelegate::firstLine));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(state().section(), AppSection::library);
}

TEST_F(HealthScreenTest, TheMissingMetadataReportIsSavedThroughThePanel) {
    addSong("Night Drive");
    auto screen = showHealth();
    // The expected file name includes the app's stamp. expectSave makes the save panel return the
    // path, and reveals records what was shown.
    const QString name = QStringLiteral("Cadenzo Missing Metadata ") + app().actions().stamp() + ".csv";
    const QString path = dataFolder() + "/" + name;
    services().expectSave(name, path);
    screen->reportsMenu()->actions()[1]->trigger();
    // The report is written as a job, so the test waits for all jobs before reading the file.
    EXPECT_TRUE(app().jobs().waitForAll());
    EXPECT_EQ(toast(), "Saved " + name);
    EXPECT_EQ(services().reveals, QStringList{path});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("Song,Version,Severity,Issue,Details,How to fix"));
}

TEST_F(HealthScreenTest, RandomStoreChangesLeaveRowsAndFiguresAsAFullRecomputeWithoutAReset) {
    // A fixed seed makes a failing step repeat on every run.
    std::mt19937 random(4646);
    // Returns a value from 0 to n−1 by modulo.
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    // Each call redraws genre, BPM, ISRC and status. One time in four it also changes the title,
    // so the search filter gains and loses matches.
    const auto vary = [&](Song& song) {
        song.genre = pick(2) ? QStringLiteral("House") : QString();
        song.bpm = pick(2) ? 120 : 0;
        song.isrc = pick(3) == 0 ? QStringLiteral("GB-XYZ-26-0000%1").arg(pick(3)) : QString();
        song.status = pick(2) ? QStringLiteral("Released") : QString();
        if (pick(4) == 0) song.title = QStringLiteral("Retitled %1").arg(pick(50));
    };
    for (int i = 0; i < 30; ++i) addSong(QStringLiteral("Song %1").arg(i), vary);
    auto screen = showHealth();
    screen->setByProblem(false);
    settle(*screen);
    ProblemCardModel& cards = *screen->problemModel();
    SongHealthModel& songs = *screen->songList()->songModel();
    QAbstractItemModelTester cardsChecked(&cards, QAbstractItemModelTester::FailureReportingMode::Warning);
    QAbstractItemModelTester songsChecked(&songs, QAbstractItemModelTester::FailureReportingMode::Warning);
    // Three filters, each used for 40 steps: none, a warning focus, then the search "song 1".
    const std::vector<std::pair<HealthTally::Focus, QString>> filters = {
        {std::nullopt, {}}, {Severity::warning, {}}, {std::nullopt, "song 1"}};
    for (int step = 0; step < 120; ++step) {
        if (step % 40 == 0) {
            // step / 40 is 0, 1 or 2, picking the filter for this block.
            const auto& [focus, query] = filters[size_t(step / 40)];
            state().setHealthFocus(focus);
            state().setSearch(query);
            settle(*screen);
        }
        // The spies are made for each step, so their counts cover only this change.
        QSignalSpy cardResets(&cards, &QAbstractItemModel::modelReset);
        QSignalSpy songResets(&songs, &QAbstractItemModel::modelReset);
        // Six in ten steps edit a song, two in ten add one, and two in ten delete one. Deletion
        // happens only when at least five songs remain; below that an add is done instead.
        const int what = pick(10);
        if (what < 6) {
            Song song = store().songs()[size_t(pick(int(store().songs().size())))];
            vary(song);
            store().save(song);
        } else if (what < 8 || store().songs().size() < 5) {
            addSong(QStringLiteral("Song %1").arg(pick(100)), vary);
        } else {
            store().deleteSongs({store().songs()[size_t(pick(int(store().songs().size())))].id});
        }
        settle(*screen);
        // The models must follow each change with row updates, never with a reset.
        ASSERT_EQ(cardResets.count() + songResets.count(), 0) << "step " << step;

        // A tally rebuilt from scratch with the same focus and search is the reference that rows,
        // counts, tiles and ring are compared against.
        HealthTally fresh(store());
        fresh.reload(state().healthFocus(), state().search());
        ASSERT_EQ(cards.rows(), fresh.groups()) << "step " << step;
        for (int row = 0; row < cards.rowCount(); ++row)
            ASSERT_EQ(cards.songCount(row), fresh.passing(cards.key(row))) << "step " << step;
        ASSERT_EQ(songs.rows(), fresh.songList(true)) << "step " << step;
        for (const Severity severity : {Severity::info, Severity::warning, Severity::critical})
            ASSERT_EQ(screen->tile(severity)->value(), QString::number(fresh.issues(severity))) << "step " << step;
        // The ring shows the store's own catalogue score after each change.
        ASSERT_EQ(screen->ring()->score(), store().health().catalogScore());
    }
}
