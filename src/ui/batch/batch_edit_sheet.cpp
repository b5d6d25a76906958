#include "ui/batch/batch_edit_sheet.h"

#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>

#include "app/core/app_context.h"
#include "app/core/app_state.h"
#include "app/core/services.h"
#include "app/core/toast_board.h"
#include "batch/batch_apply.h"
#include "batch/batch_plan.h"
#include "batch/batch_undo.h"
#include "platform/error.h"
#include "store/catalog_store.h"
#include "ui/batch/batch_edit_page.h"
#include "ui/batch/batch_history_page.h"
#include "ui/batch/batch_preview_page.h"
#include "ui/batch/batch_result_page.h"
#include "ui/batch/preset_edits.h"
#include "ui/kit/buttons.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/icons.h"
#include "ui/kit/panels.h"
#include "ui/kit/sheet_size.h"

namespace {

// The title in the accent gradient above the page's line.
class SheetTitle : public GroupTitle {
public:
    using GroupTitle::GroupTitle;
};

}  // namespace

BatchEditSheet::BatchEditSheet(AppContext& app, QWidget* parent, std::optional<QSize> available)
    : QDialog(parent),
      app_(app),
      available_(available),
      presets_(BatchPresets::load()),
      preset_(PresetEdits::blank()),
      themed_(this, [this] { applyMetrics(); }) {
    setWindowTitle(QStringLiteral("Batch Edit"));
    setObjectName(QStringLiteral("batchEditSheet"));
    setModal(true);
    setWindowModality(Qt::WindowModal);
    comeOnScreen();

    auto* background = new BackgroundWidget(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(background);
    auto* column = new QVBoxLayout(background);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: title and the page's line, history and help.
    header_ = new QWidget(background);
    auto* headerRow = new QHBoxLayout(header_);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new SheetTitle(QStringLiteral("Batch Edit"), header_, 22, kit::Weight::heavy));
    auto* subtitle = new NoteLabel(BatchSheetText::subtitle(Page::edit), 11, header_);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    titles->addWidget(subtitle);
    headerRow->addLayout(titles);
    headerRow->addStretch(1);
    historyButton_ = new NeonButton(QStringLiteral("History & Undo"), header_, false);
    historyButton_->setSymbol(QStringLiteral("clock.arrow.circlepath"));
    headerRow->addWidget(historyButton_);
    helpButton_ = new IconButton(QStringLiteral("questionmark.circle"), QStringLiteral("Batch Edit help"), header_);
    headerRow->addWidget(helpButton_);
    column->addWidget(header_);
    auto* accentLine = new QFrame(background);
    accentLine->setObjectName(QStringLiteral("accentDivider"));
    accentLine->setFixedHeight(1);
    accentLine->setAutoFillBackground(true);
    column->addWidget(accentLine);

    pages_ = new QStackedWidget(background);
    editPage_ = new BatchEditPage(*this, pages_);
    previewPage_ = new BatchPreviewPage(*this, pages_);
    resultPage_ = new BatchResultPage(*this, pages_);
    historyPage_ = new BatchHistoryPage(*this, pages_);
    pages_->addWidget(editPage_);
    pages_->addWidget(previewPage_);
    pages_->addWidget(resultPage_);
    pages_->addWidget(historyPage_);
    column->addWidget(pages_, 1);

    auto* divider = new QFrame(background);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    column->addWidget(divider);

    footer_ = new QWidget(background);
    auto* footerRow = new QHBoxLayout(footer_);
    back_ = new NeonButton(QStringLiteral("Back"), footer_, false);
    footerRow->addWidget(back_);
    spinner_ = new QProgressBar(footer_);
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    footerRow->addWidget(spinner_);
    footerProgress_ = new NoteLabel(QString(), 11, footer_);
    footerProgress_->setObjectName(QStringLiteral("footerProgress"));
    footerRow->addWidget(footerProgress_);
    footerRow->addStretch(1);
    close_ = new NeonButton(QStringLiteral("Close"), footer_, false);
    footerRow->addWidget(close_);
    primary_ = new NeonButton(QStringLiteral("Preview Changes…"), footer_, true);
    footerRow->addWidget(primary_);
    column->addWidget(footer_);

    connect(historyButton_, &QAbstractButton::clicked, this, &BatchEditSheet::showHistory);
    connect(helpButton_, &QAbstractButton::clicked, this, [this] { app_.openHelp(QStringLiteral("batch")); });
    connect(back_, &QAbstractButton::clicked, this, &BatchEditSheet::goBack);
    connect(close_, &QAbstractButton::clicked, this, &BatchEditSheet::reject);
    connect(primary_, &QAbstractButton::clicked, this, [this] {
        if (page_ == Page::edit) makePreview();
        if (page_ == Page::preview) apply();
    });
    connect(&app_.store(), &CatalogStore::changed, this, [this] { refreshTargets(); });
    connect(&app_.jobs(), &JobRunner::progressed, this, [this](JobRunner::JobId id, double fraction) {
        if (id != job_ || page_ != Page::edit || !working_) return;
        const auto done = size_t(std::floor(fraction * double(planTotal_)));
        reportProgress(BatchSheetText::progressLabel(QStringLiteral("Planning"), done, planTotal_), fraction);
    });

    applyMetrics();
    setPage(Page::edit);
}

