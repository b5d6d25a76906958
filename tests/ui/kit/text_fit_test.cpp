// Texts the kit paints into a rectangle of a given size fit it: whole, or elided with "…",
// never cut mid-glyph by the rectangle's edge (at zoom 1 and 2).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetricsF>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <map>

#include "support/kit_fixture.h"
#include "support/painted_text.h"
#include "ui/kit/display_views.h"
#include "ui/kit/fonts.h"
#include "ui/kit/paint.h"
#include "ui/kit/theme.h"

namespace {

using TextFitTest = KitTest;

// The single ellipsis character that elided text must end with.
const QString ellipsis = QStringLiteral("…");

// The painted runs of text joined per line (runs in one line share a baseline), top to bottom.
std::vector<QString> lines(const std::vector<painted::Text>& texts) {
    // Keyed by the rounded baseline, so the map orders lines top to bottom. The baseline is the
    // box top plus the ascent, because the recorder puts the top one ascent above the pen
    // position.
    std::map<long, QString> byBaseline;
    for (const painted::Text& t : texts)
        byBaseline[std::lround(t.box.top() + QFontMetricsF(t.font).ascent())] += t.text;
    std::vector<QString> out;
    for (const auto& [baseline, text] : byBaseline) out.push_back(text);
    return out;
}

// Every run lies between `left` and `right` (half a pixel of rounding either side).
void expectInside(const std::vector<painted::Text>& texts, double left, double right) {
    // Each run's box must lie in the range, with half a pixel of slack for rounding.
    for (const painted::Text& t : texts) {
        EXPECT_GE(t.box.left(), left - 0.5) << t.text.toStdString();
        EXPECT_LE(t.box.right(), right + 0.5) << t.text.toStdString() << " in " << painted::joined(texts);
    }
}

TEST_F(TextFitTest, StatTileTitlesValuesAndDetailsFitTheirTileOrEndInAnEllipsis) {
    const struct {
        const char* title;
        const char* value;
        const char* detail;
    } tiles[] = {
        {"Splits at 100%", "1,204", "of 1,310 songs"},
        {"ISWC assigned", "97%", ""},
        {"In negotiation", "$1,234,567,890.12", "12 deals waiting for an answer from the other side"},
        {"Songs", "12", ""},
    };
    for (double zoom : {1.0, 2.0}) {
        ui().setZoom(zoom);
        for (const auto& c : tiles) {
            StatTile tile(c.title, c.value, nullptr, c.detail);
            // From the narrowest a row may squeeze it to up to its natural width.
            for (int width : {tile.minimumSizeHint().width(), int(110 * zoom), tile.sizeHint().width()}) {
                SCOPED_TRACE(testing::Message() << c.title << " at zoom " << zoom << ", " << width << " px");
                tile.resize(width, tile.sizeHint().height());
                const std::vector<painted::Text> texts = painted::of(tile);
                // The tile's inner padding, 14 points, scaled by the zoom.
                const double pad = 14 * zoom;
                expectInside(texts, pad, width - pad);
                const std::vector<QString> shown = lines(texts);
                // Title and value always show; a detail line shows only when the detail is
                // non-empty.
                ASSERT_EQ(shown.size(), QString(c.detail).isEmpty() ? 2u : 3u) << painted::joined(texts);
                // The title is shown in capitals; if elided, what precedes the ellipsis
                // (chopped(1) drops it) must begin the capitalised title.
                const QString title = QString(c.title).toUpper();
                if (shown[0] != title) {
                    EXPECT_TRUE(shown[0].endsWith(ellipsis)) << shown[0].toStdString();
                    EXPECT_TRUE(title.startsWith(shown[0].chopped(1))) << shown[0].toStdString();
                }
                // A figure is never shortened: it is drawn smaller.
                EXPECT_EQ(shown[1], c.value);
                // An elided detail must end in the ellipsis; a whole one needs no check.
                if (shown.size() == 3 && shown[2] != c.detail) {
                    EXPECT_TRUE(shown[2].endsWith(ellipsis)) << shown[2].toStdString();
                }
            }
        }
    }
}

// Part of a number reads as another number: a cut that would fall inside one falls before
// it, when words stand there; a text that is all one number is its caller's to give room.
TEST_F(TextFitTest, AShortenedTextNeverEndsInPartOfANumber) {
    const QFont font = kit::fonts::font(13);
    const QFontMetricsF metrics(font);
    const struct {
        const char* text;
        const char* roomFor;  // the room is as wide as this
        const char* shown;
    } cases[] = {
        {"Writer splits don't total 100%", "Writer splits don't total 10…", "Writer splits don't total…"},
        {"Writer splits don't total 100%", "Writer splits don't total 100…", "Writer splits don't total…"},
        {"Checked 1,204 masters today", "Checked 1,2…", "Checked…"},
        {"Checked 1,204 masters today", "Checked 1,204 mas…", "Checked 1,204 mas…"},
        {"Writer splits don't total 100%", "Writer splits don't…", "Writer splits don't…"},
        {"875/1000", "875/1…", "875/1…"},
    };
    for (const auto& c : cases) {
        // The room is exactly wide enough for roomFor, plus half a pixel of rounding. With room
        // for "total 10…", "10" would read as another number, so the cut falls back to "total…".
        // "875/1000" is all one number and is cut where it falls.
        const double room = metrics.horizontalAdvance(QString::fromUtf8(c.roomFor)) + 0.5;
        EXPECT_EQ(kit::paint::fitted(QString::fromUtf8(c.text), font, room), QString::fromUtf8(c.shown)) << c.roomFor;
    }
}

TEST_F(TextFitTest, KitPaintersElideTextsWiderThanTheirRectangle) {
    // The first theme, since only the placement of text is checked here.
    const Theme& theme = Theme::all().front();
    const QString longText = QStringLiteral("Composer / songwriter and every other role of the credit");
    struct Case {
        const char* name;
        std::function<void(QPainter&, const QRectF&, double zoom)> paint;
        // The padding is scaled by the zoom before the check.
        double inset;  // design points of padding inside the rectangle on each side
    };
    const Case cases[] = {
        {"button",
         [&](QPainter& p, const QRectF& r, double z) { kit::paint::neonButton(p, r, longText, {}, theme, z); }, 14},
        {"button with symbol",
         [&](QPainter& p, const QRectF& r, double z) {
             kit::paint::neonButton(p, r, longText, {}, theme, z, QStringLiteral("plus"));
         },
         14},
        {"field label",
         [&](QPainter& p, const QRectF& r, double z) { kit::paint::fieldLabel(p, r, longText, theme, z); }, 0},
        {"chip", [&](QPainter& p, const QRectF& r, double z) { kit::paint::chip(p, r, longText, false, theme, z); }, 8},
        {"gradient text",
         [&](QPainter& p, const QRectF& r, double z) {
             kit::paint::gradientText(p, r, longText, kit::fonts::font(16 * z), theme.accentGradient(r));
         },
         0},
    };
    for (double zoom : {1.0, 2.0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at zoom " << zoom);
            // A rectangle of 150×30 points at (10, 4), on a device large enough to hold anything
            // drawn past it.
            const QRectF rect(10, 4, 150 * zoom, 30 * zoom);
            const std::vector<painted::Text> texts =
                painted::of([&](QPainter& p) { c.paint(p, rect, zoom); }, QSize(400 * int(zoom), 60 * int(zoom)));
            ASSERT_FALSE(texts.empty());
            // Text must stay within the rectangle less its inset on each side.
            expectInside(texts, rect.left() + c.inset * zoom, rect.right() - c.inset * zoom);
            const std::vector<QString> shown = lines(texts);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_TRUE(shown[0].endsWith(ellipsis)) << shown[0].toStdString();
            // More than three characters shows that the room holds some of the text, not just the
            // ellipsis.
            EXPECT_GT(shown[0].size(), 3) << "the room shows more than the ellipsis";
        }
    }
}

TEST_F(TextFitTest, SectionTitleElidesHeadingAndSubtitleToItsWidth) {
    for (double zoom : {1.0, 2.0}) {
        ui().setZoom(zoom);
        SectionTitle title(QStringLiteral("Copyright Registration Preparation"), nullptr,
                           QStringLiteral("Problems and how to fix them, song by song, across the catalog"));
        // At 180 points both the heading and the subtitle are too long, so every line must end in
        // the ellipsis.
        title.resize(int(180 * zoom), title.sizeHint().height());
        const std::vector<painted::Text> texts = painted::of(title);
        expectInside(texts, 0, title.width());
        for (const QString& line : lines(texts)) EXPECT_TRUE(line.endsWith(ellipsis)) << line.toStdString();
    }
}

// A menu's choice narrower than its box shows whole; a wider one ends in "…" before the arrow.
TEST_F(TextFitTest, ComboBoxesElideAChoiceWiderThanTheirBox) {
    // The combo is painted by the application's style, so the style must follow this test's zoom;
    // the fixture restores it at teardown.
    styleWithTestState();
    for (double zoom : {1.0, 2.0}) {
        ui().setZoom(zoom);
        QComboBox combo;
        combo.addItems({QStringLiteral("Last 12 Months"), QStringLiteral("All Time")});
        const int fitting = combo.sizeHint().width();
        // The natural width shows the longest choice whole; 40 points less forces elision.
        for (const int width : {fitting, fitting - int(40 * zoom)}) {
            SCOPED_TRACE(testing::Message() << width << " wide at zoom " << zoom);
            combo.resize(width, combo.sizeHint().height());
            QStyleOptionComboBox option;
            option.initFrom(&combo);
            // The edit field is where the style draws the choice, left of the arrow.
            const QRect field =
                combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
            const std::vector<painted::Text> texts = painted::of(combo);
            // One is added because QRect::right is left + width − 1, so the field's true right
            // edge is one pixel further.
            expectInside(texts, field.left(), field.right() + 1);
            const std::vector<QString> shown = lines(texts);
            ASSERT_EQ(shown.size(), 1u) << painted::joined(texts);
            if (width == fitting) {
                EXPECT_EQ(shown[0], QStringLiteral("Last 12 Months"));
            } else {
                EXPECT_TRUE(shown[0].endsWith(ellipsis)) << shown[0].toStdString();
                EXPECT_GT(shown[0].size(), 3) << "the room shows more than the ellipsis";
            }
        }
    }
}

}  // namespace
