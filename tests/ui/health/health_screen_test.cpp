// The Catalog Health screen on real widgets: the empty catalogue, the focus tiles, the two
// views, the problem cards with their 200-row cap and buttons, the song cards, and songs that
// no longer exist.
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>

#include "checks/health/health_check.h"
#include "health_fixture.h"
#include "ui/health/health_widgets.h"
#include "ui/health/problem_card.h"
#include "ui/health/song_health_list.h"
#include "ui/kit/badges.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"

using Severity = HealthIssue::Severity;

namespace {

void clickCentre(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

}  // namespace

TEST_F(HealthTest, EmptyCatalogOffersAFirstSong) {
    auto screen = showHealth();
    EXPECT_EQ(screen->page(), HealthScreen::Page::emptyCatalog);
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

    clickCentre(actions[0]);
    EXPECT_EQ(store().songs().size(), 1u);
    screen->refreshNow();
    EXPECT_EQ(screen->averageLabel()->text(), "Average across 1 song · click to show everything");
}

TEST_F(HealthTest, TilesNarrowToOneLevelAndTheScoreCardClearsIt) {
    addSong("Night Drive");
    auto screen = showHealth();
    const qsizetype warnings = HealthFigures::countAll(store().health().bySong()).of(Severity::warning);
    ASSERT_GT(warnings, 0);
    EXPECT_EQ(screen->page(), HealthScreen::Page::problems);
    EXPECT_TRUE(screen->scoreCard()->glow());
    EXPECT_TRUE(screen->focusPill()->isHidden());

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
    for (ProblemCard* card : screen->cards()) {
        EXPECT_EQ(card->group().top, Severity::warning);
        EXPECT_EQ(card->severityPill()->text(), "Warning");
    }
    // The counts stay whole while the list narrows.
    EXPECT_EQ(screen->tile(Severity::warning)->value(), QString::number(warnings));

    clickCentre(screen->tile(Severity::warning));
    settle(*screen);
    EXPECT_FALSE(state().healthFocus().has_value());

    clickCentre(screen->tile(Severity::info));
    clickCentre(screen->scoreCard());
    settle(*screen);
    EXPECT_FALSE(state().healthFocus().has_value());
}

TEST_F(HealthTest, TheTilesGoUnderTheScoreCardWhenOneRowWouldCutTheirWords) {
    auto screen = showHealth();
    const auto rowOf = [&](Severity severity) { return screen->tile(severity)->geometry(); };
    ASSERT_FALSE(screen->scoresStacked());
    EXPECT_EQ(rowOf(Severity::critical).top(), screen->scoreCard()->geometry().top());
    EXPECT_LT(rowOf(Severity::critical).left(), rowOf(Severity::info).left());  // critical first

    screen->resize(800, 900);
    settle(*screen);
    ASSERT_TRUE(screen->scoresStacked());
    EXPECT_GE(rowOf(Severity::critical).top(), screen->scoreCard()->geometry().bottom());
    EXPECT_LT(rowOf(Severity::critical).left(), rowOf(Severity::warning).left());
    EXPECT_LT(rowOf(Severity::warning).left(), rowOf(Severity::info).left());
    for (Severity severity : {Severity::critical, Severity::warning, Severity::info})
        EXPECT_GE(screen->tile(severity)->width(), 180) << int(severity);
}

TEST_F(HealthTest, AFocusWithNothingInItIsAllClearInBothViews) {
    // One writer with the whole share: no critical issue (an unreleased song's missing ISRC
    // is a warning).
    const Song song = addSong("Night Drive");
    Credit writer;
    writer.songId = song.id;
    writer.name = QStringLiteral("Ardenholt");
    writer.split = 100;
    store().save(writer);
    auto screen = showHealth();
    const HealthFigures::Counts counts = HealthFigures::countAll(store().health().bySong());
    ASSERT_EQ(counts.of(Severity::critical), 0);
    ASSERT_GT(counts.of(Severity::warning), 0);

    state().setHealthFocus(Severity::critical);
    settle(*screen);
    EXPECT_EQ(screen->page(), HealthScreen::Page::allClear);
    QStringList texts;
    for (QLabel* label : screen->allClear()->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains("No critical issues right now.")) << texts.join(" | ").toStdString();
    EXPECT_EQ(screen->tile(Severity::warning)->value(), QString::number(counts.of(Severity::warning)));
    screen->setByProblem(false);
    settle(*screen);
    EXPECT_EQ(screen->page(), HealthScreen::Page::allClear);
}

TEST_F(HealthTest, AProblemCardListsTwoHundredSongsAndSaysHowManyMore) {
    addSongs(201);
    auto screen = showHealth();
    ProblemCard* missing = nullptr;
    for (ProblemCard* card : screen->cards())
        if (card->group().kind == HealthKind::missingISRC) missing = card;
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->group().issueCount, 201);
    EXPECT_EQ(missing->songsPill()->text(), "201 songs");
    EXPECT_TRUE(missing->songRows().isEmpty());  // closed: no rows made

    clickCentre(missing->header());
    settle(*screen);
    for (ProblemCard* card : screen->cards())
        if (card->group().kind == HealthKind::missingISRC) missing = card;
    ASSERT_TRUE(missing->isOpen());
    EXPECT_EQ(missing->songRows().size(), 200);
    ASSERT_NE(missing->moreLabel(), nullptr);
    EXPECT_EQ(missing->moreLabel()->text(), "… and 1 more");
    ASSERT_NE(missing->fixButton(), nullptr);
    EXPECT_EQ(missing->fixButton()->text(), "Assign Next ISRCs…");
    EXPECT_TRUE(missing->fixButton()->prominent());

