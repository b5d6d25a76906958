#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <memory>

#include "ui/kit/application_look.h"
#include "ui/kit/ui_state.h"

// A fresh interface state for each test, read from emptied settings and installed as
// the shared one; the application's own state comes back afterwards.
class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings().clear();
        previous_ = &UIState::shared();
        ui_ = std::make_unique<UIState>();
        UIState::setShared(ui_.get());
    }
    void TearDown() override {
        if (styled_)
            if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
                kit::installApplicationLook(*application, *previous_);
        UIState::setShared(previous_);
        ui_.reset();
    }
    UIState& ui() { return *ui_; }
    // The application's style, palette and font follow this test's interface state (until
    // the test ends), for tests of what the style paints.
    void styleWithTestState() {
        styled_ = true;
        kit::installApplicationLook(*qobject_cast<QApplication*>(QCoreApplication::instance()), *ui_);
    }

private:
    UIState* previous_ = nullptr;
    bool styled_ = false;
    std::unique_ptr<UIState> ui_;
};
