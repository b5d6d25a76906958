#include "ui/kit/theme.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

struct HexCase {
    const char* text;
    double opacity;
    int r, g, b;
};

// After the surrounding white space and one "#", the longest run of hex digits at the start
// (past white space and an optional "0x") is read as a number; its lowest 24 bits are the
// colour, so any run keeps its last six digits. No digits at all reads as 0: black.
const HexCase hexCases[] = {
    {"", 1, 0, 0, 0},
    {"zz", 0.5, 0, 0, 0},
    {"#", 1, 0, 0, 0},
    {"  #3DFF9A\n", 1, 0x3D, 0xFF, 0x9A},
    {"3DFF9A", 1, 0x3D, 0xFF, 0x9A},
    {"#1C1033", 1, 28, 16, 51},
    {"#3dff9a", 1, 0x3D, 0xFF, 0x9A},
    {"FF0000FF", 1, 0, 0, 255},
    {"#FF0000FF", 1, 0, 0, 255},
    {"FFF", 1, 0, 0x0F, 0xFF},                         // no short form: the number 0xFFF
    {"#3DFF9", 1, 0x03, 0xDF, 0xF9},                   // five digits
    {"#3DFF9A7", 1, 0xDF, 0xF9, 0xA7},                 // seven digits: the last six
    {"#3DFF9Azz", 1, 0x3D, 0xFF, 0x9A},                // what follows the digits is ignored
    {"#3DFF9A 7", 1, 0x3D, 0xFF, 0x9A},                // the run ends at the space
    {"#12345678ABCDEF", 1, 0xAB, 0xCD, 0xEF},          // fourteen digits
    {"#123456789ABCDEF0123456", 1, 0x12, 0x34, 0x56},  // beyond 64 bits: still the last six
    {"0x3dff9a", 1, 0x3D, 0xFF, 0x9A},
    {"#0X3DFF9A", 1, 0x3D, 0xFF, 0x9A},
    {"0x", 1, 0, 0, 0},  // the "0" is the one digit
    {"0xzz", 0.25, 0, 0, 0},
    {"# 3DFF9A", 1, 0x3D, 0xFF, 0x9A},  // white space before the digits is skipped
    {"##3DFF9A", 1, 0, 0, 0},           // only one "#" is taken away
    {"-3DFF9A", 1, 0, 0, 0},            // no sign
    {"G3DFF9A", 1, 0, 0, 0},            // no digit at the start
};

TEST(ColorFromHex, ReadsTheLeadingRunOfHexDigitsAndKeepsItsLastSix) {
    for (const HexCase& c : hexCases) {
        const QColor color = colorFromHex(QString::fromLatin1(c.text), c.opacity);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(color.red(), c.r);
        EXPECT_EQ(color.green(), c.g);
        EXPECT_EQ(color.blue(), c.b);
        EXPECT_NEAR(color.alphaF(), c.opacity, 0.002);
    }
}

TEST(Theme, EightThemesInOrderWithEveryColourSet) {
    const auto& all = Theme::all();
    ASSERT_EQ(all.size(), 8u);
    const char* ids[] = {"neon", "aurora", "solar", "ocean", "steel", "synth", "black", "graphite"};
    QSet<QString> names;
    for (size_t i = 0; i < all.size(); ++i) {
        const Theme& t = all[i];
        EXPECT_EQ(t.id, QLatin1String(ids[i]));
        EXPECT_FALSE(t.name.isEmpty());
        EXPECT_FALSE(t.tagline.isEmpty());
        names.insert(t.name);
        for (const QColor& c :
             {t.bgTop, t.bgMid, t.bgBottom, t.panel, t.stroke, t.text, t.text2, t.accent, t.accent2, t.glow})
            EXPECT_TRUE(c.isValid()) << t.id.toStdString();
        // Panels and borders are translucent, everything else opaque.
        EXPECT_LT(t.panel.alphaF(), 0.75f);
        EXPECT_GT(t.panel.alphaF(), 0.55f);
        EXPECT_LT(t.stroke.alphaF(), 0.35f);
        EXPECT_EQ(t.text.alpha(), 255);
        // Text must stand out from the background in every theme.
        EXPECT_GT(t.text.lightnessF(), t.bgMid.lightnessF() + 0.5f) << t.id.toStdString();
    }
    EXPECT_EQ(names.size(), 8);
    EXPECT_EQ(Theme::named(QStringLiteral("black")).bgBottom, QColor(0, 0, 0));
    EXPECT_EQ(Theme::named(QStringLiteral("black")).stroke, colorFromHex(QStringLiteral("#D9DEE6"), 0.18));
}

TEST(Theme, LookupFallsBackToNeon) {
    EXPECT_EQ(Theme::named(QStringLiteral("ocean")).name, QStringLiteral("Deep Ocean"));
    for (const char* id : {"Ocean", "", "retro", " ocean"})
        EXPECT_EQ(Theme::named(QString::fromLatin1(id)).id, QStringLiteral("neon")) << id;
}

TEST(Theme, EqualityComparesEveryColour) {
    const Theme a = Theme::named(QStringLiteral("synth"));
    Theme b = a;
    EXPECT_EQ(a, b);
    b.glow = colorFromHex(QStringLiteral("#FF3E9B"));
    EXPECT_NE(a, b);
}

TEST(Theme, StatusColoursAndGradients) {
    EXPECT_EQ(Theme::ok(), colorFromHex(QStringLiteral("#3DFF9A")));
    EXPECT_EQ(Theme::warn(), colorFromHex(QStringLiteral("#FFC53D")));
    EXPECT_EQ(Theme::danger(), colorFromHex(QStringLiteral("#FF4D6D")));
    const Theme& t = Theme::named(QStringLiteral("neon"));
    const QLinearGradient across = t.accentGradient(QRectF(10, 20, 100, 40));
    EXPECT_EQ(across.start(), QPointF(10, 40));
    EXPECT_EQ(across.finalStop(), QPointF(110, 40));
    EXPECT_EQ(across.stops().front().second, t.accent);
    EXPECT_EQ(across.stops().back().second, t.accent2);
    const QLinearGradient diagonal = t.diagonalGradient(QRectF(10, 20, 100, 40));
    EXPECT_EQ(diagonal.start(), QPointF(10, 20));
    EXPECT_EQ(diagonal.finalStop(), QPointF(110, 60));
}

}  // namespace
