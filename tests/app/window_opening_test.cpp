// The program's windows as a new user first sees them, started with no settings on a
// desk's 1920 × 1080 screen or on a laptop's 1280 × 800: the main window opens whole inside
// the available area of the screen it opens on (frame included), at its 1520 × 900 where
// that has room, with everything in it in reach at zoom 1 and 2 (the empty Library first).
// The help window, opened with F1 from it, does the same, also when the size and place it
// was left at no longer fit: left on a screen that was larger, or on one that is gone. A
// window stays whole on a desktop that tells its frame only once the window is on the screen
// (as openbox does; tests/app/check_window_manager.py runs the program under it), and the main
// and help windows open again as they were closed: maximised, or at the user's size and place.
// Closed maximised on the laptop, the main window comes back whole there when it is restored.
#include <gtest/gtest.h>

#include <QExposeEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <cmath>
#include <memory>
#include <optional>

#include "app/app_shell.h"
#include "app/core/app_context.h"
#include "app/help_window.h"
#include "app/main_window.h"
#include "layout_faults.h"
#include "program/program_interface.h"
#include "support/app_fixture.h"
#include "ui/kit/screen_keeper.h"
#include "ui/kit/sheet_size.h"
#include "ui/kit/ui_state.h"
#include "window_geometry_fixture.h"

namespace {

using namespace WindowGeometryParts;

QScreen* deskScreen() { return QGuiApplication::primaryScreen(); }

QScreen* screenNamed(const char* name) { return QString::fromLatin1(name) == "laptop" ? laptopScreen() : deskScreen(); }

// Whether a window of this size, in the frame `window` has, fits its screen's available area.
bool fits(QSize size, const QWidget& window) {
    const QSize room = window.screen()->availableGeometry().size().shrunkBy(window.windowHandle()->frameMargins());
    return size.width() <= room.width() && size.height() <= room.height();
}

class WindowOpening : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(laptopScreen()) << "the test platform has no laptop screen";
        ProgramInterface::install(app());
    }
    void TearDown() override {
        window_.reset();
        AppTest::TearDown();
    }

    // Starts the main window as the program does, placed on `screen` as the desktop places
    // a new window (at the top left of its available area), and lets it settle.
    MainWindow& open(QScreen* screen) {
        window_ = std::make_unique<MainWindow>(app());
        window_->setScreen(screen);
        window_->move(screen->availableGeometry().topLeft());
        window_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        settle(app().jobs());
        return *window_;
    }

    // Presses F1 in the active main window; the help window it shows, or null.
    HelpWindow* pressF1() {
        window_->activateWindow();
        if (!QTest::qWaitForWindowActive(window_.get())) return nullptr;
        QTest::keyClick(window_.get(), Qt::Key_F1);
        HelpWindow* help = app().helpWindow();
        if (!help || !QTest::qWaitForWindowExposed(help)) return nullptr;
        return help;
    }

    std::unique_ptr<MainWindow> window_;
};

struct FirstStart {
    const char* screen;
    double zoom;
};

class MainWindowFirstStart : public WindowOpening, public ::testing::WithParamInterface<FirstStart> {};

TEST_P(MainWindowFirstStart, OpensWholeInsideItsScreenAtTheDesignSizeWhereThatFits) {
    QScreen* screen = screenNamed(GetParam().screen);
    app().ui().setZoom(GetParam().zoom);
    MainWindow& window = open(screen);
    EXPECT_EQ(placeFaults(window, screen).join(QStringLiteral("\n")).toStdString(), "");
    const QSize design(MainWindow::defaultWidth, MainWindow::defaultHeight);
    if (fits(design, window)) {
        EXPECT_EQ(sizeText(window.size()).toStdString(), sizeText(design).toStdString());
    }
    // Every control in reach and every text whole or shortened with "…": the empty
    // Library's buttons say all their words.
    EXPECT_EQ(LayoutFaults::of(window).join(QStringLiteral("\n")).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(DeskAndLaptop, MainWindowFirstStart,
                         ::testing::Values(FirstStart{"desk", 1.0}, FirstStart{"desk", 2.0}, FirstStart{"laptop", 1.0},
                                           FirstStart{"laptop", 2.0}),
                         [](const auto& info) {
                             return std::string(info.param.screen) + (info.param.zoom > 1 ? "AtZoom2" : "AtZoom1");
                         });

// The screen of the main window, and where the help window was left in an earlier run
// (its inside), if anywhere.
struct HelpOpening {
    const char* name;
    const char* screen;
    std::optional<QRect> leftAt;
};

class HelpWindowOpening : public WindowOpening, public ::testing::WithParamInterface<HelpOpening> {};

TEST_P(HelpWindowOpening, OpensWholeInsideTheScreenItOpensOn) {
    const HelpOpening& c = GetParam();
    if (c.leftAt) {
        // The user left it there and closed it: what an earlier run saved.
        HelpWindow earlier(services());
        earlier.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&earlier));
        earlier.setGeometry(*c.leftAt);
        earlier.close();
    }
    QScreen* screen = screenNamed(c.screen);
    open(screen);
    HelpWindow* help = pressF1();
    ASSERT_TRUE(help) << "F1 showed no help window";
    QScreen* on = help->screen();
    // A window left on a screen that is still there opens there again; else on the user's.
    QScreen* expected = c.leftAt ? QGuiApplication::screenAt(c.leftAt->center()) : screen;
    if (!expected) expected = on;
    EXPECT_EQ(placeFaults(*help, expected).join(QStringLiteral("\n")).toStdString(), "");
    const QSize wanted = c.leftAt ? c.leftAt->size() : QSize(HelpWindow::defaultWidth, HelpWindow::defaultHeight);
    // The size it was given or left at stays where it fits.
    if (fits(wanted, *help)) {
        EXPECT_EQ(sizeText(help->size()).toStdString(), sizeText(wanted).toStdString());
    }
    EXPECT_GE(help->width(), std::min(HelpWindow::minimumWidth, on->availableGeometry().width()));
}

