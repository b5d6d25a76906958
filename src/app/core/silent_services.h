#pragma once

#include "app/core/services.h"

// Services for runs without a user (the self-test, screenshots, benchmarks): every
// question is answered "no", every panel is cancelled, nothing is opened and the clock
// is the system's.
class SilentServices : public Services {
public:
    bool confirm(const Alert&) override { return false; }
    std::optional<QString> openFile(const OpenSpec&) override { return std::nullopt; }
    std::optional<QString> saveFile(const SaveSpec&) override { return std::nullopt; }
    QStringList openFiles(const QString&) override { return {}; }
    void openUrl(const QUrl&) override {}
    void reveal(const QString&) override {}
    void beep() override {}
    Date now() const override { return Date::now(); }
    const Timing& timing() const override { return timing_; }

private:
    Timing timing_;
};
