// The small controls the screens share: the link button, the symbol view, the segmented
// picker, the switch and the glass around a screen's content.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "support/kit_fixture.h"
#include "support/painted_text.h"
#include "ui/kit/link_button.h"
#include "ui/kit/panels.h"
#include "ui/kit/screen_glass.h"
#include "ui/kit/segmented_picker.h"
#include "ui/kit/switch_toggle.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/theme.h"

namespace {

using SharedControlsTest = KitTest;

// The single ellipsis character that elided texts end with; checks compare against it with
// endsWith, so an ending of three periods would not count.
const QString elisionMark = QStringLiteral("…");

// The spy's count moves 1 (pointer), 2 (Space after Tab) and then stays 2 once disabled. The
// underline shows only for focus that came from the keyboard, and disabling drops it.
TEST_F(SharedControlsTest, LinkButtonClicksByPointerAndKeyboardUnderlinesOnFocusAndFollowsTheTheme) {
    QWidget host;
    // A QLabel takes no focus by default, so StrongFocus makes it the stop from which Tab reaches
    // the link.
    auto* before = new QLabel(QStringLiteral("x"), &host);
    before->setFocusPolicy(Qt::StrongFocus);
    auto* link = new LinkButton(QStringLiteral("Show all"), {}, &host);
    // Moving the link down keeps the two widgets from overlapping, so a click at the link's centre
    // lands on the link.
    link->move(0, 30);
    host.show();
    host.activateWindow();
    // Focus and key events need an active window; without this wait, hasFocus and the Space press
    // could fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    // The spy is made after showing, so its count starts at zero before the first click.
    QSignalSpy clicked(link, &QAbstractButton::clicked);

    QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    EXPECT_EQ(clicked.count(), 1);

    // Tab reaches it; Space presses it; the link focused from the keyboard is underlined.
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(link->hasFocus());
    QTest::keyClick(link, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 2);
    // The link paints its text as one run; the recorder captures that run's font, whose underline
    // shows how focus arrived.
    const std::vector<painted::Text> focused = painted::of(*link);
    ASSERT_EQ(focused.size(), 1u);
    EXPECT_TRUE(focused[0].font.underline());
    // Focus a window hands over on opening shows no underline.
    before->setFocus();
    // Focus given with ActiveWindowFocusReason, as when a window opens, must not underline.
    link->setFocus(Qt::ActiveWindowFocusReason);
    ASSERT_TRUE(link->hasFocus());
    EXPECT_FALSE(painted::of(*link)[0].font.underline());
    // Tab leaves the link for the label and Tab comes back, so the link has keyboard focus again.
    // The later check after disabling then starts from an underlined link.
    QTest::keyClick(link, Qt::Key_Tab);
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(link->hasFocus());

    // Disabled it takes no click.
    link->setEnabled(false);
    QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
    // Still 2: the click on the disabled link emitted nothing.
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_FALSE(painted::of(*link)[0].font.underline());

    // The colour is the accent unless told, and follows a change of theme.
    const struct {
        // An empty Color means the theme's accent; a function gives a colour taken from whichever
        // theme is current.
        LinkButton::Color color;
        // The colour the button must report under a given theme.
        QColor (*expected)(const Theme&);
    } colours[] = {
        {{}, [](const Theme& t) { return t.accent; }},
        {[](const Theme& t) { return t.accent2; }, [](const Theme& t) { return t.accent2; }},
    };
    // Each colour is tried under both themes, with the button built after the switch.
    for (const auto& c : colours)
        for (const char* theme : {"neon", "aurora"}) {
            ui().setThemeID(QString::fromLatin1(theme));
            const LinkButton coloured(QStringLiteral("Open"), {.color = c.color});
            EXPECT_EQ(coloured.color(), c.expected(ui().theme())) << theme;
        }
    // The two accents must differ, or the loop could not tell a colour that follows the theme from
    // a fixed one.
    EXPECT_NE(Theme::named(QStringLiteral("neon")).accent, Theme::named(QStringLiteral("aurora")).accent);
}

TEST_F(SharedControlsTest, LinkButtonSizeFollowsTheZoomAndItsTextElidesWhenNarrow) {
    const struct {
        LinkButton::Style style;
        bool grows;
    } cases[] = {
        {{}, true},
        {{.size = 11, .weight = kit::Weight::medium, .margin = 1}, true},
        {{.size = 13, .followsZoom = false}, false},
    };
    for (const auto& c : cases) {
        ui().setZoom(1.0);
        LinkButton link(QStringLiteral("Replace Artwork…"), c.style);
        const QSize atOne = link.sizeHint();
        // The minimum equals the natural size at zoom 1.
        EXPECT_EQ(link.minimumSizeHint(), atOne);
        // The zoom changes after construction, so the next sizeHint must read the new zoom.
        ui().setZoom(2.0);
        const QSize atTwo = link.sizeHint();
        if (c.grows) {
            // A 6 px slack absorbs text-metric rounding: a width of 100 at zoom 1 accepts 194 to
            // 206 at zoom 2.
            EXPECT_NEAR(atTwo.width(), 2 * atOne.width(), 6) << c.style.size;
            EXPECT_NEAR(atTwo.height(), 2 * atOne.height(), 6) << c.style.size;
        } else {
            EXPECT_EQ(atTwo, atOne);
        }

        // At its size the text is whole; squeezed, it ends in "…" inside the button.
        link.resize(atTwo);
        EXPECT_FALSE(link.isElided());
        EXPECT_EQ(painted::of(link).at(0).text, QStringLiteral("Replace Artwork…"));
        // Half the width leaves too little room, so the text must elide and still end inside the
        // button's width (plus half a pixel).
        link.resize(atTwo.width() / 2, atTwo.height());
        EXPECT_TRUE(link.isElided());
        const std::vector<painted::Text> squeezed = painted::of(link);
        ASSERT_EQ(squeezed.size(), 1u);
        EXPECT_TRUE(squeezed[0].text.endsWith(elisionMark)) << squeezed[0].text.toStdString();
        EXPECT_LE(squeezed[0].box.right(), link.width() + 0.5);
    }
}

// A slot of 0 gives a square of size×zoom. A slot widens only the frame, for example size 16 with
// slot 24 at 1.5 gives 36×24.
TEST_F(SharedControlsTest, SymbolViewFollowsTheZoomAndDrawsItsSymbolCentredNeverCut) {
    const struct {
        double size, slot;
        double zoom;
        QSize hint;
    } hints[] = {
        {13, 0, 1.0, {13, 13}},  {13, 0, 2.0, {26, 26}},  {18, 22, 1.0, {22, 18}},
        {18, 22, 2.0, {44, 36}}, {16, 24, 1.5, {36, 24}},
    };
    for (const auto& c : hints) {
        ui().setZoom(c.zoom);
        // The arguments are the symbol, its size, no colour, no parent and the slot.
        SymbolView view(QStringLiteral("doc"), c.size, std::nullopt, nullptr, c.slot);
        EXPECT_EQ(view.sizeHint(), c.hint) << c.size << " at " << c.zoom;
        EXPECT_EQ(view.minimumSizeHint(), c.hint);
        view.resize(view.sizeHint());
        // At its hint the symbol fills the height and sits centred across: for 36×24, height 24
        // and centre x 18.
        const QRectF drawn = view.symbolRect();
        EXPECT_DOUBLE_EQ(drawn.height(), c.hint.height());
        EXPECT_DOUBLE_EQ(drawn.center().x(), c.hint.width() / 2.0);
    }

    // A frame larger than the size keeps the symbol at its size; a smaller one shrinks it.
    ui().setZoom(1.0);
    // Size 16 at zoom 1, reused for the frame cases and the colour calls below.
    SymbolView view(QStringLiteral("doc"), 16);
    const struct {
        QSize frame;
        QRectF drawn;
    } frames[] = {{{40, 30}, {12, 7, 16, 16}}, {{10, 30}, {0, 10, 10, 10}}, {{16, 16}, {0, 0, 16, 16}}};
    for (const auto& f : frames) {
        view.resize(f.frame);
        EXPECT_EQ(view.symbolRect(), f.drawn) << f.frame.width() << "×" << f.frame.height();
    }

    view.setSymbol(QStringLiteral("play.fill"), Theme::danger());
    EXPECT_EQ(view.symbol(), "play.fill");
    EXPECT_EQ(view.color(), Theme::danger());
    // A nullopt colour clears the one set before.
    view.setSymbol(QStringLiteral("doc"), std::nullopt);
    EXPECT_FALSE(view.color().has_value());

    // A colour taken from the theme follows a change of theme; an empty one is the gradient.
    const SymbolView::ColorOf accent2 = [](const Theme& t) { return t.accent2; };
    view.setSymbol(QStringLiteral("doc"), accent2);
    for (const char* theme : {"neon", "aurora"}) {
        ui().setThemeID(QString::fromLatin1(theme));
        EXPECT_EQ(view.color(), Theme::named(QString::fromLatin1(theme)).accent2) << theme;
    }
    // The two themes' accent2 must differ for the loop above to prove anything.
    EXPECT_NE(Theme::named(QStringLiteral("neon")).accent2, Theme::named(QStringLiteral("aurora")).accent2);
    // An empty ColorOf leaves no colour, like nullopt.
    view.setSymbol(QStringLiteral("doc"), SymbolView::ColorOf{});
    EXPECT_FALSE(view.color().has_value());
    view.setSymbol(QStringLiteral("doc"), Theme::danger());
    EXPECT_EQ(view.color(), Theme::danger());
}

TEST_F(SharedControlsTest, SegmentedPickerChoosesByClickAndArrowsAndElidesWhenNarrow) {
    SegmentedPicker picker({QStringLiteral("Edit"), QStringLiteral("Raw Tags"), QStringLiteral("History")});
    picker.resize(picker.sizeHint());
    picker.show();
    QSignalSpy chosen(&picker, &SegmentedPicker::chosen);

    // Each step: a click on a segment or a key, then the segment chosen and what was announced.
    const struct {
        // A click of −1 means the step presses key instead; announced lists the indices emitted by
        // chosen.
        int click;  // -1: press `key`
        Qt::Key key;
        int current;
        QList<int> announced;
    } steps[] = {
        {2, {}, 2, {2}},
        {2, {}, 2, {}},  // the chosen one again: nothing new
        {-1, Qt::Key_Left, 1, {1}},
        {-1, Qt::Key_Left, 0, {0}},
        {-1, Qt::Key_Left, 0, {}},  // the first stays
        {-1, Qt::Key_Right, 1, {1}},
    };
    for (const auto& s : steps) {
        // The spy is cleared each step, so announced holds only this step's signals.
        chosen.clear();
        if (s.click >= 0)
            QTest::mouseClick(&picker, Qt::LeftButton, {}, picker.segmentRect(s.click).center());
        else
            QTest::keyClick(&picker, s.key);
        EXPECT_EQ(picker.current(), s.current);
        QList<int> announced;
        // The first signal argument is the chosen segment's index.
        for (const QList<QVariant>& signal : chosen) announced.append(signal.at(0).toInt());
        EXPECT_EQ(announced, s.announced) << s.current;
    }
    chosen.clear();
    picker.setCurrent(2);  // a choice from the caller is shown, not announced
    EXPECT_EQ(picker.current(), 2);
    EXPECT_EQ(chosen.count(), 0);
    // StrongFocus lets the picker take focus by Tab and by click, so the arrow keys reach it.
    EXPECT_EQ(picker.focusPolicy(), Qt::StrongFocus);

    for (double zoom : {1.0, 2.0}) {
        ui().setZoom(zoom);
        // The height is ui().zi(28) at each zoom, read again after the change.
        EXPECT_EQ(picker.sizeHint().height(), ui().zi(28)) << zoom;
        // At its smallest every text is whole; narrower, the long ones end in "…" inside
        // their segments.
        picker.resize(picker.minimumSizeHint());
        for (int i = 0; i < 3; ++i) EXPECT_EQ(picker.shownText(i), picker.segments()[i]) << zoom;
        // Half the minimum width forces elision; "History", the last segment, must end in the
        // ellipsis.
        picker.resize(picker.minimumSizeHint().width() / 2, picker.height());
        EXPECT_TRUE(picker.shownText(2).endsWith(elisionMark)) << picker.shownText(2).toStdString();
        for (const painted::Text& t : painted::of(picker)) {
            // The text's centre gives its segment when the segments are taken as equal thirds:
            // width 300 and centre x 250 gives 250·3/300 = 2.
            const int segment = int(t.box.center().x() * 3 / picker.width());
            EXPECT_GE(t.box.left(), picker.segmentRect(segment).left() - 0.5) << t.text.toStdString();
            // Each run must stay inside its segment, with 0.5 px slack on the left and 1.5 px on
            // the right.
            EXPECT_LE(t.box.right(), picker.segmentRect(segment).right() + 1.5) << t.text.toStdString();
        }
    }
}

TEST_F(SharedControlsTest, SwitchFlipsByAClickAnywhereOnItOrSpaceAndShowsItsWholeText) {
    SwitchToggle toggle(QStringLiteral("Hide songs with no issues"));
    toggle.resize(toggle.sizeHint());
    toggle.show();
    // Space needs an active window and focus, so the wait comes before any input.
    toggle.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&toggle));
    QSignalSpy toggled(&toggle, &QCheckBox::toggled);
    // On its text as on its track; then Space with the focus on it.
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(toggle.width() - 3, toggle.height() / 2));
    EXPECT_TRUE(toggle.isChecked());
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, toggle.trackRect().center().toPoint());
    EXPECT_FALSE(toggle.isChecked());
    toggle.setFocus();
    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_TRUE(toggle.isChecked());
    // Three flips give three toggled signals, two from pointer clicks and one from Space.
    EXPECT_EQ(toggled.count(), 3);

    for (double zoom : {1.0, 2.0}) {
        ui().setZoom(zoom);
        // The font is set again per zoom, so the size hint and track grow with it.
        toggle.setFont(ui().font(13));
        toggle.resize(toggle.sizeHint());
        EXPECT_EQ(toggle.trackRect().height(), ui().z(17)) << zoom;
        EXPECT_GE(toggle.height(), toggle.trackRect().height()) << zoom;
        const std::vector<painted::Text> texts = painted::of(toggle);
        ASSERT_EQ(texts.size(), 1u) << zoom;
        EXPECT_EQ(texts[0].text, toggle.text()) << zoom;
        // The single text run starts after the track and ends within the widget, so the whole text
        // shows.
        EXPECT_GT(texts[0].box.left(), toggle.trackRect().right()) << zoom;
        EXPECT_LE(texts[0].box.right(), toggle.width() + 0.5) << zoom;
    }
}

TEST_F(SharedControlsTest, ScreenGlassHoldsItsContentEdgeToEdgeAtEveryZoom) {
    for (double zoom : {1.0, 2.0}) {
        ui().setZoom(zoom);
        auto* content = new QLabel(QStringLiteral("content"));
        // around parents content to the new panel, so deleting the panel frees both; a fresh label
        // is needed each pass.
        GlassPanel* panel = ScreenGlass::around(content, 20);
        panel->resize(300, 200);
        panel->show();
        // Geometry may be applied after show, so this waits until the content fills the panel;
        // qWaitFor returns false on timeout.
        EXPECT_TRUE(QTest::qWaitFor([&] { return content->geometry() == panel->rect(); })) << zoom;
        EXPECT_EQ(content->parentWidget(), panel);
        EXPECT_EQ(content->geometry(), panel->rect()) << zoom;
        EXPECT_DOUBLE_EQ(panel->cornerRadius(), 20);
        // cornerRadius stays in design points (20), while radiusPx scales with the zoom: 40 at
        // zoom 2.
        EXPECT_DOUBLE_EQ(panel->radiusPx(), 20 * zoom);
        delete panel;
    }
}

}  // namespace
