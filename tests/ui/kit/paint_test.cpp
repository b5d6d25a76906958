/*
 * Pins down the kit's painting helpers by their results: the colour a key code maps to, the health
 * colour bands, waveform bar geometry, star hit testing, the placeholder's starting corner and
 * sizes that scale with the zoom. Drawing routines are checked by painting into a transparent
 * premultiplied image through paintedAt and reading the alpha and colour at one probe point. The
 * glass test paints the same panel twice, through glass and through glassAfresh, and compares the
 * two images channel by channel over two rounds, so both the first draw and the kept picture are
 * compared.
 */
#include "ui/kit/paint.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <string>

namespace {

using namespace kit::paint;

// The cases pin the hue as 0.12 plus one twelfth for each step above 1, wrapped into 0…1: 5A is
// 0.12 + 4/12 = 0.4533, and 12A is 0.12 + 11/12 = 1.0367, which wraps to 0.0367. 0A lands there
// too, and 13A wraps back to 0.12. Saturation is 0.55 for a trailing capital A and 0.4 otherwise,
// so lowercase 8a and the empty code get 0.4. A number that does not parse (x8A, 8 A, A) takes the
// hue of 1, while +8A parses as 8.
TEST(CamelotColor, HueStepsAroundTheWheel) {
    const struct {
        const char* code;
        double hue, saturation;
    } cases[] = {
        {"1A", 0.12, 0.55},
        {"1B", 0.12, 0.4},
        {"5A", 0.4533333, 0.55},
        {"8A", 0.7033333, 0.55},
        {"8B", 0.7033333, 0.4},
        {"11B", 0.9533333, 0.4},
        {"12A", 0.0366667, 0.55},
        {"8a", 0.7033333, 0.4},
        {"A", 0.12, 0.55},
        {"13A", 0.12, 0.55},
        {"0A", 0.0366667, 0.55},
        {"+8A", 0.7033333, 0.55},
        {"x8A", 0.12, 0.55},
        {"8 A", 0.12, 0.55},
        {"", 0.12, 0.4},
        // Numbers too large for a checked parse count as no number.
        {"99999999999999999999999A", 0.12, 0.55},
        {"-9223372036854775808A", 0.0, 0.55},  // any defined hue: checked below
    };
    for (const auto& c : cases) {
        const QColor color = camelotColor(QString::fromLatin1(c.code));
        SCOPED_TRACE(c.code);
        // Every code, however malformed, must give a valid colour at full value with a
        // non-negative hue.
        EXPECT_TRUE(color.isValid());
        EXPECT_GE(color.hsvHueF(), 0.0f);
        EXPECT_NEAR(color.hsvSaturationF(), c.saturation, 0.002);
        EXPECT_NEAR(color.valueF(), 1.0, 0.002);
        // For this one code the test asserts no particular hue, only the checks above.
        if (QLatin1String(c.code) != QLatin1String("-9223372036854775808A")) {
            EXPECT_NEAR(color.hsvHueF(), c.hue, 0.002);
        }
    }
}

TEST(HealthColor, Thresholds) {
    // Each band is probed at both of its ends, so moving a threshold by one fails a case.
    for (int score : {85, 100}) EXPECT_EQ(healthColor(score), Theme::ok()) << score;
    for (int score : {60, 84}) EXPECT_EQ(healthColor(score), Theme::warn()) << score;
    for (int score : {0, 59}) EXPECT_EQ(healthColor(score), Theme::danger()) << score;
}

TEST(WaveformBars, StepWidthAndPlayedSplit) {
    const std::vector<float> flat(160, 0.5f);
    // 160 values over 640 px give a step of 4 px per bar. Each bar is the step minus the 1.5 gap,
    // so 2.5 wide, and is centred on the rect's middle at y 20. With no progress, every bar counts
    // as played.
    auto bars = waveformBars(QRectF(0, 0, 640, 40), flat, std::nullopt, 1.5);
    ASSERT_EQ(bars.size(), 160u);
    EXPECT_DOUBLE_EQ(bars[1].rect.left(), 4);
    EXPECT_DOUBLE_EQ(bars[0].rect.width(), 2.5);
    EXPECT_DOUBLE_EQ(bars[0].rect.height(), 19);
    EXPECT_DOUBLE_EQ(bars[0].rect.center().y(), 20);
    EXPECT_TRUE(std::all_of(bars.begin(), bars.end(), [](const WaveBar& b) { return b.played; }));
    // At 320 px the step is 2, which leaves 0.5 after the gap; the bar is still drawn 1 px wide.
    EXPECT_DOUBLE_EQ(waveformBars(QRectF(0, 0, 320, 40), flat, std::nullopt, 1.5)[0].rect.width(), 1);

    // Progress 0.5 marks x 320, and a bar is played when its left edge lies left of that mark.
    bars = waveformBars(QRectF(0, 0, 640, 40), flat, 0.5, 1.5);
    const auto played = std::count_if(bars.begin(), bars.end(), [](const WaveBar& b) { return b.played; });
    EXPECT_EQ(played, 80);  // left edges 0 … 316 lie left of 320
    // At progress 0 no left edge lies left of x 0, so no bar is played, unlike the case with no
    // progress at all.
    bars = waveformBars(QRectF(0, 0, 640, 40), flat, 0.0, 1.5);
    EXPECT_TRUE(std::none_of(bars.begin(), bars.end(), [](const WaveBar& b) { return b.played; }));
    // A silent bar is still 1.5 high.
    EXPECT_DOUBLE_EQ(waveformBars(QRectF(0, 0, 100, 40), {0.0f}, std::nullopt, 1.5)[0].rect.height(), 1.5);
    EXPECT_TRUE(waveformBars(QRectF(0, 0, 100, 40), {}, std::nullopt, 1.5).empty());
}

TEST(RatingStars, HitTestingAcrossTheRow) {
    const QSizeF size = ratingStarsSize(1.0);
    const QRectF rect(QPointF(10, 0), size);
    // The first pixel, the last pixel and the middle of the row give stars 1, 5 and 3. Points left
    // of the rect or past its right end give 0, meaning no star.
    EXPECT_EQ(ratingStarAt(rect, QPointF(11, 5), 1.0), 1);
    EXPECT_EQ(ratingStarAt(rect, QPointF(10 + size.width() - 1, 5), 1.0), 5);
    EXPECT_EQ(ratingStarAt(rect, QPointF(10 + size.width() / 2, 5), 1.0), 3);
    EXPECT_EQ(ratingStarAt(rect, QPointF(5, 5), 1.0), 0);
    EXPECT_EQ(ratingStarAt(rect, QPointF(10 + size.width() + 30, 5), 1.0), 0);
}

TEST(Artwork, PlaceholderStartFollowsTheSeed) {
    // For one-character seeds the corner is the code point mod 4: 'a' is 97, giving 1, and 'b' is
    // 98, giving 2. An empty seed gives 0.
    EXPECT_EQ(placeholderCorner(QString()), 0);
    EXPECT_EQ(placeholderCorner(QStringLiteral("a")), 1);
    EXPECT_EQ(placeholderCorner(QStringLiteral("b")), 2);
    // 0x1F600 mod 4 is 0, while its leading UTF-16 unit 0xD83D mod 4 is 1, so reading units
    // instead of code points fails here.
    EXPECT_EQ(placeholderCorner(QStringLiteral("😀")), int(0x1F600 % 4));  // by code point, not UTF-16 unit
}

TEST(Sizes, ScaleWithTheZoom) {
    // Each size is its zoom-1 size times the zoom: 53.5×14 doubles exactly at zoom 2.
    EXPECT_EQ(energyBarSize(1.0), QSizeF(53.5, 14));
    EXPECT_EQ(energyBarSize(2.0), QSizeF(107, 28));
    EXPECT_EQ(iconButtonSize(1.5), QSizeF(39, 39));
    const QSizeF pill1 = pillSize(QStringLiteral("Cleared"), 1.0);
    const QSizeF pill2 = pillSize(QStringLiteral("Cleared"), 2.0);
    EXPECT_NEAR(pill2.width(), 2 * pill1.width(), 8);  // text advances round per size
    EXPECT_GT(pill1.width(), 16);
}

// Paints into an image and reports the colour at a point.
QColor paintedAt(const std::function<void(QPainter&)>& draw, QPoint at, QSize size = {120, 40}) {
    // The image starts fully transparent and premultiplied, so a pixel's alpha shows how much of
    // it the drawing covered.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own scope so it ends before the pixel is read.
        QPainter p(&image);
        draw(p);
    }
    return image.pixelColor(at);
}

