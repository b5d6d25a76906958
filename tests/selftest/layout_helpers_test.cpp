// How the layout self-test finds the sidebar and measures a screen's height.
#include <gtest/gtest.h>

#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>
#include <functional>

#include "selftest/layout_self_test.h"
#include "support/app_fixture.h"
#include "ui/registration/registration_screen.h"

namespace {

// The vertical splitter comes first, and the horizontal one nested inside outer comes last, so the
// sidebar has to be found by orientation and order, not by position alone.
TEST(LayoutSidebar, IsTheFirstPaneOfTheFirstSideBySideSplitter) {
    QWidget root;
    root.resize(1000, 600);
    auto* layout = new QVBoxLayout(&root);
    auto* stacked = new QSplitter(Qt::Vertical);  // panes above each other: not the sidebar
    stacked->addWidget(new QLabel(QStringLiteral("top")));
    stacked->addWidget(new QLabel(QStringLiteral("bottom")));
    auto* outer = new QSplitter(Qt::Horizontal);
    auto* sidebar = new QLabel(QStringLiteral("sidebar"));
    auto* inner = new QSplitter(Qt::Horizontal);  // a later, nested splitter
    inner->addWidget(new QLabel(QStringLiteral("table")));
    inner->addWidget(new QLabel(QStringLiteral("inspector")));
    outer->addWidget(sidebar);
    outer->addWidget(inner);
    layout->addWidget(stacked);
    layout->addWidget(outer);
    root.show();
    outer->setSizes({240, 700});
    // Pane widths are read after the window is shown and settled; before that, the splitter sizes
    // are not laid out.
    LayoutSelfTest::settle(root);

    EXPECT_EQ(LayoutSelfTest::splitters(&root), (QList<QSplitter*>{stacked, outer, inner}));
    EXPECT_EQ(LayoutSelfTest::sidebarWidth(&root), sidebar->width());
    EXPECT_GT(sidebar->width(), 150);
    outer->setSizes({0, 940});  // folded away
    // A pane folded to zero width and a hidden pane both read 0, which is kept apart from -1.
    EXPECT_EQ(LayoutSelfTest::sidebarWidth(&root), 0);
    outer->setSizes({240, 700});
    sidebar->hide();
    EXPECT_EQ(LayoutSelfTest::sidebarWidth(&root), 0);

    QWidget plain;  // no side-by-side splitter at all
    new QSplitter(Qt::Horizontal, &plain);
    // Here the only side-by-side splitter has no panes, and the expected reading is -1.
    EXPECT_EQ(LayoutSelfTest::sidebarWidth(&plain), -1);
}

TEST(LayoutFittingHeight, IsTheHeightForTheWidth) {
    QWidget wrapping;
    auto* layout = new QVBoxLayout(&wrapping);
    layout->setContentsMargins(0, 0, 0, 0);
    // Every fourth character becomes a space, so the 400 characters can wrap at any width.
    auto* text = new QLabel(QString(400, QLatin1Char('x')).replace(QStringLiteral("xxxx"), QStringLiteral("xxx ")));
    text->setWordWrap(true);
    layout->addWidget(text);
    ASSERT_TRUE(wrapping.hasHeightForWidth());
    EXPECT_EQ(LayoutSelfTest::fittingHeight(wrapping, 900), wrapping.heightForWidth(900));
    // Wrapping at 200 pixels takes more lines than at 900, so the fitting height must grow.
    EXPECT_GT(LayoutSelfTest::fittingHeight(wrapping, 200), LayoutSelfTest::fittingHeight(wrapping, 900));
}

// The Copyright Prep screen scrolls: it asks for no height of its own. A fixed or minimum
// height planted on it, or a size policy that keeps it from shrinking, makes the check fail.
class RegistrationHeightCheck : public AppTest {};

TEST_F(RegistrationHeightCheck, FailsOnAnyHeightTheScreenHolds) {
    const struct {
        const char* plant;
        std::function<void(QWidget&)> apply;
        bool passes;
    } cases[] = {
        {"nothing", [](QWidget&) {}, true},
        {"a fixed height", [](QWidget& w) { w.setFixedHeight(700); }, false},
        {"a minimum height", [](QWidget& w) { w.setMinimumHeight(300); }, false},
        {"a size policy that never shrinks",
         [](QWidget& w) { w.setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); }, false},
    };
    // Each case builds a fresh screen, so a planted size cannot leak into the next case.
    for (const auto& c : cases) {
        RegistrationScreen screen(app());
        c.apply(screen);
        QStringList details;
        bool passed = false;
        LayoutSelfTest::registrationHeight(
            [&](const QString& label, bool pass, const QString& detail) {
                // The 2.0 passed below is the scale the label reports as 200%.
                EXPECT_EQ(label, "Copyright Prep at 200%: no fixed height that can push the window chrome away");
                passed = pass;
                details << detail;
            },
            screen, 2.0);
        // The check must report exactly once per call.
        ASSERT_EQ(details.size(), 1) << c.plant;
        EXPECT_EQ(passed, c.passes) << c.plant << ": " << details.front().toStdString();
    }
}

}  // namespace