BatchEditSheet::~BatchEditSheet() {
    if (applying_) applying_->cancel();
    undoStop_.request_stop();
}

BatchLog BatchEditSheet::batchLog() const {
    return BatchLog(QDir(app_.store().folder()).filePath(QStringLiteral("Batch Logs")));
}

QLabel* BatchEditSheet::subtitleLabel() const { return header_->findChild<QLabel*>(QStringLiteral("subtitle")); }

void BatchEditSheet::comeOnScreen() {
    AppState& state = app_.state();
    handed_ = state.batchSongIDs();
    scope_ = handed_.isEmpty() ? BatchScope::Kind::all : BatchScope::Kind::selection;
    if (const auto seed = state.batchSeed()) {
        preset_ = *seed;
        state.setBatchSeed(nullptr);
    } else if (!presets_.isEmpty()) {
        preset_ = presets_.first();
    }
    // Before the pages exist: they start from these values.
    targets_ = BatchScope::targets(app_.store(), scope_, handed_, filter_, &facts_);
}

void BatchEditSheet::applyMetrics() {
    const UIState& ui = themed_.ui();
    header_->layout()->setContentsMargins(ui.pad(18));
    footer_->layout()->setContentsMargins(ui.pad(14));
    spinner_->setFixedSize(themed_.zi(60), themed_.zi(6));
    const QSize design(int(std::lround(themed_.z(1000))), int(std::lround(themed_.z(720))));
    const QWidget* anchor = parentWidget() ? parentWidget() : this;
    setFixedSize(available_ ? SheetSize::fit(design, *available_) : SheetSize::fit(design, anchor));
    if (auto* line = findChild<QFrame*>(QStringLiteral("accentDivider"))) {
        QPalette palette = line->palette();
        QColor accent = themed_.theme().accent;
        accent.setAlphaF(0.3f);
        palette.setColor(QPalette::Window, accent);
        line->setPalette(palette);
    }
}

// ---- Scope ----

void BatchEditSheet::setScope(BatchScope::Kind scope) {
    if (scope_ == scope) return;
    scope_ = scope;
    refreshTargets();
}

void BatchEditSheet::setFilter(const BatchScope::Filter& filter) {
    if (filter_ == filter) return;
    filter_ = filter;
    refreshTargets();
}

const BatchScope::Facts& BatchEditSheet::facts() {
    facts_.refresh(app_.store());
    return facts_;
}

void BatchEditSheet::refreshTargets() {
    targets_ = BatchScope::targets(app_.store(), scope_, handed_, filter_, &facts_);
    emit targetsChanged();
    refreshFooter();
}

// ---- Presets ----

void BatchEditSheet::setPreset(const BatchPreset& preset) {
    preset_ = preset;
    emit presetChanged();
    refreshFooter();
}

void BatchEditSheet::editPreset(const BatchPreset& preset) {
    preset_ = preset;
    refreshFooter();
}

void BatchEditSheet::savePreset(const QString& typedName) {
    PresetEdits::Saved saved = PresetEdits::save(presets_, preset_, typedName);
    presets_ = std::move(saved.presets);
    emit presetsChanged();
    setPreset(saved.preset);
    if (BatchPresets::save(presets_))
        app_.toasts().notify(BatchSheetText::savedPreset(saved.preset.name));
    else
        app_.toasts().report(AppError(AppError::Domain::data,
                                      QStringLiteral("Couldn't store the presets in the settings. The preset “") +
                                          saved.preset.name +
                                          QStringLiteral("” is kept only while this sheet is open.")));
}

