#pragma once

#include <QWidget>

#include "ui/kit/themed.h"

class AppShell;
class QScreen;
class QScrollArea;
class SettingsTabButton;

// The settings window: three tabs ("Appearance", "Catalog", "Backups & Data") over a
// scrolling pane. Every control stores its value at once; there is no Save or Cancel.
// The window is 640 × 560 design points (so it grows with the zoom, up to 94 % of the
// screen) and always opens on "Appearance"; only the shown pane exists.
// Escape closes it, as it closes a dialog, when no control of the window takes it.
class SettingsDialog : public QWidget {
    Q_OBJECT

public:
    // Sized for and centred on `screen` when one is given (the screen the user works on).
    explicit SettingsDialog(AppShell& app, QScreen* screen = nullptr, QWidget* parent = nullptr);

    int tab() const { return tab_; }
    void setTab(int tab);
    QWidget* pane() const;
    const QList<SettingsTabButton*>& tabButtons() const { return tabs_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyMetrics();

    AppShell& app_;
    int tab_ = -1;
    QList<SettingsTabButton*> tabs_;
    QWidget* tabRow_;
    QScrollArea* scroll_;
    kit::Themed themed_;
};