const QRect laptopArea(1920, 0, 1280, 800);

INSTANTIATE_TEST_SUITE_P(
    DeskAndLaptop, HelpWindowOpening,
    ::testing::Values(HelpOpening{"FirstOnTheDesk", "desk", std::nullopt},
                      HelpOpening{"FirstOnTheLaptop", "laptop", std::nullopt},
                      HelpOpening{"LeftOnTheLaptopInAPlaceThatFits", "laptop", QRect(2000, 60, 700, 600)},
                      HelpOpening{"LeftLargerThanTheLaptop", "laptop", QRect(1930, 20, 1400, 900)},
                      HelpOpening{"LeftAcrossTheLaptopsBottomEdge", "laptop", QRect(2200, 300, 920, 760)},
                      HelpOpening{"LeftOnAScreenThatIsGone", "laptop", QRect(3400, 200, 920, 760)}),
    [](const auto& info) { return std::string(info.param.name); });

// The rule itself, against a 1280 × 800 area at 1920,0 with a 2-pixel frame and a title bar.
struct FitCase {
    const char* what;
    QRect geometry;
    QSize least;
    QRect fitted;
};

TEST(WindowFitRule, AWindowsFrameLiesInsideTheAreaAndOnlyWhatDoesNotFitGivesWay) {
    const QMargins frame(2, 30, 2, 2);
    const FitCase cases[] = {
        {"fits: kept", QRect(2000, 100, 900, 600), QSize(560, 420), QRect(2000, 100, 900, 600)},
        {"too large: the whole area less the frame", QRect(1920, 0, 1520, 900), QSize(1280, 680),
         QRect(1922, 30, 1276, 768)},
        {"across the bottom edge: moved up", QRect(2200, 300, 920, 760), QSize(560, 420), QRect(2200, 38, 920, 760)},
        {"left of the area: moved right", QRect(1000, 100, 700, 500), QSize(560, 420), QRect(1922, 100, 700, 500)},
        {"a least size wider than the area gives way", QRect(1922, 30, 1280, 700), QSize(1280, 680),
         QRect(1922, 30, 1276, 700)},
    };
    for (const FitCase& c : cases)
        EXPECT_EQ(SheetSize::fitInside(c.geometry, frame, c.least, laptopArea), c.fitted) << c.what;
}

// A desktop that frames windows as it maps them tells a window's frame only once the window
// is on the screen: the window is shown with a typical frame allowed for, and placed again in
// the frame the desktop tells at its first expose. Laid out on the laptop's screen, as the
// program shows a window there (its inside given relative to the screen's corner).
struct DesktopFrameCase {
    const char* what;
    QRect given;
    QSize least;
    // What the desktop puts around the window, told once the window is on the screen.
    QMargins frame;
    // What the window system reads for the frame while the desktop is still framing the window,
    // before it maps it (its frame window not yet sized or placed around it), if anything.
    std::optional<QMargins> readWhileFraming = std::nullopt;
};

void PrintTo(const DesktopFrameCase& c, std::ostream* out) { *out << c.what; }

class ScreenKeeperOnADesktop : public ::testing::TestWithParam<DesktopFrameCase> {};

QString placeText(const QRect& inside, const QMargins& frame) {
    const QRect outside = inside.marginsAdded(frame);
    return sizeText(outside.size()) + QStringLiteral(" at ") + QString::number(outside.x()) + QLatin1Char(',') +
           QString::number(outside.y());
}

