#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

#include "support/kit_fixture.h"
#include "support/painted_text.h"
#include "ui/kit/badges.h"
#include "ui/kit/buttons.h"
#include "ui/kit/display_views.h"
#include "ui/kit/panels.h"
#include "ui/kit/symbol_view.h"
#include "ui/kit/toast_view.h"
#include "ui/kit/zoom_control.h"

namespace {

using ControlsTest = KitTest;

TEST_F(ControlsTest, ZoomControlEnablesStepsAndKeepsItsSize) {
    ZoomControl control;
    control.show();
    const QSize atOne = control.sizeHint();
    const struct {
        double zoom;
        bool out, in;
        const char* label;
    } cases[] = {{0.85, false, true, "85%"}, {1.0, true, true, "100%"}, {2.0, true, false, "200%"}};
    for (const auto& c : cases) {
        ui().setZoom(c.zoom);
        EXPECT_EQ(control.zoomOutButton()->isEnabled(), c.out) << c.zoom;
        EXPECT_EQ(control.zoomInButton()->isEnabled(), c.in) << c.zoom;
        EXPECT_EQ(control.actualSizeButton()->text(), QLatin1String(c.label));
    }
    EXPECT_EQ(control.sizeHint(), atOne);  // not zoomed
    EXPECT_EQ(control.layout()->contentsMargins(), QMargins(8, 3, 8, 3));
    EXPECT_EQ(control.zoomInButton()->toolTip(), QStringLiteral("Zoom In (Ctrl++)"));

    ui().setZoom(1.0);
    QSignalSpy zoomed(&ui(), &UIState::zoomChanged);
    QTest::mouseClick(control.actualSizeButton(), Qt::LeftButton);
    EXPECT_EQ(zoomed.count(), 1);  // assigned again even at 1.0
    QTest::mouseClick(control.zoomInButton(), Qt::LeftButton);
    EXPECT_NEAR(ui().zoom(), 1.1, 1e-12);
}

TEST_F(ControlsTest, ToastShowsUndoOnlyWhenOfferedAndScalesItsPadding) {
    for (bool isError : {false, true})
        for (bool canUndo : {false, true}) {
            ToastView view(Toast(QStringLiteral("Deleted “Night Drive”"), isError, canUndo));
            EXPECT_EQ(view.undoButton() != nullptr, canUndo);
        }
    ToastView view(Toast(QStringLiteral("Deleted"), false, true));
    QSignalSpy undo(&view, &ToastView::undoRequested);
    QSignalSpy close(&view, &ToastView::closeRequested);
    view.show();
    QTest::mouseClick(view.undoButton(), Qt::LeftButton, {}, view.undoButton()->rect().center());
    QTest::mouseClick(view.closeButton(), Qt::LeftButton);
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(close.count(), 1);
    EXPECT_EQ(view.layout()->contentsMargins(), QMargins(16, 10, 16, 10));
    ui().setZoom(2.0);
    EXPECT_EQ(view.layout()->contentsMargins(), QMargins(32, 20, 32, 20));
    EXPECT_DOUBLE_EQ(view.radiusPx(), 60);
}

// The symbol leading a toast says how the action ended: a tick only for what was done for
// good; what lasts only for now (a backup that goes with the temporary catalogue) once carried
// the same tick.
TEST_F(ControlsTest, AToastIsMarkedByHowTheActionEnded) {
    const struct {
        bool isError, provisional;
        const char* symbol;
        QColor color;
    } cases[] = {
        {false, false, "checkmark.circle.fill", Theme::ok()},
        {false, true, "clock", Theme::warn()},
        {true, false, "exclamationmark.triangle.fill", Theme::danger()},
    };
    for (const auto& c : cases) {
        ToastView view(Toast(QStringLiteral("Backup saved"), c.isError, false, c.provisional));
        const auto* mark = view.findChild<SymbolView*>();
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->symbol(), QLatin1String(c.symbol)) << c.symbol;
        EXPECT_EQ(mark->color(), c.color) << c.symbol;
    }
}

