/*
 * Gives each test a MainWindow on AppTest's app that is shown and active before the body runs.
 * TearDown destroys the window before AppTest tears down, so the window never outlives the app it
 * was built from.
 */
#pragma once

#include <QAction>
#include <QTest>
#include <memory>

#include "app/commands.h"
#include "app/main_window.h"
#include "support/app_fixture.h"

// A test with the main window shown on the offscreen screen and active, so keys reach
// its shortcuts.
class WindowTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        window_ = std::make_unique<MainWindow>(app());
        window_->show();
        window_->activateWindow();
        // Setup fails if the window never becomes active, because keys sent to an inactive window
        // would miss its shortcuts.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    }
    void TearDown() override {
        window_.reset();
        AppTest::TearDown();
    }

    MainWindow& window() { return *window_; }
    QAction* command(Commands::Id id) { return window_->commands().action(id); }
    void press(int key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(window_.get(), Qt::Key(key), modifiers);
        QCoreApplication::processEvents();
    }
    void settle() {
        // Queued layout requests are delivered first, so geometry is current before the remaining
        // events run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }

private:
    std::unique_ptr<MainWindow> window_;
};
