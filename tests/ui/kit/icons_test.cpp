/*
 * Checks the icon table against the list of symbol names the screens use. Each name must be known,
 * must draw a 32-pixel tinted image in nothing but the tint, and must differ from the fallback
 * drawing, and the list must have as many entries as the table. Further tests cover unknown names
 * falling back, the device pixel ratio, the pointing hand drawn rotated from its file, and a
 * gradient brush spread across the symbol.
 */
#include "ui/kit/icons.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "ui/kit/icon_table.h"

namespace {

// Every symbol name the program's screens use.
const char* const usedNames[] = {
    "arrow.clockwise",
    "arrow.down.doc",
    "arrow.right",
    "arrow.right.circle",
    "arrow.triangle.2.circlepath",
    "arrow.uturn.backward",
    "banknote",
    "barcode",
    "barcode.viewfinder",
    "book",
    "building.2",
    "building.columns",
    "c.circle",
    "calendar",
    "calendar.badge.exclamationmark",
    "calendar.badge.plus",
    "chart.bar.xaxis",
    "chart.pie",
    "checkmark",
    "checkmark.circle.fill",
    "checkmark.seal",
    "checkmark.seal.fill",
    "checkmark.shield",
    "checkmark.shield.fill",
    "checkmark.square.fill",
    "chevron.down",
    "chevron.down.circle",
    "chevron.up",
    "circle",
    "clock",
    "clock.arrow.circlepath",
    "crown",
    "cylinder.split.1x2",
    "doc",
    "doc.on.doc",
    "doc.richtext",
    "doc.text",
    "doc.text.fill",
    "doc.text.magnifyingglass",
    "dollarsign.circle",
    "dollarsign.circle.fill",
    "eraser",
    "eraser.fill",
    "exclamationmark.2",
    "exclamationmark.octagon",
    "exclamationmark.shield.fill",
    "exclamationmark.triangle",
    "exclamationmark.triangle.fill",
    "externaldrive",
    "externaldrive.badge.checkmark",
    "externaldrive.badge.exclamationmark",
    "film",
    "film.stack",
    "folder",
    "folder.badge.plus",
    "guitars",
    "hand.point.left.fill",
    "hand.raised.fill",
    "heart",
    "heart.fill",
    "info.circle",
    "largecircle.fill.circle",
    "lightbulb",
    "link.badge.plus",
    "magnifyingglass",
    "metronome",
    "minus.circle",
    "minus.magnifyingglass",
    "music.note",
    "music.note.house",
    "music.note.list",
    "music.quarternote.3",
    "number",
    "opticaldisc",
    "p.circle",
    "paintpalette",
    "paintpalette.fill",
    "paperplane",
    "paperplane.fill",
    "pencil",
    "pencil.and.outline",
    "person",
    "person.2.badge.gearshape",
    "person.3",
    "person.crop.circle.badge.plus",
    "person.crop.circle.badge.questionmark",
    "person.text.rectangle",
    "photo",
    "photo.badge.checkmark",
    "photo.badge.exclamationmark",
    "play.fill",
    "plus",
    "plus.circle.fill",
    "plus.magnifyingglass",
    "plus.square",
    "questionmark.circle",
    "questionmark.square.dashed",
    "safari",
    "scissors",
    "signature",
    "slider.horizontal.3",
    "slider.vertical.3",
    "sparkles",
    "speaker.wave.2.bubble.left",
    "speaker.wave.3",
    "square",
    "square.and.arrow.down.on.square",
    "square.and.arrow.up.on.square",
    "square.and.pencil",
    "square.on.square",
    "square.stack.3d.down.right",
    "square.stack.3d.down.right.fill",
    "square.stack.3d.up.fill",
    "star",
    "star.fill",
    "stethoscope",
    "stop.fill",
    "tablecells",
    "tag",
    "text.bubble.fill",
    "text.quote",
    "touchid",
    "trash",
    "tray.and.arrow.down.fill",
    "tray.full",
    "trophy",
    "wand.and.stars",
    "waveform",
    "waveform.badge.magnifyingglass",
    "waveform.badge.plus",
    "waveform.circle.fill",
    "wrench.and.screwdriver",
    "xmark",
    "xmark.circle",
};

// Counts the pixels of a pixmap that are drawn, and whether all of them are `color`.
struct Ink {
    // Counts pixels with an alpha of at least 128; softer antialiased edges are left out.
    int pixels = 0;
    bool onlyColor = true;
};
Ink inkOf(const QPixmap& pm, const QColor& color) {
    // Converting to ARGB32 gives pixelColor unpremultiplied channels in one known format, whatever
    // format the pixmap came in.
    const QImage image = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 128) continue;
            ++ink.pixels;
            // A channel more than 2 away from the tint marks the drawing as not purely tinted; the
            // slack allows for rounding when blending.
            if (std::abs(c.red() - color.red()) > 2 || std::abs(c.green() - color.green()) > 2 ||
                std::abs(c.blue() - color.blue()) > 2)
                ink.onlyColor = false;
        }
    return ink;
}

