#include "ui/rights/rights_screen.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>

#include "app/core/registries.h"
#include "app/core/song_selection.h"
#include "support/screens_fixture.h"
#include "ui/kit/display_views.h"
#include "ui/kit/screen_table.h"
#include "ui/kit/segmented_picker.h"
#include "ui/rights/rights_kept_rows.h"
#include "ui/rights/rights_tables.h"

namespace {

class RightsScreenTest : public ScreensTest {
protected:
    std::unique_ptr<RightsScreen> shown() {
        auto screen = std::make_unique<RightsScreen>(app());
        screen->resize(1400, 900);
        screen->show();
        settle();
        return screen;
    }
    static QStringList tileValues(const RightsScreen& screen) {
        QStringList out;
        for (StatTile* tile : screen.tiles()) out.append(tile->value());
        return out;
    }
    static QVariant cell(const RightsScreen& screen, int row, int column, int role = Qt::DisplayRole) {
        return screen.songsModel()->index(row, column).data(role);
    }
};

TEST_F(RightsScreenTest, AnEmptyCatalogShowsZerosAndThePanelInBothModes) {
    auto screen = shown();
    EXPECT_EQ(tileValues(*screen),
              (QStringList{QStringLiteral("0/0"), QStringLiteral("0/0"), QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_EQ(screen->tiles()[3]->detail(), QStringLiteral("All samples cleared"));
    EXPECT_EQ(screen->showing(), QStringLiteral("empty"));
    SegmentedPicker* modes = screen->modePicker();
    QTest::mouseClick(modes, Qt::LeftButton, {}, modes->segmentRect(1).center());
    EXPECT_EQ(screen->mode(), 1);
    EXPECT_EQ(screen->showing(), QStringLiteral("empty"));
}

// Songs / Writers is one segmented picker: a click or the arrow keys choose the mode, and the
// picker shows the mode the screen is in.
TEST_F(RightsScreenTest, TheSongsWritersPickerChoosesTheTable) {
    addCredit(addSong(QStringLiteral("A")).id, QStringLiteral("Ann"), 100);
    auto screen = shown();
    SegmentedPicker* modes = screen->modePicker();
    EXPECT_EQ(modes->segments(), (QStringList{QStringLiteral("Songs"), QStringLiteral("Writers")}));
    EXPECT_EQ(modes->current(), 0);
    EXPECT_EQ(screen->showing(), QStringLiteral("songs"));
    QTest::mouseClick(modes, Qt::LeftButton, {}, modes->segmentRect(1).center());
    settle();
    EXPECT_EQ(screen->showing(), QStringLiteral("writers"));
    modes->setFocus();
    QTest::keyClick(modes, Qt::Key_Left);
    EXPECT_EQ(screen->mode(), 0);
    EXPECT_EQ(screen->showing(), QStringLiteral("songs"));
    screen->setMode(1);
    EXPECT_EQ(modes->current(), 1);
    // As wide as the design asks, and wider only when its words need it.
    EXPECT_GE(modes->width(), app().ui().zi(200));
    for (int segment = 0; segment < 2; ++segment) EXPECT_EQ(modes->shownText(segment), modes->segments()[segment]);
}

TEST_F(RightsScreenTest, CellsShowSplitsCodesAndRegistrations) {
    const Song whole = addSong(QStringLiteral("Whole"), [](Song& s) {
        s.iswc = QStringLiteral("t-034.524.680-1");
        s.srNumber = QStringLiteral("SR1");
        s.paNumber = QStringLiteral("PA1");
    });
    addCredit(whole.id, QStringLiteral("Ann"), 60, [](Credit& c) { c.pro = QStringLiteral("BMI"); });
    addCredit(whole.id, QStringLiteral("Bo"), 40, [](Credit& c) { c.pro = QStringLiteral("ASCAP"); });
    const Song short_ = addSong(QStringLiteral("Short"), [](Song& s) {
        s.iswc = QStringLiteral("T-1");
        s.paNumber = QStringLiteral("PA2");
    });
    addCredit(short_.id, QStringLiteral("Ann"), 60);
    addCredit(short_.id, QStringLiteral("Bo"), 30);
    addSample(short_.id, QStringLiteral("Requested"));
    addSample(short_.id, QStringLiteral("Requested"));
    addSong(QStringLiteral("Unwritten"));
    auto screen = shown();
    using M = RightsSongsModel;
    ASSERT_EQ(screen->songsModel()->rowCount(), 3);
    // Row 0 "Short", 1 "Unwritten", 2 "Whole".
    EXPECT_EQ(cell(*screen, 2, M::writers), QStringLiteral("Ann 60%, Bo 40%"));
    EXPECT_EQ(cell(*screen, 2, M::splits), QStringLiteral("100%"));
    EXPECT_EQ(cell(*screen, 2, M::splits, ScreenTable::colorRole).value<QColor>(), Theme::ok());
    EXPECT_EQ(cell(*screen, 2, M::pros), QStringLiteral("ASCAP, BMI"));
    EXPECT_EQ(cell(*screen, 2, M::iswc), QStringLiteral("t-034.524.680-1"));  // as typed
    EXPECT_EQ(cell(*screen, 2, M::iswc, ScreenTable::colorRole).value<QColor>(), Theme::ok());
    EXPECT_EQ(cell(*screen, 2, M::registration), QStringLiteral("SR + PA"));
    EXPECT_EQ(cell(*screen, 2, M::samples), QStringLiteral("Clear"));
    EXPECT_EQ(cell(*screen, 0, M::splits), QStringLiteral("90%"));
    EXPECT_EQ(cell(*screen, 0, M::splits, ScreenTable::colorRole).value<QColor>(), Theme::danger());
    EXPECT_EQ(cell(*screen, 0, M::iswc, ScreenTable::colorRole).value<QColor>(), Theme::danger());
    EXPECT_EQ(cell(*screen, 0, M::iswc, Qt::ToolTipRole), QStringLiteral("ISWC format is T-123.456.789-C"));
    EXPECT_EQ(cell(*screen, 0, M::registration), QStringLiteral("PA"));
    EXPECT_EQ(cell(*screen, 0, M::samples), QStringLiteral("2 open"));
    EXPECT_EQ(cell(*screen, 1, M::writers), QStringLiteral("None"));
    EXPECT_EQ(cell(*screen, 1, M::splits), QStringLiteral("Missing"));
    EXPECT_EQ(cell(*screen, 1, M::iswc), QStringLiteral("—"));
    EXPECT_EQ(cell(*screen, 1, M::registration), QStringLiteral("Not registered"));
    EXPECT_EQ(tileValues(*screen),
              (QStringList{QStringLiteral("1/3"), QStringLiteral("1/3"), QStringLiteral("2"), QStringLiteral("2")}));
    EXPECT_EQ(screen->tiles()[3]->detail(), QStringLiteral("Samples need clearing"));

    // The problems switch hides the one song in order.
    screen->problemsSwitch()->setChecked(true);
    EXPECT_EQ(screen->songsModel()->rowCount(), 2);

    // Writers: one per name, with the society conflict flagged.
    screen->setMode(1);
    EXPECT_EQ(screen->showing(), QStringLiteral("writers"));
    const QModelIndex pro = screen->writersModel()->index(0, RightsWritersModel::pro);
    EXPECT_EQ(pro.data().toString(), QStringLiteral("BMI"));
    state().setSearch(QStringLiteral("nobody"));
    screen->flush();
    EXPECT_EQ(screen->showing(), QStringLiteral("noWriters"));
}

TEST_F(RightsScreenTest, ACreditSavedElsewhereUpdatesRowTilesAndWritersWithoutAReset) {
    const Song a = addSong(QStringLiteral("A"));
    addSong(QStringLiteral("B"));
    auto screen = shown();
    screen->setMode(1);
    screen->setMode(0);
    QSignalSpy resets(screen->songsModel(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(screen->songsModel(), &QAbstractItemModel::dataChanged);
    // Select B, then credit A: the selection stays.
    screen->songsTable()->selectRow(1);
    addCredit(a.id, QStringLiteral("Ann"), 100);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(cell(*screen, 0, RightsSongsModel::splits), QStringLiteral("100%"));
    screen->flush();
    EXPECT_EQ(screen->tiles()[0]->value(), QStringLiteral("1/2"));
    EXPECT_EQ(screen->selectedSongIds(), QStringList{screen->songsModel()->songIdAt(1)});
    screen->setMode(1);
    EXPECT_EQ(screen->writersModel()->rowCount(), 1);
}

// The table reads its rows through the model at every call, so new, deleted and retitled
// songs (one by one, or so many that the rows are read again) keep the selection on the
// same songs and leave nothing behind to read (a read of a freed row fails under
// AddressSanitizer, `make sanitize`).
TEST_F(RightsScreenTest, NewDeletedAndRetitledSongsKeepTheSelectionBySong) {
    const Song b = addSong(QStringLiteral("B"));
    const Song d = addSong(QStringLiteral("D"));
    const Song f = addSong(QStringLiteral("F"));
    auto screen = shown();
    QSignalSpy resets(screen->songsModel(), &QAbstractItemModel::modelReset);
    QTableView* table = screen->songsTable();
    table->selectionModel()->select(QItemSelection(screen->songsModel()->index(0, 0),
                                                   screen->songsModel()->index(1, RightsSongsModel::columns - 1)),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ASSERT_EQ(screen->selectedSongIds(), (QStringList{b.id, d.id}));
    const auto selected = [&] {
        QStringList ids = screen->selectedSongIds();
        ids.sort();
        return ids;
    };
    const auto sorted = [](QStringList ids) {
        ids.sort();
        return ids;
    };

    const std::optional<Song> added = store().newSong(QStringLiteral("A"));  // Ctrl+N
    ASSERT_TRUE(added);
    EXPECT_EQ(selected(), sorted({b.id, d.id}));
    Song retitled = *store().song(b.id);
    retitled.title = QStringLiteral("Z");  // moves to the end
    store().save(retitled);
    EXPECT_EQ(screen->model().shownIds(), (QStringList{added->id, d.id, f.id, b.id}));
    EXPECT_EQ(selected(), sorted({b.id, d.id}));
    store().deleteSongs({d.id});
    EXPECT_EQ(selected(), QStringList{b.id});
    EXPECT_EQ(resets.count(), 0);

    // So many new songs that the rows are read again: a reset, and the selection kept.
    store().edit([&](StoreEdit& edit) {
        for (int i = 0; i < 70; ++i) {
            Song song;
            song.title = QStringLiteral("New %1").arg(i);
            edit.save(song);
        }
    });
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(screen->songsModel()->rowCount(), 73);
    EXPECT_EQ(selected(), QStringList{b.id});
    settle();
    EXPECT_EQ(screen->songsModel()->songIdAt(screen->songsModel()->rowCount() - 1), b.id);
}

// A large catalogue is read in the background: the screen shows at once, and what changes
// while the rows are read is followed once they are in.
TEST_F(RightsScreenTest, RowsReadInTheBackgroundCatchUpWithTheChangesOfTheMeantime) {
    const Song a = addSong(QStringLiteral("A"));
    const Song b = addSong(QStringLiteral("B"));
    addCredit(b.id, QStringLiteral("Ann"), 50);
    RightsScreen screen(app(), nullptr, {.readInBackgroundFrom = 1});
    screen.resize(1400, 900);
    screen.show();
    ASSERT_TRUE(screen.loading());
    EXPECT_EQ(screen.songsModel()->rowCount(), 0);
    // Meanwhile: a credit, a new song, a deleted song.
    addCredit(b.id, QStringLiteral("Bo"), 50);
    const std::optional<Song> c = store().newSong(QStringLiteral("C"));
    store().deleteSongs({a.id});
    QSignalSpy resets(screen.songsModel(), &QAbstractItemModel::modelReset);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.loading(); }));
    EXPECT_EQ(resets.count(), 1);  // the rows taken in
    EXPECT_EQ(screen.model().shownIds(), (QStringList{b.id, c->id}));
    EXPECT_EQ(cell(screen, 0, RightsSongsModel::splits), QStringLiteral("100%"));
    screen.flush();
    EXPECT_EQ(tileValues(screen)[0], QStringLiteral("1/2"));

    // The writers, grouped in the background too: their table waits meanwhile, rather than
    // saying there are none.
    screen.setMode(1);
    ASSERT_TRUE(screen.loading());
    EXPECT_EQ(screen.showing(), QStringLiteral("writers"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.loading(); }));
    EXPECT_EQ(screen.writersModel()->rowCount(), 2);
    screen.setMode(0);

    // Afterwards, notices are followed row by row again.
    Song retitled = *store().song(b.id);
    retitled.title = QStringLiteral("D");
    store().save(retitled);
    EXPECT_FALSE(screen.loading());
    EXPECT_EQ(screen.model().shownIds(), (QStringList{c->id, b.id}));
    EXPECT_EQ(resets.count(), 1);
}

// The section keeps its rows between visits: a screen shown again has them at once, even
// where they are read in the background, followed row by row while no screen showed them;
// a whole-catalogue change meanwhile drops them, to be read when the section next shows.
TEST_F(RightsScreenTest, AScreenShownAgainHasTheKeptRowsFollowedMeanwhile) {
    const Song a = addSong(QStringLiteral("A"));
    const Song b = addSong(QStringLiteral("B"));
    auto kept = std::make_shared<RightsKeptRows>(app(), RightsScreenOptions{.readInBackgroundFrom = 1});
    {
        RightsScreen first(app(), nullptr, {}, kept);
        ASSERT_TRUE(first.loading());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !first.loading(); }));
        first.setProblemsOnly(true);
    }
    Song retitled = *store().song(a.id);
    retitled.title = QStringLiteral("C");
    store().save(retitled);
    const std::optional<Song> d = store().newSong(QStringLiteral("D"));
    addCredit(d->id, QStringLiteral("Ann"), 100);
    {
        RightsScreen second(app(), nullptr, {}, kept);
        EXPECT_FALSE(second.loading());
        EXPECT_FALSE(second.model().problemsOnly());  // each visit starts with every song
        EXPECT_EQ(second.model().shownIds(), (QStringList{b.id, a.id, d->id}));
        EXPECT_EQ(cell(second, 2, RightsSongsModel::splits), QStringLiteral("100%"));
        second.flush();
        EXPECT_EQ(tileValues(second)[0], QStringLiteral("1/3"));
    }
    store().refreshFileStatus();
    EXPECT_EQ(kept->model().rowCount(), 0);
    RightsScreen third(app(), nullptr, {}, kept);
    ASSERT_TRUE(third.loading());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !third.loading(); }));
    EXPECT_EQ(third.model().shownIds(), (QStringList{b.id, a.id, d->id}));

    // The section's screens share the rows the first one read.
    RightsUI::install(app());
    std::unique_ptr<QWidget> one(app().screens().make(app(), AppSection::rights, nullptr));
    std::unique_ptr<QWidget> two(app().screens().make(app(), AppSection::rights, nullptr));
    EXPECT_EQ(&qobject_cast<RightsScreen*>(one.get())->model(), &qobject_cast<RightsScreen*>(two.get())->model());
}