    // A search that hides the kind keeps the card open for when it comes back.
    state().setSearch(QStringLiteral("no such text anywhere"));
    settle(*screen);
    EXPECT_EQ(screen->page(), HealthScreen::Page::allClear);
    state().setSearch({});
    settle(*screen);
    bool open = false;
    for (ProblemCard* card : screen->cards())
        if (card->group().kind == HealthKind::missingISRC) open = card->isOpen();
    EXPECT_TRUE(open);
}

TEST_F(HealthTest, BatchEditIsOfferedOnExactlyFourKinds) {
    addSong("Night Drive");
    auto screen = showHealth();
    for (ProblemCard* card : screen->cards()) {
        if (!card->isOpen()) clickCentre(card->header());
    }
    settle(*screen);
    for (ProblemCard* card : screen->cards()) {
        const HealthKind kind = card->group().kind;
        EXPECT_EQ(card->batchButton() != nullptr, HealthFigures::offersBatchEdit(kind))
            << healthKindName(kind).toStdString();
        if (card->jumpButton()) {
            EXPECT_EQ(card->jumpButton()->prominent(), card->fixButton() == nullptr);
        }
    }
    for (ProblemCard* card : screen->cards())
        if (card->batchButton()) {
            clickCentre(card->batchButton());
            EXPECT_TRUE(state().showBatchEdit());
            const QStringList& ids = card->group().songIds;
            EXPECT_EQ(state().batchSongIDs(), QSet<QString>(ids.cbegin(), ids.cend()));
            break;
        }
}

TEST_F(HealthTest, ASongDeletedSinceItWasListedIsNotOpened) {
    const Song song = addSong("Night Drive");
    auto screen = showHealth();
    ASSERT_FALSE(screen->cards().isEmpty());
    clickCentre(screen->cards().front()->header());
    settle(*screen);
    QList<QWidget*> rows = screen->cards().front()->songRows();
    ASSERT_FALSE(rows.isEmpty());
    LinkButton* fix = rows.front()->findChild<LinkButton*>();
    ASSERT_NE(fix, nullptr);
    EXPECT_TRUE(fix->toolTip().startsWith("Opens the song on the "));
    store().deleteSongs({song.id});  // the card is not drawn again before the click
    state().setSection(AppSection::health);
    clickCentre(fix);
    EXPECT_EQ(toast(), "That song no longer exists.");
    EXPECT_EQ(state().section(), AppSection::health);
}

TEST_F(HealthTest, SongCardsOpenFromFourIssuesOnAndHandOver) {
    const Song song = addSong("Night Drive");
    auto screen = showHealth();
    screen->setByProblem(false);
    settle(*screen);
    EXPECT_EQ(screen->page(), HealthScreen::Page::songs);
    EXPECT_TRUE(screen->hidePerfectToggle()->isVisible());
    SongHealthList* list = screen->songList();
    SongHealthModel* model = list->songModel();
    ASSERT_EQ(model->rowCount(), 1);
    const HealthFigures::SongEntry entry = model->entries().front();
    ASSERT_GE(entry.shown.size(), 4) << "a plain song has many issues";
    EXPECT_FALSE(model->isOpen(entry));
    EXPECT_EQ(entry.score, HealthCheck::score(store().health().issues(song.id)));

    const QRect rect = list->visualRect(model->index(0));
    const SongCardGeometry closed = list->delegate()->geometry(rect, entry, false);
    ASSERT_FALSE(closed.chevron.isNull());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, closed.chevron.center().toPoint());
    EXPECT_TRUE(model->isOpen(entry));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_GT(list->visualRect(model->index(0)).height(), rect.height());

    const QRect openRect = list->visualRect(model->index(0));
    const SongCardGeometry open = list->delegate()->geometry(openRect, entry, true);
    ASSERT_EQ(open.fixes.size(), size_t(entry.shown.size()));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, open.fixes[0].center().toPoint());
    EXPECT_EQ(state().section(), AppSection::library);
    EXPECT_EQ(state().selectedSongIDs(), QSet<QString>{song.id});
    EXPECT_EQ(state().detailTab(), entry.shown[0].tab);

    state().setSection(AppSection::health);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, open.openSong.center().toPoint());
    EXPECT_EQ(state().detailTab(), DetailTab::overview);

    screen->setByProblem(true);
    settle(*screen);
    EXPECT_FALSE(screen->hidePerfectToggle()->isVisible());
}

TEST_F(HealthTest, TheMissingMetadataReportIsSavedThroughThePanel) {
    addSong("Night Drive");
    auto screen = showHealth();
    const QString name = QStringLiteral("Cadenzo Missing Metadata ") + app().actions().stamp() + ".csv";
    const QString path = dataFolder() + "/" + name;
    services().expectSave(name, path);
    screen->reportsMenu()->actions()[1]->trigger();
    EXPECT_TRUE(app().jobs().waitForAll());
    EXPECT_EQ(toast(), "Saved " + name);
    EXPECT_EQ(services().reveals, QStringList{path});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("Song,Version,Severity,Issue,Details,How to fix"));
}
