#include "ui/batch/batch_result_page.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QVBoxLayout>

#include "ui/batch/batch_log_view.h"
#include "ui/batch/batch_session.h"
#include "ui/kit/badges.h"
#include "ui/kit/buttons.h"
#include "ui/kit/elided_note.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/panels.h"

QColor LogColors::of(const QString& line, const Theme& theme) {
    if (line.startsWith(QStringLiteral("✗"))) return Theme::danger();
    if (line.startsWith(QStringLiteral("✓"))) return theme.text;
    return theme.text2;
}

BatchResultPage::BatchResultPage(BatchSession& session, QWidget* parent)
    : QWidget(parent),
      session_(session),
      progress_(new QWidget(this)),
      bar_(new QProgressBar(progress_)),
      label_(new ElidedNote(12, progress_, kit::Weight::regular, [](const Theme& t) { return t.text; })),
      stop_(new NeonButton(QStringLiteral("Stop"), progress_, false)),
      record_(new QWidget(this)),
      name_(new ElidedNote(15, record_, kit::Weight::bold, [](const Theme& t) { return t.text; })),
      showLog_(new NeonButton(QStringLiteral("Show Log File"), record_, false)),
      undo_(new NeonButton(QStringLiteral("Undo This Batch"), record_, true)),
      undone_(new Pill(QStringLiteral("Undone"), record_, Theme::warn(), false)),
      log_(new BatchLogView),
      themed_(
          this, [this] { applyMetrics(); }, [this] { showRecord(); }) {
    auto* column = new QVBoxLayout(this);

    auto* progressColumn = new QVBoxLayout(progress_);
    progressColumn->setContentsMargins(0, 0, 0, 0);
    auto* barRow = new QHBoxLayout;
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    barRow->addWidget(bar_, 1);
    barRow->addWidget(stop_);
    progressColumn->addLayout(barRow);
    progressColumn->addWidget(label_);
    column->addWidget(progress_);

    auto* recordColumn = new QVBoxLayout(record_);
    recordColumn->setContentsMargins(0, 0, 0, 0);
    auto* headerRow = new QHBoxLayout;
    headerRow->addWidget(name_, 1);
    showLog_->setSymbol(QStringLiteral("doc.text.magnifyingglass"));
    headerRow->addWidget(showLog_);
    headerRow->addWidget(undone_);
    undo_->setSymbol(QStringLiteral("arrow.uturn.backward"));
    headerRow->addWidget(undo_);
    recordColumn->addLayout(headerRow);
    auto* panel = new GlassPanel(record_, 12);
    auto* panelBox = new QVBoxLayout(panel);
    panelBox->setObjectName(QStringLiteral("logBox"));
    log_->setParent(panel);
    log_->setFrameShape(QFrame::NoFrame);
    log_->viewport()->setAutoFillBackground(false);
    log_->setAutoFillBackground(false);
    panelBox->addWidget(log_);
    recordColumn->addWidget(panel, 1);
    column->addWidget(record_, 1);
    column->addStretch(0);

    connect(stop_, &QAbstractButton::clicked, &session_, &BatchSession::stop);
    connect(showLog_, &QAbstractButton::clicked, this, [this] {
        if (session_.result()) session_.revealLog(*session_.result());
    });
    connect(undo_, &QAbstractButton::clicked, this, [this] {
        if (session_.result()) session_.undo(*session_.result());
    });
    connect(&session_, &BatchSession::resultChanged, this, &BatchResultPage::showRecord);
    connect(&session_, &BatchSession::progressChanged, this, &BatchResultPage::showProgress);
    connect(&session_, &BatchSession::runChanged, this, &BatchResultPage::followWorking);
    connect(&session_, &BatchSession::pageChanged, this, &BatchResultPage::followWorking);
    showRecord();
    followWorking();
    applyMetrics();
}

void BatchResultPage::showProgress() {
    label_->setFullText(session_.progressLabel());
    bar_->setValue(int(std::lround(std::clamp(session_.progressFraction(), 0.0, 1.0) * 1000)));
}

void BatchResultPage::followWorking() {
    using Run = BatchSession::Run;
    // The bar shows while a batch is prepared, applied or undone (a plan shows its progress in
    // the footer).
    const Run run = session_.run();
    progress_->setVisible(run == Run::preparing || run == Run::applying || run == Run::undoing);
    stop_->setText(session_.stopping() ? QStringLiteral("Stopping…") : QStringLiteral("Stop"));
    stop_->setEnabled(!session_.stopping());
    undo_->setText(run == Run::undoing ? QStringLiteral("Undoing…") : QStringLiteral("Undo This Batch"));
    undo_->setEnabled(!session_.working());
    showProgress();
}

void BatchResultPage::showRecord() {
    const std::optional<BatchSummary>& record = session_.result();
    record_->setVisible(record.has_value());
    if (!record) {
        log_->setLines({}, themed_.theme());
        return;
    }
    name_->setFullText(record->name);
    const bool undone = record->undoneAt.has_value();
    undone_->setVisible(undone);
    undo_->setVisible(!undone);
    log_->setLines(record->log, themed_.theme());
    followWorking();
}

void BatchResultPage::applyMetrics() {
    const UIState& ui = themed_.ui();
    layout()->setContentsMargins(ui.pad(14));
    layout()->setSpacing(themed_.zi(10));
    record_->layout()->setSpacing(themed_.zi(8));
    bar_->setFixedHeight(themed_.zi(6));
    log_->setFont(ui.font(11, kit::Weight::regular, kit::Design::monospaced));
    if (auto* box = findChild<QVBoxLayout*>(QStringLiteral("logBox"))) box->setContentsMargins(ui.pad(10));
}
