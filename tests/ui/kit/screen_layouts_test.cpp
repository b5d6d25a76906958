// What every screen's top shares: the stat tiles, whose figures are never shortened, the row
// that wraps them, and the header that makes room for its controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "support/kit_fixture.h"
#include "support/painted_text.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/kit/paint.h"
#include "ui/kit/screen_header.h"

namespace {

using ScreenLayoutsTest = KitTest;

const QChar shortenedMark(0x2026);

TEST(Figures, AreDigitsWithTheMarksOfACountAnAmountOrAMeasure) {
    const struct {
        const char* text;
        bool figure;
    } cases[] = {
        {"875/1000", true},    {"$12,345.67", true},
        {"CA$1,234.00", true}, {"1.234,56 kr", true},
        {"87%", true},         {"−14.2 LUFS", true},
        {"3 of 12", true},     {"0", true},
        {"—", false},          {"", false},
        {"Sync", false},       {"SPLITS AT 100%", false},
        {"12 songs", false},   {"Night Drive 2", false},
        {"ISWC 12", false},    {"Track 10", false},
    };
    for (const auto& c : cases) EXPECT_EQ(kit::paint::isFigure(QString::fromUtf8(c.text)), c.figure) << c.text;
}

// The text a tile draws in its value's line (the only bold one).
painted::Text valueLine(StatTile& tile) {
    for (const painted::Text& text : painted::of(tile))
        if (text.font.weight() == QFont::Bold) return text;
    return {};
}

// A figure too wide for its tile is drawn whole in a smaller size, at any width the tile is
// given (and at half size at least in the width the tile asks for); a name is shortened
// rather than drawn below half size.
TEST_F(ScreenLayoutsTest, AStatTileDrawsAFigureWholeAtAnyWidthAndShortensAName) {
    const struct {
        const char* value;
        bool figure;
    } values[] = {{"875/1000", true},
                  {"$12,345,678.90", true},
                  {"CA$1,234.00", true},
                  {"Midnight Protocol (Extended Club Mix)", false}};
    for (const double zoom : {1.0, 2.0}) {
        ui().setZoom(zoom);
        for (const auto& v : values) {
            const QString value = QString::fromUtf8(v.value);
            StatTile tile(QStringLiteral("Splits at 100%"), value, nullptr, QStringLiteral("Songs ready"));
            tile.resize(tile.sizeHint());
            const double full = valueLine(tile).font.pointSizeF();
            for (const int width :
                 {tile.sizeHint().width(), tile.minimumSizeHint().width(), ui().zi(80), ui().zi(60)}) {
                SCOPED_TRACE(testing::Message() << v.value << " at zoom " << zoom << " in " << width << " px");
                tile.resize(width, tile.sizeHint().height());
                const painted::Text drawn = valueLine(tile);
                EXPECT_LE(drawn.box.width(), width - 28 * zoom + 1);
                if (v.figure || width >= tile.sizeHint().width()) {
                    EXPECT_EQ(drawn.text, value);
                } else {
                    EXPECT_TRUE(drawn.text == value || drawn.text.endsWith(shortenedMark)) << drawn.text.toStdString();
                    EXPECT_GE(drawn.font.pointSizeF(), full / 2 - 0.01);
                }
                if (v.figure && width >= tile.minimumSizeHint().width()) {
                    EXPECT_GE(drawn.font.pointSizeF(), full / 2 - 0.01);
                }
            }
        }
    }
}

TEST_F(ScreenLayoutsTest, AFigureInATilesDetailLineIsDrawnWholeToo) {
    StatTile tile(QStringLiteral("Top song"), QStringLiteral("Night Drive"), nullptr, QStringLiteral("$12,345,678.90"));
    tile.resize(90, tile.sizeHint().height());
    const std::vector<painted::Text> texts = painted::of(tile);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const painted::Text& t) {
        return t.text == QStringLiteral("$12,345,678.90");
    })) << painted::joined(texts);
}

