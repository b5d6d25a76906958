// How the kit looks where a plain default would be unreadable or out of place: a disabled
// prominent button's label against its fill in every theme, and combo box drop-down lists
// drawn like the program's menus.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <cmath>

#include "support/kit_fixture.h"
#include "support/main_drain_check.h"
#include "ui/kit/combo_popup.h"
#include "ui/kit/paint.h"
#include "ui/kit/theme.h"
#include "ui/kit/ui_state.h"

namespace {

using LookTest = KitTest;

// WCAG's relative luminance and contrast ratio.
double luminance(QColor c) {
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double contrast(QColor a, QColor b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor over(QColor top, QColor bottom) {
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

TEST_F(LookTest, ADisabledProminentButtonKeepsItsLabelReadableInEveryTheme) {
    const double zoom = 2;  // glyph stems several pixels wide: their cores carry the text colour
    const QString label = QStringLiteral("Apply");
    const QSizeF size = kit::paint::neonButtonSize(label, zoom);
    for (const Theme& theme : Theme::all()) {
        // The places a button sits on: the window's gradient and a glass panel.
        for (const QColor& ground : {theme.bgTop, theme.bgMid, theme.bgBottom, over(theme.panel, theme.bgMid)}) {
            SCOPED_TRACE(testing::Message() << theme.id.toStdString() << " on " << ground.name().toStdString());
            QImage image(QSize(int(size.width()) + 40, int(size.height()) + 40), QImage::Format_RGB32);
            image.fill(ground);
            const QRectF rect(QPointF(20, 20), size);
            {
                QPainter p(&image);
                kit::paint::neonButton(p, rect, label, {.enabled = false}, theme, zoom);
            }
            // The fill just above the label, in the middle of the capsule.
            const QColor fill = image.pixelColor(int(rect.center().x()), int(rect.top() + 4 * zoom));
            double best = 1;
            const QRect text = rect.adjusted(14 * zoom, 7 * zoom, -14 * zoom, -7 * zoom).toRect();
            for (int y = text.top(); y <= text.bottom(); ++y)
                for (int x = text.left(); x <= text.right(); ++x)
                    best = std::max(best, contrast(image.pixelColor(x, y), fill));
            EXPECT_GE(best, 4.5);
        }
    }
}

TEST_F(LookTest, ComboDropDownsArePaintedLikeMenusAndFollowTheZoom) {
    styleWithTestState();
    for (const char* themeId : {"neon", "aurora"}) {
        ui().setThemeID(QString::fromLatin1(themeId));
        const Theme& theme = ui().theme();
        int rowAtOne = 0;
        for (double zoom : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << themeId << " at zoom " << zoom);
            ui().setZoom(zoom);
            QComboBox combo;
            combo.addItems({QStringLiteral("All Genres"), QStringLiteral("Electronic"), QStringLiteral("Hip-Hop")});
            combo.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&combo));
            ASSERT_TRUE(qobject_cast<ComboPopupDelegate*>(combo.itemDelegate()));
            combo.showPopup();
            QAbstractItemView* view = combo.view();
            ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }));
            const int row = view->visualRect(combo.model()->index(2, 0)).height();
            EXPECT_GE(row, QFontMetrics(combo.font()).height());
            if (zoom == 1)
                rowAtOne = row;
            else
                EXPECT_NEAR(row, 2 * rowAtOne, 3);
            // A row the pointer is not on shows the menu's fill, not the list's plain base.
            const QRect last = view->visualRect(combo.model()->index(2, 0));
            const QImage shot = view->viewport()->grab().toImage();
            const QColor seen = shot.pixelColor(last.right() - 2, last.top() + 2);
            EXPECT_NEAR(seen.red(), theme.bgMid.red(), 3);
            EXPECT_NEAR(seen.green(), theme.bgMid.green(), 3);
            EXPECT_NEAR(seen.blue(), theme.bgMid.blue(), 3);
            combo.hidePopup();
        }
    }
}

}  // namespace

// The main of this program lets work left on the pool end before its application object goes.
CADENZO_CHECK_MAIN_DRAINS_THE_POOL(KitTestMain)
