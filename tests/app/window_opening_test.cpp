// The program's windows as a new user first sees them, started with no settings on a
// desk's 1920 × 1080 screen or on a laptop's 1280 × 800: the main window opens whole inside
// the available area of the screen it opens on (frame included), at its 1520 × 900 where
// that has room, with everything in it in reach at zoom 1 and 2 (the empty Library first).
// The help window, opened with F1 from it, does the same, also when the size and place it
// was left at no longer fit: left on a screen that was larger, or on one that is gone.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <memory>
#include <optional>

#include "app/app_shell.h"
#include "app/core/app_context.h"
#include "app/help_window.h"
#include "app/main_window.h"
#include "layout_faults.h"
#include "program/program_interface.h"
#include "support/app_fixture.h"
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

}  // namespace