// Four tiles stand in one row while each share holds the widest whole, then two and two,
// then one a line; each is as wide as its share and as high as its line.
TEST_F(ScreenLayoutsTest, TileRowsWrapEvenlyWhenAShareIsTooNarrowForATileWhole) {
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    QList<StatTile*> tiles;
    for (const char* value : {"875/1000", "12", "3", "0"})
        tiles << new StatTile(QStringLiteral("Copyright registered"), QString::fromUtf8(value), nullptr,
                              value[0] == '0' ? QString() : QStringLiteral("With SR or PA numbers"));
    auto* row = new TileRow(tiles);
    column->addWidget(row);
    column->addStretch(1);
    host.show();
    int widest = 0;
    for (const StatTile* tile : tiles) widest = std::max(widest, tile->sizeHint().width());
    const int gap = ui().zi(10);
    const struct {
        int width;
        int perLine;
    } cases[] = {{4 * widest + 3 * gap, 4},
                 {4 * widest + 3 * gap - 1, 2},
                 {2 * widest + gap, 2},
                 {2 * widest + gap - 1, 1},
                 {widest, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        host.resize(c.width, 1000);
        column->activate();
        EXPECT_EQ(row->perLine(), c.perLine);
        const int share = (c.width - (c.perLine - 1) * gap) / c.perLine;
        for (int i = 0; i < tiles.size(); ++i) {
            const QRect place = tiles[i]->geometry();
            EXPECT_EQ(place.width(), share);
            EXPECT_EQ(place.left(), (i % c.perLine) * (share + gap));
            // Side by side, the tile without a detail line is as high as its neighbours.
            const StatTile* first = tiles[i - i % c.perLine];
            EXPECT_EQ(place.top(), first->geometry().top());
            EXPECT_EQ(place.height(), first->height());
        }
        EXPECT_EQ(row->height(), row->heightForWidth(c.width));
        EXPECT_EQ(row->height(), tiles.back()->geometry().bottom() + 1);
    }
    // Never narrower than a tile can draw its figure.
    EXPECT_GE(row->minimumSizeHint().width(), tiles[0]->minimumSizeHint().width());
}

// The controls stand beside the title while it keeps its least width (its subtitle on two
// lines); those that do not fit go under it, in order, at the trailing edge, wrapping when a
// line is too narrow; of the arrangements that fit, the header takes the least tall. No
// control is ever narrower than it asks, and the subtitle, a count or words, is never
// shortened: it goes on another line.
TEST_F(ScreenLayoutsTest, AScreenHeaderWrapsItsSubtitleAndMovesControlsUnderTheTitleBeforeCuttingAnything) {
    for (const double zoom : {1.0, 2.0}) {
        ui().setZoom(zoom);
        for (const char* subtitle : {"Drag deals between stages: pitched → quoted → licensed → paid",
                                     "Showing 12 of 1,204 deals across 3 stages"}) {
            QWidget host;
            auto* column = new QVBoxLayout(&host);
            column->setContentsMargins(0, 0, 0, 0);
            auto* title = new SectionTitle(QStringLiteral("Sync Pipeline"), nullptr, QString::fromUtf8(subtitle));
            auto* header = new ScreenHeader(title);
            QList<NeonButton*> controls;
            for (const char* text : {"Show Passed", "New Deal"}) {
                controls << NeonButton::make(QString::fromUtf8(text), true);
                header->addControl(controls.back());
            }
            column->addWidget(header);
            column->addStretch(1);
            host.show();
            const int gap = ui().zi(10);
            const int first = controls[0]->sizeHint().width();
            const int both = first + gap + controls[1]->sizeHint().width();
            const int least = title->leastWidth();
            const int oneLine = title->sizeHint().height();
            // At its least width the title holds its subtitle on a second line.
            EXPECT_LT(least, title->sizeHint().width());
            EXPECT_GT(title->heightForWidth(least), oneLine);
            const struct {
                const char* what;
                int width;
                int beside;       // controls on the title's line; -1: the least tall arrangement decides
                int titleHeight;  // -1: any
            } cases[] = {
                {"all whole on one line", title->sizeHint().width() + gap + both, 2, oneLine},
                {"the subtitle wraps beside the controls", least + gap + both, 2, title->heightForWidth(least)},
                {"the last control cannot stand beside the title", least + gap + both - 1, -1, -1},
                {"both under the title", least + gap + first - 1, 0, -1},
                {"the controls wrap", both - 1, 0, -1},
            };
            for (const auto& c : cases) {
                if (c.width < title->minimumSizeHint().width()) continue;
                SCOPED_TRACE(testing::Message() << c.what << " at zoom " << zoom << " under “" << subtitle << "”");
                host.resize(c.width, 1000);
                column->activate();
                if (c.beside >= 0) {
                    EXPECT_EQ(header->controlsBelow(), c.beside < 2);
                } else {
                    EXPECT_TRUE(header->controlsBelow());
                }
                if (c.titleHeight >= 0) {
                    EXPECT_EQ(title->height(), c.titleHeight);
                }
                EXPECT_GE(title->width(), std::min(c.width, least));
                EXPECT_EQ(title->height(), title->heightForWidth(title->width()));
                for (const painted::Text& drawn : painted::of(*title)) {
                    EXPECT_FALSE(drawn.text.endsWith(shortenedMark)) << drawn.text.toStdString();
                    EXPECT_LE(drawn.box.right(), title->width() + 1.5) << drawn.text.toStdString();
                }
                for (int i = 0; i < 2; ++i) {
                    const QRect place = controls[i]->geometry();
                    EXPECT_EQ(place.size(), controls[i]->sizeHint());
                    EXPECT_LE(place.right(), c.width - 1);
                    if (place.top() <= title->geometry().bottom()) {
                        // Beside the title: the band's bottom at the title's.
                        EXPECT_LE(place.bottom(), title->geometry().bottom());
                        EXPECT_GT(place.left(), title->geometry().right());
                    } else {
                        EXPECT_GT(place.top(), title->geometry().bottom());
                    }
                }
                if (c.beside == 2) {
                    EXPECT_EQ(controls[1]->geometry().bottom(), title->geometry().bottom());
                }
                // The last control ends at the trailing edge, and the lines below keep the order.
                EXPECT_EQ(controls[1]->geometry().right(), c.width - 1);
                EXPECT_TRUE(controls[0]->geometry().bottom() < controls[1]->geometry().bottom() ||
                            controls[0]->geometry().right() < controls[1]->geometry().left());
                if (c.beside == 0) {
                    EXPECT_EQ(controls[0]->geometry().bottom() == controls[1]->geometry().bottom(), c.width >= both);
                }
                EXPECT_EQ(header->height(), header->heightForWidth(c.width));
                EXPECT_EQ(header->height(), std::max(title->geometry().bottom(), controls[1]->geometry().bottom()) + 1);
            }
        }
    }
}

// Of the arrangements that fit, the least tall: a control goes under the title when beside
// it the subtitle would take a second line while under it the controls need no more lines
// (as the Library's filters at zoom 2).
TEST_F(ScreenLayoutsTest, AScreenHeaderTakesTheLeastTallArrangement) {
    ui().setZoom(2.0);
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    column->setContentsMargins(0, 0, 0, 0);
    auto* title = new SectionTitle(QStringLiteral("Library"), nullptr, QStringLiteral("13 songs in your catalog"));
    auto* header = new ScreenHeader(title);
    QList<NeonButton*> controls;
    for (const char* text : {"All Genres", "All Versions", "All Statuses", "Favorites"}) {
        controls << NeonButton::make(QString::fromUtf8(text), false);
        header->addControl(controls.back());
    }
    column->addWidget(header);
    column->addStretch(1);
    host.show();
    const int gap = ui().zi(10);
    const auto span = [&](int count) {
        int width = 0;
        for (int i = 0; i < count; ++i) width += controls[i]->sizeHint().width() + gap;
        return width;
    };
    // Three controls fit beside the title at its least width (its subtitle on two lines) and
    // two beside it on one line; either way two stand under it, sharing a line.
    const int width = std::max(title->leastWidth() + span(3), title->sizeHint().width() + span(2));
    ASSERT_LT(width - span(3), title->sizeHint().width());  // three beside: a second line
    ASSERT_LT(width, title->leastWidth() + span(4));        // the fourth never fits beside
    host.resize(width, 1000);
    column->activate();
    EXPECT_EQ(title->height(), title->sizeHint().height()) << "the subtitle took a second line";
    EXPECT_EQ(controls[1]->geometry().bottom(), title->geometry().bottom());
    EXPECT_GT(controls[2]->geometry().top(), title->geometry().bottom());
    EXPECT_EQ(controls[2]->geometry().top(), controls[3]->geometry().top());
}

// Controls of different heights (a drop-down field and a button with room for its glow)
// stand level on one middle, beside the title and on the lines under it; beside the title the
// tallest ends at the title's bottom.
TEST_F(ScreenLayoutsTest, AScreenHeadersControlsStandLevelOnOneMiddle) {
    for (const double zoom : {1.0, 2.0}) {
        ui().setZoom(zoom);
        QWidget host;
        auto* column = new QVBoxLayout(&host);
        column->setContentsMargins(0, 0, 0, 0);
        auto* title = new SectionTitle(QStringLiteral("Library"), nullptr, QStringLiteral("13 songs in your catalog"));
        auto* header = new ScreenHeader(title);
        auto* statuses = new QComboBox;
        statuses->addItem(QStringLiteral("All Statuses"));
        NeonButton* favorites = NeonButton::make(QStringLiteral("Favorites"), false);
        ASSERT_NE(statuses->sizeHint().height(), favorites->sizeHint().height());
        header->addControl(statuses);
        header->addControl(favorites);
        column->addWidget(header);
        column->addStretch(1);
        host.show();
        const int gap = ui().zi(10);
        const int both = statuses->sizeHint().width() + gap + favorites->sizeHint().width();
        const struct {
            const char* what;
            int width;
        } cases[] = {{"beside the title", title->sizeHint().width() + gap + both},
                     {"under the title", std::max(title->minimumSizeHint().width(), both)}};
        for (const auto& c : cases) {
            host.resize(c.width, 1000);
            column->activate();
            const QRect field = statuses->geometry(), button = favorites->geometry();
            EXPECT_LE(std::abs(field.center().y() - button.center().y()), 1)
                << c.what << " at zoom " << zoom << ": middles at " << field.center().y() << " and "
                << button.center().y();
            if (!header->controlsBelow()) {
                EXPECT_EQ(std::max(field.bottom(), button.bottom()), title->geometry().bottom()) << c.what;
            }
        }
    }
}

}  // namespace