TEST(EnergyBar, LightsBarsUpToTheValue) {
    // Ten bars 4 px wide with 1.5 px gaps fill 10 × 4 + 9 × 1.5 = 53.5, the width energyBarSize
    // gives at zoom 1, so bar 10 starts at 9 × 5.5 = 49.5.
    const Theme& t = Theme::named(QStringLiteral("neon"));
    // Bar 1 sits at x 0…4; bar 10 at x 49.5…53.5; both cover y 7 (zoom 1).
    auto bar = [&](int value, int x) {
        return paintedAt([&](QPainter& p) { energyBar(p, QRectF(0, 0, 60, 14), value, t, 1.0); }, QPoint(x, 7));
    };
    // Bar 1 lights from value 1 and bar 10 from value 10. Value 15, above the bar count, still
    // lights bar 10.
    EXPECT_LT(bar(0, 2).alpha(), 40);   // unlit: white at 0.1
    EXPECT_GT(bar(1, 2).alpha(), 200);  // lit: the accent gradient
    EXPECT_LT(bar(9, 51).alpha(), 40);
    EXPECT_GT(bar(10, 51).alpha(), 200);
    EXPECT_GT(bar(15, 51).alpha(), 200);
}

TEST(Pill, FilledAndOutlinedForms) {
    const Theme& t = Theme::named(QStringLiteral("aurora"));
    const QSizeF size = pillSize(QStringLiteral("W"), 1.0);
    const QRectF r(QPointF(0, 0), size);
    // Near the left end, inside the capsule but clear of the text.
    const QPoint probe(int(size.height() / 2), int(size.height() / 2));
    const QColor filled = paintedAt(
        [&](QPainter& p) {
            // Per the expectations below, the options' second member selects the filled form
            // (true) or the outlined one (false).
            pill(p, r, QStringLiteral("W"), {std::nullopt, true}, t, 1.0);
        },
        probe);
    const QColor outlined = paintedAt(
        [&](QPainter& p) {
            pill(p, r, QStringLiteral("W"), {std::nullopt, false}, t, 1.0);
        },
        probe);
    EXPECT_GT(filled.alpha(), 240);
    EXPECT_NEAR(filled.red(), t.accent2.red(), 3);
    EXPECT_LT(outlined.alpha(), 60);  // accent2 at 0.14
}

}  // namespace

