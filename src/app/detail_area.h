#pragma once

#include <QPointer>

#include "ui/kit/panels.h"

class AppShell;
class CatalogFigures;
class StatusBar;
class ToastHost;

// The right column of the main window: the screen of the current section over the
// status bar, on the themed background, with the toasts above both. The screen is
// built anew (through the registry) whenever the section changes, so each screen's own
// state starts afresh; only the shown section's screen exists, and once the old one is
// deleted the memory it held is given back (HeapTrimmer).
class DetailArea : public BackgroundWidget {
    Q_OBJECT

public:
    DetailArea(AppShell& app, CatalogFigures& figures, QWidget* parent = nullptr);

    QWidget* screen() const { return screen_; }
    StatusBar* statusBar() const { return statusBar_; }
    ToastHost* toasts() const { return toasts_; }

private:
    void showSection();

    AppShell& app_;
    QPointer<QWidget> screen_;
    StatusBar* statusBar_;
    ToastHost* toasts_;
};
