#pragma once

#include <gtest/gtest.h>

#include <QSettings>
#include <memory>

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
        UIState::setShared(previous_);
        ui_.reset();
    }
    UIState& ui() { return *ui_; }

private:
    UIState* previous_ = nullptr;
    std::unique_ptr<UIState> ui_;
};