TEST(Icons, EveryUsedNameHasItsOwnTintedDrawing) {
    const QColor tint(0x3D, 0xFF, 0x9A);
    // The fallback is drawn with the same size, tint and ratio, so a plain image comparison tells
    // whether a name drew something of its own.
    const QImage fallback = kit::icons::pixmap(kit::icons::fallbackName(), 32, tint, 1).toImage();
    for (const char* name : usedNames) {
        const QString n = QString::fromLatin1(name);
        ASSERT_TRUE(kit::icons::has(n)) << name;
        const QPixmap pm = kit::icons::pixmap(n, 32, tint, 1);
        EXPECT_EQ(pm.size(), QSize(32, 32));
        const Ink ink = inkOf(pm, tint);
        // More than 20 inked pixels out of 1024 rules out a blank or near-blank drawing.
        EXPECT_GT(ink.pixels, 20) << name;
        EXPECT_TRUE(ink.onlyColor) << name;
        // The fallback's own name, if it is in the list, would equal the fallback image, so it is
        // not compared.
        if (n != kit::icons::fallbackName()) {
            EXPECT_NE(pm.toImage(), fallback) << name;
        }
    }
    // Since has() passes for each name, an equal count means the table holds no entries beyond
    // those listed here, provided the list has no duplicates.
    EXPECT_EQ(std::size(usedNames), kit::iconCount);
}

TEST(Icons, UnknownNamesDrawTheFallback) {
    EXPECT_FALSE(kit::icons::has(QStringLiteral("no.such.symbol")));
    const QColor c(Qt::white);
    // Compared at size 24 and ratio 2, so the fallback path is checked beyond the 32-pixel,
    // ratio-1 case above.
    EXPECT_EQ(kit::icons::pixmap(QStringLiteral("no.such.symbol"), 24, c, 2).toImage(),
              kit::icons::pixmap(kit::icons::fallbackName(), 24, c, 2).toImage());
}

TEST(Icons, DevicePixelRatioAndRotation) {
    const QPixmap sharp = kit::icons::pixmap(QStringLiteral("star.fill"), 16, Qt::white, 2);
    // A 16-pixel icon at ratio 2 is 32 by 32 device pixels and reports ratio 2, so it still covers
    // 16 logical pixels.
    EXPECT_EQ(sharp.size(), QSize(32, 32));
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
    // The pointing hand's file points up; it is drawn turned a quarter counter-clockwise.
    QImage raw(64, 64, QImage::Format_ARGB32_Premultiplied);
    raw.fill(Qt::transparent);
    {
        QPainter p(&raw);
        // The SVG file is rendered straight into a 64 by 64 reference, so the expected shape does
        // not depend on how the icon code reads the file.
        QSvgRenderer(QStringLiteral(":/kit/icons/hand-pointing-fill.svg")).render(&p, QRectF(0, 0, 64, 64));
    }
    // A quarter turn of a square image keeps it 64 by 64, so its pixels line up one to one with
    // the icon's.
    const QImage turned = raw.transformed(QTransform().rotate(-90));
    const QImage hand = kit::icons::pixmap(QStringLiteral("hand.point.left.fill"), 64, Qt::white, 1).toImage();
    int differing = 0, inked = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Only coverage is compared, by alpha above 128, since the reference is white and
            // untinted.
            const bool a = hand.pixelColor(x, y).alpha() > 128;
            const bool b = turned.pixelColor(x, y).alpha() > 128;
            inked += b;
            differing += a != b;
        }
    EXPECT_GT(inked, 300);
    // More than 300 inked reference pixels keeps the check from passing on empty images; under 5
    // percent of them may differ, leaving room for antialiasing.
    EXPECT_LT(differing, inked / 20);
}

TEST(Icons, GradientFillFollowsTheSymbol) {
    // The gradient spans one unit, from x = 0 to x = 1. For the edges of a 64-pixel square to come
    // out red and blue, it has to be spread over the symbol, which is what this test expects.
    QLinearGradient g(0, 0, 1, 0);
    g.setColorAt(0, Qt::red);
    g.setColorAt(1, Qt::blue);
    const QImage image = kit::icons::pixmap(QStringLiteral("square"), 64, g, 1).toImage();
    // The outline's left edge is reddish, its right edge bluish.
    QColor leftInk, rightInk;
    // Scanning row 32 from each side, the first pixel with an alpha above 200 is taken as that
    // side of the outline.
    for (int x = 0; x < 64 && !leftInk.isValid(); ++x)
        if (image.pixelColor(x, 32).alpha() > 200) leftInk = image.pixelColor(x, 32);
    for (int x = 63; x >= 0 && !rightInk.isValid(); --x)
        if (image.pixelColor(x, 32).alpha() > 200) rightInk = image.pixelColor(x, 32);
    ASSERT_TRUE(leftInk.isValid() && rightInk.isValid());
    EXPECT_GT(leftInk.red(), leftInk.blue());
    EXPECT_GT(rightInk.blue(), rightInk.red());
}

}  // namespace