TEST_P(ScreenKeeperOnADesktop, TheWindowIsWholeBeforeAndAfterTheDesktopTellsItsFrame) {
    const DesktopFrameCase& c = GetParam();
    QScreen* laptop = laptopScreen();
    ASSERT_TRUE(laptop) << "the test platform has no laptop screen";
    const QRect area = laptop->availableGeometry();
    QWidget window(nullptr, Qt::Window);
    std::optional<QMargins> told;
    ScreenKeeper::keep(
        window, {.frame = [&](const QWidget& asked) { return &asked == &window ? told : std::optional<QMargins>(); }});
    window.setMinimumSize(c.least);
    window.setScreen(laptop);
    const QRect given = c.given.translated(area.topLeft());
    window.setGeometry(given);
    window.show();
    if (c.readWhileFraming) {
        // The desktop takes the window into its frame and tells it where it now lies, before it
        // maps it: a frame read then is no frame yet.
        ASSERT_FALSE(window.windowHandle()->isExposed()) << "the platform mapped the window as it was shown";
        told = c.readWhileFraming;
        QResizeEvent taken(window.size(), window.size());
        QCoreApplication::sendEvent(window.windowHandle(), &taken);
        told = std::nullopt;
    }
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Shown: whole with the typical frame around it.
    const QMargins typical = SheetSize::typicalFrame();
    EXPECT_TRUE(area.contains(window.geometry().marginsAdded(typical)))
        << "shown, its frame allowed for is " << placeText(window.geometry(), typical).toStdString();

    // The desktop frames it and exposes it.
    told = c.frame;
    QExposeEvent exposed{QRegion(QRect(QPoint(), window.size()))};
    QCoreApplication::sendEvent(window.windowHandle(), &exposed);
    const QRect framed = window.geometry();
    EXPECT_TRUE(area.contains(framed.marginsAdded(c.frame)))
        << "framed, its frame is " << placeText(framed, c.frame).toStdString();
    // No smaller than it was given, or than the room the real frame leaves.
    const QSize room = area.size().shrunkBy(c.frame);
    EXPECT_EQ(sizeText(framed.size()).toStdString(), sizeText(given.size().boundedTo(room)).toStdString());
    if (area.contains(given.marginsAdded(c.frame)) && area.contains(given.marginsAdded(typical))) {
        EXPECT_EQ(framed, given) << "a window whole where it was given was moved";
    }

    // From then on the user places it, also partly beyond the screen.
    const QRect dragged = framed.translated(area.width() / 2, 0);
    window.setGeometry(dragged);
    QCoreApplication::sendEvent(window.windowHandle(), &exposed);
    EXPECT_EQ(window.geometry(), dragged);
}

INSTANTIATE_TEST_SUITE_P(
    Laptop, ScreenKeeperOnADesktop,
    ::testing::Values(DesktopFrameCase{"TheMainWindowFirstStartedUnderOpenbox", QRect(0, 0, 1520, 900),
                                       QSize(1280, 680), QMargins(1, 22, 1, 5)},
                      DesktopFrameCase{"AFrameTallerThanTheOneAllowedFor", QRect(0, 0, 1520, 900), QSize(1280, 680),
                                       QMargins(8, 48, 8, 8)},
                      DesktopFrameCase{"ATitleBarAloneThinnerThanAllowedFor", QRect(0, 0, 1520, 900), QSize(560, 420),
                                       QMargins(0, 18, 0, 0)},
                      DesktopFrameCase{"AWindowThatFitsStaysWhereItWasGiven", QRect(180, 60, 920, 700), QSize(560, 420),
                                       QMargins(1, 22, 1, 5)},
                      DesktopFrameCase{"AcrossTheBottomEdge", QRect(200, 300, 920, 760), QSize(560, 420),
                                       QMargins(1, 22, 1, 5)},
                      // Openbox's frame window, made 1 × 1, read before it was sized around the window.
                      DesktopFrameCase{"AFrameWindowReadBeforeItWasSized", QRect(0, 0, 1520, 900), QSize(1280, 680),
                                       QMargins(1, 22, 1, 5), QMargins(0, 0, -1271, -771)},
                      // Sized around the window, which does not lie in it where it will yet.
                      DesktopFrameCase{"AFrameWindowReadBeforeTheWindowLayInIt", QRect(0, 0, 1520, 900),
                                       QSize(1280, 680), QMargins(1, 22, 1, 5), QMargins(0, 0, 2, 27)}),
    [](const auto& info) { return std::string(info.param.what); });

// A window closed maximised opens maximised again, and one closed at a size and place of the
// user's opens there again; one closed after it was maximised and brought back opens as it was
// brought back. The desktop maximises and restores a window as a user asks it to.
struct ReopeningCase {
    const char* what;
    std::optional<QRect> leftAt;  // on the desk's screen, before maximising it
    bool maximised;
};

void PrintTo(const ReopeningCase& c, std::ostream* out) { *out << c.what; }