void BatchEditSheet::deletePreset() {
    presets_ = PresetEdits::remove(presets_, preset_);
    emit presetsChanged();
    if (!BatchPresets::save(presets_))
        app_.toasts().report(
            AppError(AppError::Domain::data, QStringLiteral("Couldn't store the presets in the settings.")));
    emit presetChanged();
}

// ---- Pages and footer ----

void BatchEditSheet::setPage(Page page) {
    page_ = page;
    pages_->setCurrentIndex(int(page));
    subtitleLabel()->setText(BatchSheetText::subtitle(page));
    refreshFooter();
    emit pageChanged();
}

void BatchEditSheet::setWorking(bool working) {
    working_ = working;
    if (!working) footerProgress_->clear();
    refreshFooter();
    emit workingChanged();
}

void BatchEditSheet::refreshFooter() {
    back_->setVisible(page_ != Page::edit);
    back_->setEnabled(!working_);
    spinner_->setVisible(working_);
    footerProgress_->setVisible(working_ && page_ != Page::result);
    close_->setEnabled(!working_);
    switch (page_) {
        case Page::edit:
            primary_->setVisible(true);
            primary_->setText(QStringLiteral("Preview Changes…"));
            primary_->setEnabled(!targets_.empty() && (preset_.toCatalog || preset_.toFiles) && !working_);
            break;
        case Page::preview:
            primary_->setVisible(true);
            primary_->setText(BatchSheetText::applyTitle(changing_));
            primary_->setEnabled(changing_ > 0 && !working_);
            break;
        case Page::result:
        case Page::history:
            primary_->setVisible(false);
            break;
    }
    primary_->updateGeometry();
}

void BatchEditSheet::reportProgress(const QString& label, double fraction) {
    if (page_ != Page::result) footerProgress_->setText(label);
    emit progressChanged(label, fraction);
}

void BatchEditSheet::goBack() {
    if (working_) return;
    setPage(Page::edit);
}

void BatchEditSheet::reject() {
    if (working_) return;
    QDialog::reject();
}