// A long notice ends after two lines; a failure is shown whole, its reason being what the
// user acts on.
TEST_F(ControlsTest, ALongNoticeEndsAfterTwoLinesAndAFailureIsShownWhole) {
    QString message;
    for (int i = 0; i < 60; ++i) message += QStringLiteral("word%1 ").arg(i);
    ToastView notice(Toast(message, false, false));
    const QStringList lines = notice.shownMessage().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
    ToastView failure(Toast(message, true, false));
    const QStringList all = failure.shownMessage().split(QLatin1Char('\n'));
    EXPECT_GT(all.size(), 2);
    EXPECT_FALSE(failure.shownMessage().contains(QChar(0x2026)));
    EXPECT_EQ(all.join(QLatin1Char(' ')).simplified(), message.simplified());
    ToastView shortOne(Toast(QStringLiteral("Saved"), false, false));
    EXPECT_EQ(shortOne.shownMessage(), QStringLiteral("Saved"));
}

// At zoom 2 in a laptop's window a notice that goes on to say why, or what followed, wraps
// whole as a failure does: the restore's lost its second half ("…sqlite; the d…"). One
// that only says what was done keeps to two lines.
TEST_F(ControlsTest, ANoticeThatCarriesACauseWrapsWholeAtZoomTwo) {
    ui().setZoom(2.0);
    const QString longName = QStringLiteral(
        "“The Complete Midnight Protocol Sessions, Deluxe Anniversary Edition, "
        "Remastered and Expanded with Bonus Tracks”");
    const struct {
        const char* what;
        QString message;
        bool whole;
    } cases[] = {
        {"a restore that kept the damaged catalogue aside",
         QStringLiteral("Restored catalog from Cadenzo_2026-03-07_10-00-00_manual.sqlite; the damaged catalog was "
                        "kept as “Damaged/Cadenzo_2026-03-07_10-00-00_before-restore.sqlite” in the Backups folder."),
         true},
        {"a batch that went on past a dash",
         QStringLiteral("Batch “Genre fix” applied — 1,240 catalog records, 1,240 files. Undo any time."), true},
        {"a second sentence",
         QStringLiteral("Stopped undoing “Genre fix” after 120 of 1,240 catalog records. The log says what went "
                        "back; Undo This Batch puts back the rest."),
         true},
        {"only what was done", QStringLiteral("Deleted ") + longName + QStringLiteral(" and ") + longName, false},
    };
    for (const auto& c : cases) {
        ToastView view(Toast(c.message, false, false));
        view.setAvailableWidth(700);  // the room a 1280-wide window's detail column gives it at zoom 2
        const QString shown = view.shownMessage();
        const QStringList lines = shown.split(QLatin1Char('\n'));
        if (c.whole) {
            EXPECT_FALSE(shown.contains(QChar(0x2026))) << c.what << ": " << shown.toStdString();
            EXPECT_EQ(QString(shown).remove(QRegularExpression(QStringLiteral("\\s"))).toStdString(),
                      QString(c.message).remove(QRegularExpression(QStringLiteral("\\s"))).toStdString())
                << c.what;
        } else {
            EXPECT_EQ(lines.size(), 2) << c.what;
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << c.what;
        }
    }
}

TEST_F(ControlsTest, AToastKeepsItsMessageClearOfTheCloseButtonInANarrowHost) {
    ui().setZoom(2.0);
    ToastView view(Toast(QStringLiteral("Backup saved: Cadenzo_2026-03-07_10-00-00_manual.sqlite"), false, false));
    view.setAvailableWidth(700);
    view.resize(view.sizeHint());
    view.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_LE(view.sizeHint().width(), 700);
    const QLabel* message = view.findChild<QLabel*>();
    ASSERT_TRUE(message);
    EXPECT_LE(message->geometry().right(), view.closeButton()->geometry().left());
    EXPECT_TRUE(view.shownMessage().simplified().startsWith(QStringLiteral("Backup saved: Cadenzo_")));
}

