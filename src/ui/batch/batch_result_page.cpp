#include "ui/batch/batch_result_page.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QVBoxLayout>

#include "ui/batch/batch_edit_sheet.h"
#include "ui/kit/badges.h"
#include "ui/kit/buttons.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/panels.h"

QColor LogHighlighter::colorOf(const QString& line, const Theme& theme) {
    if (line.startsWith(QStringLiteral("✗"))) return Theme::danger();
    if (line.startsWith(QStringLiteral("✓"))) return theme.text;
    return theme.text2;
}

void LogHighlighter::highlightBlock(const QString& text) {
    setFormat(0, int(text.size()), colorOf(text, UIState::shared().theme()));
}

BatchResultPage::BatchResultPage(BatchEditSheet& sheet, QWidget* parent)
    : QWidget(parent),
      sheet_(sheet),
      progress_(new QWidget(this)),
      bar_(new QProgressBar(progress_)),
      label_(new NoteLabel(QString(), 12, progress_, kit::Weight::regular, [](const Theme& t) { return t.text; })),
      stop_(new NeonButton(QStringLiteral("Stop"), progress_, false)),
      record_(new QWidget(this)),
      name_(new NoteLabel(QString(), 15, record_, kit::Weight::bold, [](const Theme& t) { return t.text; })),
      showLog_(new NeonButton(QStringLiteral("Show Log File"), record_, false)),
      undo_(new NeonButton(QStringLiteral("Undo This Batch"), record_, true)),
      undone_(new Pill(QStringLiteral("Undone"), record_, Theme::warn(), false)),
      log_(new QPlainTextEdit),
      highlighter_(new LogHighlighter(log_->document())),
      themed_(
          this, [this] { applyMetrics(); }, [this] { highlighter_->rehighlight(); }) {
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
    headerRow->addWidget(name_);
    headerRow->addStretch(1);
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
    log_->setReadOnly(true);
    log_->setFrameShape(QFrame::NoFrame);
    log_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    log_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    log_->viewport()->setAutoFillBackground(false);
    log_->setAutoFillBackground(false);
    log_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    panelBox->addWidget(log_);
    recordColumn->addWidget(panel, 1);
    column->addWidget(record_, 1);
    column->addStretch(0);

    connect(stop_, &QAbstractButton::clicked, &sheet_, &BatchEditSheet::stop);
    connect(showLog_, &QAbstractButton::clicked, this, [this] {
        if (sheet_.result()) sheet_.revealLog(*sheet_.result());
    });
    connect(undo_, &QAbstractButton::clicked, this, [this] {
        if (sheet_.result()) sheet_.undo(*sheet_.result());
    });
    connect(&sheet_, &BatchEditSheet::resultChanged, this, &BatchResultPage::showRecord);
    connect(&sheet_, &BatchEditSheet::progressChanged, this, &BatchResultPage::showProgress);
    connect(&sheet_, &BatchEditSheet::workingChanged, this, &BatchResultPage::followWorking);
    connect(&sheet_, &BatchEditSheet::pageChanged, this, &BatchResultPage::followWorking);
    showRecord();
    followWorking();
    applyMetrics();
}

void BatchResultPage::showProgress(const QString& label, double fraction) {
    label_->setText(label);
    bar_->setValue(int(std::lround(std::clamp(fraction, 0.0, 1.0) * 1000)));
}

void BatchResultPage::followWorking() {
    // The bar shows while a batch is applied or undone (a plan shows its progress in the footer).
    progress_->setVisible(sheet_.working() && sheet_.page() != BatchEditSheet::Page::edit);
    if (!sheet_.working()) {
        bar_->setValue(0);
        label_->clear();
    }
    undo_->setEnabled(!sheet_.working());
}

void BatchResultPage::showRecord() {
    const std::optional<BatchRecord>& record = sheet_.result();
    record_->setVisible(record.has_value());
    if (!record) {
        log_->clear();
        return;
    }
    name_->setText(record->name);
    const bool undone = record->undoneAt.has_value();
    undone_->setVisible(undone);
    undo_->setVisible(!undone);
    log_->setPlainText(record->log.join(QLatin1Char('\n')));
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