// Glass copied from its kept picture gives the pixels drawn afresh (but for the rounding of
// two blends in 8 bits: at most 2 steps per channel), for each look kept apart, at whole and
// fractional places.
TEST(Glass, TheKeptPictureGivesThePixelsDrawnAfresh) {
    // Returns the largest difference, over every pixel and all four channels, between two images
    // of the same size.
    const auto farthest = [](const QImage& a, const QImage& b) {
        int most = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                 std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
            }
        return most;
    };
    // One ground is opaque and one transparent, so blending onto a colour and onto nothing are
    // each compared.
    const QColor grounds[] = {QColor(20, 24, 40), Qt::transparent};
    // A large panel, a small one, and the large one at fractional coordinates, where the picture
    // lands between pixels.
    const QRectF places[] = {QRectF(7, 5, 300, 88), QRectF(7, 5, 33, 20), QRectF(7.5, 5.25, 300, 88)};
    for (int round = 0; round < 2; ++round)  // the second takes the kept pictures
        for (const Theme& theme : Theme::all())
            for (const QColor& ground : grounds)
                for (const QRectF& place : places) {
                    SCOPED_TRACE(theme.name.toStdString() + " at " + std::to_string(place.x()) + " " +
                                 std::to_string(int(place.width())) + " round " + std::to_string(round));
                    QImage kept(320, 100, QImage::Format_ARGB32_Premultiplied), afresh(kept.size(), kept.format());
                    kept.fill(ground);
                    afresh.fill(ground);
                    {
                        QPainter p(&kept);
                        // Both painters get the same offset, so the kept picture is also checked
                        // under a translated painter.
                        p.translate(3, 2);
                        glass(p, place, 14, theme);
                    }
                    {
                        QPainter p(&afresh);
                        p.translate(3, 2);
                        glassAfresh(p, place, 14, theme);
                    }
                    EXPECT_LE(farthest(kept, afresh), 2);
                }
}
