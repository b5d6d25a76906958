#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <memory>

#include "app/app_shell.h"
#include "support/scripted_services.h"
#include "ui/kit/audio_output.h"

class CatalogStore;
class ToastBoard;

// A fresh application for each test: emptied settings, a catalogue in its own temporary
// data folder, scripted services (an unexpected dialog fails the test) and a silent
// preview output. The context is destroyed at the end of the test, after the script
// has been checked.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    AppShell& app() { return *app_; }
    ScriptedServices& services() { return *services_; }
    CatalogStore& store();
    // The toast the window shows.
    ToastBoard& toasts();
    const QString& dataFolder() const { return dataFolder_; }
    FakeClock& audioClock() { return clock_; }

    // Ends this test's context early (to make another).
    void resetApp();

private:
    FakeClock clock_;
    QString dataFolder_;
    ScriptedServices* services_ = nullptr;
    std::unique_ptr<AppShell> app_;
};
