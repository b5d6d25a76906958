/*
 * Shows one run's progress bar, label and Stop button, following BatchSession's signals. follow
 * decides whether this instance is shown and what Stop offers, then calls showProgress.
 * showProgress copies the session's label and fraction into the label and the bar.
 */
#include "ui/batch/batch_run_progress.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/batch/batch_session.h"
#include "ui/kit/buttons.h"
#include "ui/kit/elided_note.h"

BatchRunProgress::BatchRunProgress(BatchSession& session, Place place, QWidget* parent)
    : QWidget(parent),
      session_(session),
      place_(place),
      bar_(new QProgressBar(this)),
      label_(new ElidedNote(12, this, kit::Weight::regular, [](const Theme& t) { return t.text; })),
      stop_(new NeonButton(QStringLiteral("Stop"), this, false)),
      themed_(this, [this] { applyMetrics(); }) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* barRow = new QHBoxLayout;
    // A range of 0 to 1000 gives the bar per-mille steps.
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    barRow->addWidget(bar_, 1);
    barRow->addWidget(stop_);
    column->addLayout(barRow);
    column->addWidget(label_);

    connect(stop_, &QAbstractButton::clicked, &session_, &BatchSession::stop);
    connect(&session_, &BatchSession::progressChanged, this, &BatchRunProgress::showProgress);
    connect(&session_, &BatchSession::runChanged, this, &BatchRunProgress::follow);
    connect(&session_, &BatchSession::pageChanged, this, &BatchRunProgress::follow);
    follow();
    applyMetrics();
}

void BatchRunProgress::follow() {
    using Run = BatchSession::Run;
    const Run run = session_.run();
    const bool onResultPage = session_.page() == BatchSession::Page::result;
    // Exactly one of the two instances shows during a run: on the result page only the resultPage
    // one (true == true), on any other page only the footer one (false == false).
    setVisible(session_.working() && onResultPage == (place_ == Place::resultPage));
    // A plan changes nothing and ends by itself; the rest can be stopped from their first moment.
    stop_->setVisible(run == Run::preparing || run == Run::applying || run == Run::undoing);
    stop_->setText(session_.stopping() ? QStringLiteral("Stopping…") : QStringLiteral("Stop"));
    // Disabled once stopping, so a second click cannot ask again.
    stop_->setEnabled(!session_.stopping());
    showProgress();
}

void BatchRunProgress::showProgress() {
    label_->setFullText(session_.progressLabel());
    // The fraction is clamped to 0..1 before scaling: 0.4567 gives 457, and 1.2 gives 1000.
    bar_->setValue(int(std::lround(std::clamp(session_.progressFraction(), 0.0, 1.0) * 1000)));
}

void BatchRunProgress::applyMetrics() {
    layout()->setSpacing(themed_.zi(6));
    bar_->setFixedHeight(themed_.zi(6));
}
