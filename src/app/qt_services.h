#pragma once

#include <QPointer>
#include <QWidget>

#include "app/core/services.h"

// The services of the running program: QMessageBox with explicit button roles, Qt's
// file dialogs, QDesktopServices for links, the file manager over D-Bus for reveal, the
// application's beep and the system clock. Dialogs are modal over the active window.
class QtServices : public Services {
public:
    QtServices() = default;

    bool confirm(const Alert& alert) override;
    std::optional<QString> openFile(const OpenSpec& spec) override;
    std::optional<QString> saveFile(const SaveSpec& spec) override;
    QStringList openFiles(const QString& message) override;
    void openUrl(const QUrl& url) override;
    void reveal(const QString& path) override;
    void beep() override;
    Date now() const override { return Date::now(); }
    const Timing& timing() const override { return timing_; }

private:
    Timing timing_;
};