// At zoom 2 the empty panel is shorter than the glowing symbol would like: the glow fades
// out inside its widget rather than ending at a hard edge.
TEST_F(RightsScreenTest, TheEmptyStateGlowFitsItsRoomAtZoomTwo) {
    app().ui().setZoom(2.0);
    RightsScreen screen(app());
    // Under the header and the two rows of tiles, the panel has less height than the symbol.
    screen.resize(1100, 1000);
    screen.show();
    settle();
    ASSERT_EQ(screen.showing(), QStringLiteral("empty"));
    QWidget* icon = nullptr;
    for (EmptyState* state : screen.findChildren<EmptyState*>())
        if (state->isVisible()) icon = state->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).value(0);
    ASSERT_TRUE(icon);
    EXPECT_LT(icon->height(), icon->sizeHint().height());  // the room is short indeed
    QImage image(icon->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    icon->render(&image, {}, {}, QWidget::RenderFlags());
    int edge = 0;
    for (int x = 0; x < image.width(); ++x)
        edge = std::max({edge, qAlpha(image.pixel(x, 0)), qAlpha(image.pixel(x, image.height() - 1))});
    for (int y = 0; y < image.height(); ++y)
        edge = std::max({edge, qAlpha(image.pixel(0, y)), qAlpha(image.pixel(image.width() - 1, y))});
    EXPECT_LE(edge, 2);
    EXPECT_GT(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 0);
    app().ui().setZoom(1.0);
}

