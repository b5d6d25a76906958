/*
 * Tests UIState on the KitTest fixture: how a new instance reads and rewrites its stored zoom, how
 * the theme id is kept apart from the theme drawn, and how zoom setters and steps clamp to the
 * 0.85–2.0 range, announce themselves and write to QSettings. The later tests use the fixture's
 * shared ui() instance, while the first two build fresh UIState objects so they read what was
 * stored just before.
 */
#include <QFontInfo>
#include <QSettings>
#include <QSignalSpy>
#include <cmath>
#include <limits>

#include "support/kit_fixture.h"

namespace {

using UIStateTest = KitTest;

struct StartCase {
    QVariant storedZoom;  // invalid: absent
    double zoom;
};

TEST_F(UIStateTest, StartReadsOnlyFiniteZoomsInRange) {
    const double inf = std::numeric_limits<double>::infinity();
    const StartCase cases[] = {
        {QVariant(), 1.0}, {0.5, 1.0},          {2.5, 1.0},
        {inf, 1.0},        {std::nan(""), 1.0}, {QStringLiteral("abc"), 1.0},
        {0.85, 0.85},      {2.0, 2.0},          {QStringLiteral("1.3"), 1.3},  // the INI backend keeps texts
    };
    // Each case starts from empty settings, so cases cannot leak into each other; an invalid
    // storedZoom means the key is left out.
    for (const StartCase& c : cases) {
        QSettings settings;
        settings.clear();
        if (c.storedZoom.isValid()) settings.setValue(UIState::zoomKey, c.storedZoom);
        // An old plain "zoom" entry is written every time; since an absent zoomKey still yields
        // 1.0 and not 1.7, it is never read, only removed.
        settings.setValue(QStringLiteral("zoom"), 1.7);
        settings.sync();
        UIState state;
        SCOPED_TRACE(c.storedZoom.toString().toStdString());
        EXPECT_DOUBLE_EQ(state.zoom(), c.zoom);
        QSettings after;
        EXPECT_FALSE(after.contains(QStringLiteral("zoom")));
        // The settled zoom, fallback or not, is written back under zoomKey on start.
        EXPECT_DOUBLE_EQ(after.value(UIState::zoomKey).toDouble(), c.zoom);
    }
}

TEST_F(UIStateTest, AnyThemeIdIsKeptAndAnUnknownOneDrawsTheFirstTheme) {
    EXPECT_EQ(ui().themeID(), QStringLiteral("neon"));
    QSettings().setValue(UIState::themeKey, QStringLiteral("retro"));
    UIState fromRetro;
    EXPECT_EQ(fromRetro.themeID(), QStringLiteral("retro"));
    // themeID() keeps the stored text as it is, while theme() draws the first theme for an id it
    // does not know.
    EXPECT_EQ(fromRetro.theme().id, QStringLiteral("neon"));
    EXPECT_EQ(QSettings().value(UIState::themeKey).toString(), QStringLiteral("retro"));  // not written back
    QSettings().setValue(UIState::themeKey, QStringLiteral("solar"));
    UIState fromSolar;
    EXPECT_EQ(fromSolar.themeID(), QStringLiteral("solar"));

    QSignalSpy spy(&ui(), &UIState::themeChanged);
    ui().setThemeID(QStringLiteral("Mystery"));
    // One signal per assignment, and the unknown id is stored as given.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(ui().themeID(), QStringLiteral("Mystery"));
    EXPECT_EQ(ui().theme().id, QStringLiteral("neon"));
    EXPECT_EQ(QSettings().value(UIState::themeKey).toString(), QStringLiteral("Mystery"));
}

TEST_F(UIStateTest, ZoomStepsWalkTheTenthGrid) {
    ui().setZoom(0.85);
    std::vector<double> seen;
    // From 0.85 the first step lands on 1.0, then each step adds 0.1 up to 2.0, where it stops;
    // the 1e-12 tolerance is needed because tenths are not exact in binary.
    for (int i = 0; i < 12; ++i) {
        ui().zoomIn();
        seen.push_back(ui().zoom());
    }
    const std::vector<double> up = {1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 1.9, 2.0, 2.0};
    ASSERT_EQ(seen.size(), up.size());
    for (size_t i = 0; i < up.size(); ++i) EXPECT_NEAR(seen[i], up[i], 1e-12) << i;
    seen.clear();
    for (int i = 0; i < 13; ++i) {
        ui().zoomOut();
        seen.push_back(ui().zoom());
    }
    const std::vector<double> down = {1.9, 1.8, 1.7, 1.6, 1.5, 1.4, 1.3, 1.2, 1.1, 1.0, 0.9, 0.85, 0.85};
    for (size_t i = 0; i < down.size(); ++i) EXPECT_NEAR(seen[i], down[i], 1e-12) << i;

    // Off the grid, the results match rounding to the nearest tenth before stepping: 1.04 goes to
    // 1.0, then 1.1 up or 0.9 down.
    ui().setZoom(1.04);
    ui().zoomIn();
    EXPECT_NEAR(ui().zoom(), 1.1, 1e-12);
    ui().setZoom(1.04);
    ui().zoomOut();
    EXPECT_NEAR(ui().zoom(), 0.9, 1e-12);
}

TEST_F(UIStateTest, AssignmentsClampNotifyAndStore) {
    QSignalSpy spy(&ui(), &UIState::zoomChanged);
    ui().setZoom(3.0);
    EXPECT_EQ(ui().zoom(), 2.0);
    EXPECT_EQ(QSettings().value(UIState::zoomKey).toDouble(), 2.0);
    ui().zoomIn();  // unchanged, still announced and written
    // Counting: setZoom(3.0) is one signal and the clamped zoomIn a second.
    EXPECT_EQ(spy.count(), 2);
    ui().setZoom(0.5);
    EXPECT_EQ(ui().zoom(), 0.85);
    EXPECT_EQ(QSettings().value(UIState::zoomKey).toDouble(), 0.85);
    ui().setZoom(std::nan(""));
    EXPECT_EQ(ui().zoom(), 0.85);
    ui().actualSize();
    EXPECT_EQ(ui().zoom(), 1.0);
    // 3.0, zoomIn, 0.5 and actualSize give four signals, so NaN, which leaves 0.85 in place, emits
    // none.
    EXPECT_EQ(spy.count(), 4);
}

TEST_F(UIStateTest, LabelsControlSizeAndScaledSizes) {
    const struct {
        double zoom;
        const char* label;
    } labels[] = {{0.85, "85%"}, {1.0, "100%"}, {1.15, "115%"}, {2.0, "200%"}};
    for (const auto& c : labels) {
        ui().setZoom(c.zoom);
        EXPECT_EQ(ui().zoomLabel(), QLatin1String(c.label));
    }
    ui().setZoom(1.45);
    EXPECT_EQ(ui().controlSize(), UIState::ControlSize::regular);
    ui().setZoom(1.5);
    EXPECT_EQ(ui().controlSize(), UIState::ControlSize::large);

    ui().setZoom(0.85);
    EXPECT_DOUBLE_EQ(ui().z(10), 8.5);
    // Each side is scaled and rounded with halves up: 10 × 0.85 = 8.5 gives 9, 30 × 0.85 = 25.5
    // gives 26, while 17 and 34 are exact.
    EXPECT_EQ(ui().pad(10, 20, 30, 40), QMargins(9, 17, 26, 34));
    ui().setZoom(1.2);
    const QFont f = ui().font(13);
    EXPECT_NEAR(QFontInfo(f).pixelSize(), 16, 1);  // 15.6 pixels, rounded by the font engine
    // 13 × 1.2 = 15.6 pixels, held as 11.7 points at 96 pixels to 72 points.
    EXPECT_NEAR(f.pointSizeF() * 96.0 / 72.0, 15.6, 1e-9);
    EXPECT_EQ(QFontInfo(f).family(), QStringLiteral("Lato"));
}

}  // namespace
