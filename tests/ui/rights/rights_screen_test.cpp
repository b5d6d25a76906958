#include "ui/rights/rights_screen.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>

#include "app/core/song_selection.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/rights/rights_tables.h"
#include "ui/kit/screen_table.h"
#include "support/screens_fixture.h"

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
    QTest::mouseClick(screen->modeButton(1), Qt::LeftButton);
    EXPECT_EQ(screen->mode(), 1);
    EXPECT_EQ(screen->showing(), QStringLiteral("empty"));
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