TEST_F(RightsScreenTest, DoubleClickOpensTheSongsCredits) {
    const Song song = addSong(QStringLiteral("Song"));
    auto screen = shown();
    QTableView* table = screen->songsTable();
    const QRect cellRect = table->visualRect(screen->songsModel()->index(0, 0));
    // A double click: a click, then the second press.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cellRect.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cellRect.center());
    EXPECT_EQ(state().section(), AppSection::library);
    EXPECT_EQ(app().selection().ids(), QSet<QString>{song.id});
    EXPECT_EQ(state().detailTab(), DetailTab::credits);
}

}  // namespace

TEST_F(RightsScreenTest, ColumnsGrowWithTheZoomAndKeepTheUsersWidthsOnAThemeChange) {
    auto screen = shown();
    QHeaderView* header = screen->songsTable()->horizontalHeader();
    const int splits = header->sectionSize(RightsSongsModel::splits);
    app().ui().setZoom(2.0);
    settle();
    EXPECT_EQ(header->sectionSize(RightsSongsModel::splits), 2 * splits);
    header->resizeSection(RightsSongsModel::splits, 3 * splits);
    app().ui().setThemeID(app().ui().themeID() == QStringLiteral("neon") ? QStringLiteral("solar")
                                                                         : QStringLiteral("neon"));
    settle();
    EXPECT_EQ(header->sectionSize(RightsSongsModel::splits), 3 * splits);
    app().ui().setZoom(1.0);
}