class WindowReopening : public WindowOpening, public ::testing::WithParamInterface<ReopeningCase> {
protected:
    // Brings a window, shown, to the case's state as the desktop does, and closes it.
    void leave(QWidget& window) {
        const ReopeningCase& c = GetParam();
        if (c.leftAt) window.setGeometry(*c.leftAt);
        window.setWindowState(Qt::WindowMaximized);
        ASSERT_TRUE(QTest::qWaitFor([&window] { return window.isMaximized(); }));
        if (!c.maximised) {
            window.setWindowState(Qt::WindowNoState);
            ASSERT_TRUE(QTest::qWaitFor([&window] { return !window.isMaximized(); }));
        }
        EXPECT_TRUE(window.close());
    }
    // What a window opening again shows: maximised or not, and the size (and place, where
    // the case gives one) it has when not maximised.
    std::string describe(bool maximised, const QRect& normal) {
        std::string text = (maximised ? "maximised " : "") + sizeText(normal.size()).toStdString();
        if (GetParam().leftAt) text += " at " + std::to_string(normal.x()) + "," + std::to_string(normal.y());
        return text;
    }
    std::string stateOf(QWidget& window) { return describe(window.isMaximized(), window.normalGeometry()); }
    std::string expected(QSize first) {
        return describe(GetParam().maximised, GetParam().leftAt.value_or(QRect(QPoint(), first)));
    }
};

TEST_P(WindowReopening, TheMainWindowOpensAsItWasClosed) {
    leave(open(deskScreen()));
    window_ = std::make_unique<MainWindow>(app());
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    EXPECT_EQ(stateOf(*window_), expected(QSize(MainWindow::defaultWidth, MainWindow::defaultHeight)));
    EXPECT_EQ(placeFaults(*window_, deskScreen()).join(QStringLiteral("\n")).toStdString(), "");
}

TEST_P(WindowReopening, TheHelpWindowOpensAsItWasClosed) {
    {
        HelpWindow earlier(services());
        earlier.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&earlier));
        leave(earlier);
    }
    open(deskScreen());
    HelpWindow* help = pressF1();
    ASSERT_TRUE(help) << "F1 showed no help window";
    EXPECT_EQ(stateOf(*help), expected(QSize(HelpWindow::defaultWidth, HelpWindow::defaultHeight)));
    EXPECT_EQ(placeFaults(*help, deskScreen()).join(QStringLiteral("\n")).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Desk, WindowReopening,
                         ::testing::Values(ReopeningCase{"Maximised", std::nullopt, true},
                                           ReopeningCase{"MaximisedFromAPlaceOfTheUsers", QRect(200, 150, 1400, 860),
                                                         true},
                                           ReopeningCase{"AtAPlaceOfTheUsers", QRect(200, 150, 1400, 860), false}),
                         [](const auto& info) { return std::string(info.param.what); });

// Maximised on the laptop and closed so, the main window opens maximised again; restored by
// the desktop, it comes back whole inside the laptop's screen, frame included, at the size it
// had before it was maximised (the laptop's own, less the frame), with everything in it in
// reach, at every zoom: its least size, larger than that screen holds, gave way to it.
class MaximisedOnTheLaptop : public WindowOpening, public ::testing::WithParamInterface<double> {};

TEST_P(MaximisedOnTheLaptop, TheMainWindowComesBackWholeWhenTheDesktopRestoresIt) {
    app().ui().setZoom(GetParam());
    QScreen* laptop = laptopScreen();
    MainWindow& first = open(laptop);
    const QSize left = first.size();
    first.setWindowState(Qt::WindowMaximized);
    ASSERT_TRUE(QTest::qWaitFor([&first] { return first.isMaximized(); }));
    EXPECT_TRUE(first.close());

    window_ = std::make_unique<MainWindow>(app());
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    ASSERT_TRUE(window_->isMaximized()) << "closed maximised, it opened again not maximised";
    window_->setWindowState(Qt::WindowNoState);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window_->isMaximized(); }));
    settle(app().jobs());

    EXPECT_EQ(placeFaults(*window_, laptop).join(QStringLiteral("\n")).toStdString(), "");
    EXPECT_EQ(sizeText(window_->size()).toStdString(), sizeText(left).toStdString());
    const QSize room = laptop->availableGeometry().size().shrunkBy(window_->windowHandle()->frameMargins());
    EXPECT_LE(window_->minimumSize().width(), room.width()) << "its least width keeps it wider than the screen holds";
    EXPECT_EQ(LayoutFaults::of(*window_).join(QStringLiteral("\n")).toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(EveryZoom, MaximisedOnTheLaptop,
                         ::testing::Values(UIState::minZoom, 1.0, 1.5, UIState::maxZoom),
                         [](const auto& info) { return "Zoom" + std::to_string(std::lround(info.param * 100)); });

}  // namespace