TEST_F(ControlsTest, RatingStarsClickRules) {
    const struct { int rating, star, result; } cases[] = {{3, 3, 0}, {3, 5, 5}, {3, 1, 1}, {0, 2, 2}, {5, 5, 0}};
    for (const auto& c : cases) {
        RatingStars stars(c.rating);
        stars.resize(stars.sizeHint());
        QSignalSpy edited(&stars, &RatingStars::ratingEdited);
        const double pitch = stars.width() / 5.0;
        QTest::mouseClick(&stars, Qt::LeftButton, {}, QPoint(int(pitch * (c.star - 1) + 3), stars.height() / 2));
        EXPECT_EQ(stars.rating(), c.result) << c.rating << " star " << c.star;
        ASSERT_EQ(edited.count(), 1);
        EXPECT_EQ(edited.at(0).at(0).toInt(), c.result);
    }
}

TEST_F(ControlsTest, SmallDisplaysTooltipsAndSizes) {
    EXPECT_EQ(EnergyBar(7).toolTip(), QStringLiteral("Energy 7 of 10"));
    EXPECT_EQ(EnergyBar(12).toolTip(), QStringLiteral("Energy 12 of 10"));
    HealthRing ring(72);
    EXPECT_EQ(ring.toolTip(), QStringLiteral("Metadata health 72%"));
    EXPECT_EQ(ring.color(), Theme::warn());
    ring.setScore(90);  // colour at once
    EXPECT_EQ(ring.color(), Theme::ok());
    ring.show();
    EXPECT_DOUBLE_EQ(ring.shown(), 0.9);  // animations are off in tests
    EXPECT_EQ(ring.sizeHint(), QSize(26, 26));
    ui().setZoom(1.5);
    EXPECT_EQ(ring.sizeHint(), QSize(39, 39));

    CamelotBadge empty((QString()));
    CamelotBadge coded(QStringLiteral("8A"));
    EXPECT_LT(empty.sizeHint().width(), coded.sizeHint().width());
    EXPECT_EQ(CamelotBadge::color(QStringLiteral("13A")), CamelotBadge::color(QStringLiteral("1A")));
}

TEST_F(ControlsTest, NeonButtonsAndEmptyStateActions) {
    EXPECT_TRUE(NeonButton(QStringLiteral("Save")).prominent());
    int first = 0, third = 0;
    EmptyState state(QStringLiteral("music.note.list"), QStringLiteral("No songs yet"), QStringLiteral("Add one."),
                     nullptr,
                     {{QStringLiteral("Add Song"), [&] { ++first; }},
                      {QStringLiteral("Import CSV"), {}},
                      {QStringLiteral("Sample Data"), [&] { ++third; }}});
    const auto buttons = state.actionButtons();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_TRUE(static_cast<NeonButton*>(buttons[0])->prominent());
    EXPECT_FALSE(static_cast<NeonButton*>(buttons[1])->prominent());
    EXPECT_FALSE(static_cast<NeonButton*>(buttons[2])->prominent());
    state.show();
    buttons[0]->click();
    buttons[1]->click();  // no operation: nothing happens
    buttons[2]->click();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(third, 1);
    EmptyState bare(QStringLiteral("tray.full"), QStringLiteral("Nothing"), QString());
    EXPECT_TRUE(bare.actionButtons().isEmpty());
}

// The empty Library's buttons at zoom 2 in a laptop's window read "Scan Audio F…" and "Load
// Sample …": a row of buttons too wide for its panel stacks them, each as wide as its words,
// and gives the row back once there is room.
TEST_F(ControlsTest, AnEmptyStatesButtonsKeepTheirWordsWhereTheirRowHasNoRoom) {
    ui().setZoom(2.0);
    const QStringList words = {QStringLiteral("New Song"), QStringLiteral("Scan Audio Folder…"),
                               QStringLiteral("Load Sample Data")};
    std::vector<EmptyState::Action> actions;
    for (const QString& label : words) actions.push_back({label, {}});
    QWidget host;
    auto* state = new EmptyState(QStringLiteral("music.note.list"), QStringLiteral("Your catalog is empty"),
                                 QStringLiteral("Add a song, scan a folder of audio or load the sample catalog."),
                                 &host, actions);
    host.show();
    for (const int width : {600, 1400, 600}) {
        host.resize(width, 900);
        state->setGeometry(host.rect());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QList<int> tops;
        for (QAbstractButton* button : state->actionButtons()) {
            const std::string where = std::to_string(width) + " px: " + button->text().toStdString();
            EXPECT_GE(button->width(), button->sizeHint().width()) << where;
            EXPECT_TRUE(state->rect().contains(QRect(button->mapTo(state, QPoint()), button->size()))) << where;
            EXPECT_EQ(painted::joined(painted::of(*button)), "[" + button->text().toStdString() + "]") << where;
            if (!tops.contains(button->mapTo(state, QPoint()).y())) tops << button->mapTo(state, QPoint()).y();
        }
        EXPECT_EQ(tops.size(), width > 1000 ? 1 : 3) << width << " px";  // one row where it fits
    }
}

