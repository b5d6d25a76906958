#pragma once

#include <QTest>
#include <memory>

#include "app/main_window.h"
#include "program/program_interface.h"
#include "support/app_fixture.h"

// The whole program's window, every screen installed as the program installs it, shown
// on the offscreen screen at the design size.
class ProgramWindowTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ProgramInterface::install(app());
        beforeWindow();
        window_ = std::make_unique<MainWindow>(app());
        window_->resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    void TearDown() override {
        window_.reset();
        AppTest::TearDown();
    }
    // What a test puts in the catalogue before the window opens on it.
    virtual void beforeWindow() {}
    MainWindow& window() { return *window_; }

private:
    std::unique_ptr<MainWindow> window_;
};
