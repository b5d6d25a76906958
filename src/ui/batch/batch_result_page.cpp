/*
 * Shows the batch sheet's result page: a BatchRunProgress at the top, then the record of the batch
 * in the session's result, with its name, Show Log, Undo or an Undone pill, and its log in a glass
 * panel. The page holds no batch state of its own: it reads BatchSession each time the result or
 * the run changes, so the record's part and the Undo button follow the session.
 */
#include "ui/batch/batch_result_page.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QVBoxLayout>

#include "ui/batch/batch_log_view.h"
#include "ui/batch/batch_run_progress.h"
#include "ui/batch/batch_session.h"
#include "ui/kit/badges.h"
#include "ui/kit/buttons.h"
#include "ui/kit/elided_note.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/panels.h"

// Only the first character counts, and "✗" is tested first; for example "✗ Song.mp3: locked" is in
// the danger colour and "  2 files" in text2.
QColor LogColors::of(const QString& line, const Theme& theme) {
    if (line.startsWith(QStringLiteral("✗"))) return Theme::danger();
    if (line.startsWith(QStringLiteral("✓"))) return theme.text;
    return theme.text2;
}

BatchResultPage::BatchResultPage(BatchSession& session, QWidget* parent)
    : QWidget(parent),
      session_(session),
      progress_(new BatchRunProgress(session, BatchRunProgress::Place::resultPage, this)),
      record_(new QWidget(this)),
      name_(new ElidedNote(15, record_, kit::Weight::bold, [](const Theme& t) { return t.text; })),
      showLog_(new NeonButton(QStringLiteral("Show Log File"), record_, false)),
      undo_(new NeonButton(QStringLiteral("Undo This Batch"), record_, true)),
      undone_(new Pill(QStringLiteral("Undone"), record_, Theme::warn(), false)),
      log_(new BatchLogView),
      themed_(
          this, [this] { applyMetrics(); }, [this] { showRecord(); }) {
    auto* column = new QVBoxLayout(this);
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
    // Named so that applyMetrics can find this layout again and scale its margins.
    panelBox->setObjectName(QStringLiteral("logBox"));
    log_->setParent(panel);
    log_->setFrameShape(QFrame::NoFrame);
    log_->viewport()->setAutoFillBackground(false);
    log_->setAutoFillBackground(false);
    panelBox->addWidget(log_);
    recordColumn->addWidget(panel, 1);
    column->addWidget(record_, 1);
    // With record_ hidden, this stretch takes the spare height, so the progress stays at the top.
    column->addStretch(0);

    connect(showLog_, &QAbstractButton::clicked, this, [this] {
        // Guarded because the result can be empty; the click then does nothing.
        if (session_.result()) session_.revealLog(*session_.result());
    });
    connect(undo_, &QAbstractButton::clicked, this, [this] {
        if (session_.result()) session_.undo(*session_.result());
    });
    connect(&session_, &BatchSession::resultChanged, this, &BatchResultPage::showRecord);
    connect(&session_, &BatchSession::runChanged, this, &BatchResultPage::followWorking);
    showRecord();
    followWorking();
    applyMetrics();
}

QProgressBar* BatchResultPage::progressBar() const { return progress_->bar(); }
ElidedNote* BatchResultPage::progressLabel() const { return progress_->label(); }
NeonButton* BatchResultPage::stopButton() const { return progress_->stopButton(); }

void BatchResultPage::followWorking() {
    // Undo is disabled during any run, not only during an undo, so a second run cannot start while
    // one works.
    const bool undoing = session_.run() == BatchSession::Run::undoing;
    undo_->setText(undoing ? QStringLiteral("Undoing…") : QStringLiteral("Undo This Batch"));
    undo_->setEnabled(!session_.working());
}

void BatchResultPage::showRecord() {
    const std::optional<BatchSummary>& record = session_.result();
    record_->setVisible(record.has_value());
    // With no record the log is emptied, so it holds no lines from an earlier record.
    if (!record) {
        log_->setLines({}, themed_.theme());
        return;
    }
    name_->setFullText(record->name);
    const bool undone = record->undoneAt.has_value();
    // The pill and the Undo button are never both shown, so an undone batch cannot be offered for
    // undo again here.
    undone_->setVisible(undone);
    undo_->setVisible(!undone);
    log_->setLines(record->log, themed_.theme());
    // Called here too, so the Undo button's label and state match the run for the record just
    // shown.
    followWorking();
}

void BatchResultPage::applyMetrics() {
    const UIState& ui = themed_.ui();
    layout()->setContentsMargins(ui.pad(14));
    layout()->setSpacing(themed_.zi(10));
    record_->layout()->setSpacing(themed_.zi(8));
    log_->setFont(ui.font(11, kit::Weight::regular, kit::Design::monospaced));
    if (auto* box = findChild<QVBoxLayout*>(QStringLiteral("logBox"))) box->setContentsMargins(ui.pad(10));
}