// A low panel at zoom 2 (the inspector's "Select a song" under a tall list) leaves parts out
// rather than cut through them: first the icon, then the message goes to one line with "…",
// then the message goes; what shows has the height its text needs, at every height.
TEST_F(ControlsTest, AnEmptyStateShortOfRoomLeavesPartsOutAndCutsNoText) {
    const QString title = QStringLiteral("Select a song");
    const QString message = QStringLiteral(
        "Choose a song in the list to see and edit its details, credits, rights, "
        "deals and earnings.");
    ui().setZoom(2.0);
    QWidget host;
    host.resize(700, 900);
    auto* state = new EmptyState(QStringLiteral("hand.point.left.fill"), title, message, &host);
    host.show();
    QWidget* icon = state->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).front();
    bool sawIconAndWholeMessage = false;
    bool sawElided = false;
    bool sawTitleAlone = false;
    for (int height = 900; height >= 200; height -= 10) {
        state->setGeometry(0, 0, 700, height);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        bool whole = false;
        int labels = 0;
        for (const QLabel* label : state->findChildren<QLabel*>()) {
            if (!label->isVisible()) continue;
            ++labels;
            const int needs = label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
            EXPECT_GE(label->height(), needs) << height << ": " << label->text().toStdString();
            EXPECT_TRUE(label->text() == title || label->text() == message || label->text().endsWith(QChar(0x2026)))
                << height << ": " << label->text().toStdString();
            whole = whole || label->text() == message;
            sawElided = sawElided || label->text().endsWith(QChar(0x2026));
        }
        if (icon->isVisible()) {
            EXPECT_TRUE(whole) << height;  // the icon goes before the message shortens
        }
        sawIconAndWholeMessage = sawIconAndWholeMessage || (icon->isVisible() && whole);
        sawTitleAlone = sawTitleAlone || labels == 1;
    }
    EXPECT_TRUE(sawIconAndWholeMessage);
    EXPECT_TRUE(sawElided);
    EXPECT_TRUE(sawTitleAlone);
    ui().setZoom(1.0);
}

TEST_F(ControlsTest, GlassPanelRadiusFollowsTheZoomAndHostsItsShadow) {
    BackgroundWidget window;
    auto* panel = new GlassPanel(&window);
    panel->setGeometry(40, 40, 200, 120);
    window.resize(400, 300);
    window.show();
    EXPECT_DOUBLE_EQ(panel->radiusPx(), 16);
    ui().setZoom(2.0);
    EXPECT_DOUBLE_EQ(panel->radiusPx(), 32);
    // The shadow is painted by the host, outside the panel: below it (offset 4, blur 10)
    // the window is darker than far away from it.
    const QImage shot = window.grab().toImage();
    const QImage bare = [&] {
        panel->hide();
        return window.grab().toImage();
    }();
    EXPECT_LT(qGray(shot.pixel(140, 166)), qGray(bare.pixel(140, 166)));
    EXPECT_EQ(shot.pixel(380, 280), bare.pixel(380, 280));
}