void BatchEditSheet::closeEvent(QCloseEvent* event) {
    if (working_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void BatchEditSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        reject();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (primary_->isVisible() && primary_->isEnabled()) primary_->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- Preview ----

void BatchEditSheet::makePreview() {
    if (working_ || targets_.empty() || !(preset_.toCatalog || preset_.toFiles)) return;
    // A ticked option whose target is switched off is off.
    BatchPreset preset = preset_;
    if (!preset.toCatalog) preset.addWriterIfMissing = false;
    if (!preset.toFiles) preset.syncCodes = false;
    const CatalogSnapshotPtr snapshot = app_.store().snapshot();
    const std::vector<qsizetype> positions = targets_;
    planTotal_ = positions.size();
    setWorking(true);
    reportProgress(BatchSheetText::progressLabel(QStringLiteral("Planning"), 0, planTotal_), 0);
    job_ = app_.jobs().run(
        {QStringLiteral("Planning the batch…"), QStringLiteral("batch-plan"), this},
        [snapshot, positions, preset](const JobContext& job) {
            std::vector<Song> songs;
            songs.reserve(positions.size());
            for (qsizetype pos : positions) songs.push_back(snapshot->songs()[size_t(pos)]);
            return BatchEngine::plan(songs, preset, *snapshot, job);
        },
        [this](std::vector<BatchRow> rows) {
            rows_ = std::move(rows);
            changing_ =
                size_t(std::count_if(rows_.begin(), rows_.end(), [](const BatchRow& r) { return r.hasChanges(); }));
            setWorking(false);
            emit rowsChanged();
            setPage(Page::preview);
        },
        [this](const QString& error) {
            setWorking(false);
            app_.toasts().report(AppError(AppError::Domain::file, error));
        });
}

// ---- Apply ----

void BatchEditSheet::apply() {
    if (working_ || changing_ == 0) return;
    result_.reset();
    emit resultChanged();
    setWorking(true);
    setPage(Page::result);
    const QString name = BatchSheetText::batchName(preset_.name);
    try {
        QPointer<BatchEditSheet> self(this);
        applying_ = BatchApply::start(
            app_.store(), app_.tagBackups(), batchLog(), rows_, name,
            [self](size_t done, size_t total, const QString& text) {
                if (!self) return;
                self->reportProgress(BatchSheetText::progressLabel(QStringLiteral("Applying"), done, total, text),
                                     double(done) / double(std::max<size_t>(total, 1)));
            },
            &app_.toasts());
    } catch (const std::exception& error) {
        setWorking(false);
        app_.toasts().report(error);
        return;
    }
    std::shared_ptr<BatchApply> batch = applying_;
    reportProgress(BatchSheetText::progressLabel(QStringLiteral("Applying"), 0, batch->count()), 0);
    job_ = app_.jobs().run(
        {QStringLiteral("Applying “") + name + QStringLiteral("”…"), {}, this},
        [batch](const JobContext& job) {
            batch->writeFiles(job, [&job](std::function<void()> step) { job.post(std::move(step)); });
        },
        [this, batch] { finishApply(batch->record()); },
        [this, batch](const QString& error) {
            app_.toasts().report(AppError(AppError::Domain::tagWrite, error));
            finishApply(batch->record());
        });
}

void BatchEditSheet::finishApply(const BatchRecord& record) {
    applying_.reset();
    result_ = record;
    setWorking(false);
    emit resultChanged();
    app_.toasts().notify(BatchSheetText::appliedNotice(record, BatchSheetText::failedLines(record.log)));
}

void BatchEditSheet::stop() {
    if (applying_) applying_->cancel();
    undoStop_.request_stop();
}

// ---- History and undo ----

void BatchEditSheet::showHistory() {
    history_ = batchLog().history();
    emit historyChanged();
    setPage(Page::history);
}

void BatchEditSheet::showLog(const BatchRecord& record) {
    result_ = record;
    emit resultChanged();
    setPage(Page::result);
}

void BatchEditSheet::revealLog(const BatchRecord& record) {
    // Only a well-formed id names a file, and only inside the log folder.
    const QString path = batchLog().textFile(record.id);
    if (path.isEmpty()) {
        app_.services().beep();
        return;
    }
    app_.services().revealInFiles(path);
}

void BatchEditSheet::undo(const BatchRecord& record) {
    if (working_) return;
    Alert alert;
    alert.message = BatchSheetText::undoQuestion(record);
    alert.informative = BatchSheetText::undoDetails(record);
    alert.acceptText = QStringLiteral("Undo");
    if (!app_.services().confirm(alert)) return;
    std::shared_ptr<BatchUndo> undo;
    try {
        undo = BatchUndo::start(app_.store(), app_.tagBackups(), batchLog(), record, &app_.toasts());
    } catch (const std::exception& error) {
        app_.toasts().report(error);
        return;
    }
    undoStop_ = std::stop_source();
    const std::stop_token stop = undoStop_.get_token();
    setWorking(true);
    const QString label = QStringLiteral("Undoing “") + record.name + QStringLiteral("”");
    reportProgress(label, 0);
    QPointer<BatchEditSheet> self(this);
    job_ = app_.jobs().run(
        {label + QStringLiteral("…"), {}, this},
        [undo, stop, self, label](const JobContext& job) {
            Work work;
            work.stop = stop;
            work.progress = [&job, self, label](double fraction) {
                job.report(fraction);
                job.post([self, label, fraction] {
                    if (self) self->reportProgress(label, fraction);
                });
            };
            undo->restoreFiles(work);
        },
        [this, undo] { finishUndo(undo->finish()); });
}

void BatchEditSheet::finishUndo(const BatchRecord& record) {
    result_ = record;
    setWorking(false);
    emit resultChanged();
    setPage(Page::result);
    history_ = batchLog().history();
    emit historyChanged();
    // The undo's own lines follow its header, the last one of the log.
    qsizetype from = 0;
    for (qsizetype i = record.log.size() - 1; i >= 0; --i)
        if (record.log[i].startsWith(QStringLiteral("Undo of "))) {
            from = i;
            break;
        }
    app_.toasts().notify(BatchSheetText::undidNotice(record.name, BatchSheetText::failedLines(record.log, from)));
}

// ---- Installation ----

namespace BatchEditUI {

void install(AppContext& app) {
    app.sheets().set(Sheets::batchEdit, [](AppContext& context, QWidget* parent) -> QDialog* {
        return new BatchEditSheet(context, parent);
    });
}

}  // namespace BatchEditUI
