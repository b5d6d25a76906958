#include "app/detail_area.h"

#include <QVBoxLayout>

#include "app/app_shell.h"
#include "app/core/app_state.h"
#include "app/status_bar.h"
#include "app/toast_host.h"
#include "ui/kit/toast_view.h"

DetailArea::DetailArea(AppShell& app, CatalogFigures& figures, QWidget* parent)
    : BackgroundWidget(parent), app_(app), statusBar_(new StatusBar(app, figures, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(statusBar_);
    toasts_ = new ToastHost(app_, this);
    connect(&app_.state(), &AppState::sectionChanged, this, &DetailArea::showSection);
    showSection();
}

void DetailArea::showSection() {
    auto* column = static_cast<QVBoxLayout*>(layout());
    if (screen_) {
        // Later: the old screen may be the sender of the change (a button on it).
        screen_->hide();
        column->removeWidget(screen_);
        app_.heapTrimmer().trimAfter(screen_);
        // Deleting a widget repaints the place it had in its parent, hidden or not; by then
        // the new screen has painted that place, and would paint it all again. The hidden
        // screen gives up its place first.
        screen_->setGeometry(QRect());
        screen_->deleteLater();
    }
    screen_ = app_.screens().make(app_, app_.state().section(), this);
    // Only a test that installs some features meets a section without a screen.
    if (!screen_) screen_ = new QWidget(this);
    screen_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    column->insertWidget(0, screen_, 1);
    screen_->show();
    if (toasts_->view()) toasts_->view()->raise();
}