// A panel scrolled partly out of a scroll area casts no shadow past the area's view: above
// it (a screen's header, over a ledger scrolled to its foot) the window is as without the
// panel.
TEST_F(ControlsTest, APanelScrolledPartlyOutOfViewCastsNoShadowPastTheView) {
    BackgroundWidget window;
    window.resize(400, 400);
    auto* scroll = new QScrollArea(&window);
    scroll->setGeometry(0, 100, 400, 300);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    content->resize(380, 1200);
    auto* panel = new GlassPanel(content);
    panel->setGeometry(20, 600, 340, 400);
    scroll->setWidget(content);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The panel's top edge two pixels above the view: its shadow would fall on the header.
    scroll->verticalScrollBar()->setValue(602);
    ASSERT_EQ(panel->mapTo(&window, QPoint()).y(), 98);
    const QRect header(0, 0, 400, 100);
    const QImage shot = window.grab(header).toImage();
    panel->hide();
    const QImage bare = window.grab(header).toImage();
    EXPECT_EQ(shot, bare);
}

// Records where the host was asked to paint.
class RecordingHost : public PanelHost {
public:
    QRegion painted;

protected:
    void paintEvent(QPaintEvent* event) override {
        painted += event->region();
        PanelHost::paintEvent(event);
    }
};

TEST_F(ControlsTest, AMovedGlassPanelRepaintsItsShadowsOldAndNewPlacesOnly) {
    RecordingHost host;
    host.resize(600, 400);
    auto* panel = new GlassPanel(&host);
    panel->setGeometry(40, 40, 100, 60);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // Updates are delivered by a timer of the window: wait for the first whole paint and
    // then until no more paints come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.painted.contains(host.rect()); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            host.painted = {};
            QTest::qWait(100);
            return host.painted.isEmpty();
        },
        5000));
    panel->move(300, 200);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.painted.isEmpty(); }, 3000));
    // The shadow reaches about ten pixels past the panel, and four more below it.
    EXPECT_TRUE(host.painted.contains(QRect(32, 32, 116, 80)));    // where it was
    EXPECT_TRUE(host.painted.contains(QRect(292, 192, 116, 80)));  // where it is
    EXPECT_FALSE(host.painted.contains(QPoint(580, 20)));          // far from both
}

TEST_F(ControlsTest, StatTileRowsAndTitle) {
    StatTile two(QStringLiteral("Songs"), QStringLiteral("1,204"));
    StatTile three(QStringLiteral("Songs"), QStringLiteral("1,204"), nullptr, QStringLiteral("12 new this week"));
    EXPECT_EQ(two.shownTitle(), QStringLiteral("SONGS"));
    EXPECT_LT(two.sizeHint().height(), three.sizeHint().height());
    EXPECT_DOUBLE_EQ(two.radiusPx(), 14);
    const int atOne = three.sizeHint().height();
    ui().setZoom(2.0);
    EXPECT_NEAR(three.sizeHint().height(), 2 * atOne, 4);
    ui().setZoom(1.0);

    // The size follows the texts as they change, and back.
    StatTile tile(QStringLiteral("Total"), QStringLiteral("$1"));
    const QSize small = tile.sizeHint();
    tile.setValue(QStringLiteral("$1,000,000,000.00"));
    EXPECT_GT(tile.sizeHint().width(), small.width());
    tile.setValue(QStringLiteral("$1"));
    EXPECT_EQ(tile.sizeHint(), small);
    tile.setTitle(QStringLiteral("Total earned over every period"));
    EXPECT_GT(tile.sizeHint().width(), small.width());
    const int oneLine = tile.heightForWidth(160);
    tile.setDetail(QStringLiteral("Statements from every distributor and society"));
    const int wrapped = tile.heightForWidth(160);
    EXPECT_GT(wrapped, oneLine) << "the detail's words take more lines";
    tile.setDetail(QStringLiteral("Short one"));
    EXPECT_LT(tile.heightForWidth(160), wrapped);

    // Side by side, a tile without a detail line is as tall as one with it.
    QWidget row;
    auto* box = new QHBoxLayout(&row);
    auto* plain = new StatTile(QStringLiteral("Earnings"), QStringLiteral("$48,310.27"), &row);
    auto* detailed = new StatTile(QStringLiteral("Health"), QStringLiteral("87%"), &row, QStringLiteral("31 problems"));
    box->addWidget(plain);
    box->addWidget(detailed);
    row.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(plain->height(), detailed->height());
    EXPECT_EQ(plain->y(), detailed->y());
}

}  // namespace
