/*
 * Builds the modal batch-edit dialog as a thin view over a BatchSession, which owns all the state.
 * The constructor lays out a header, a stacked widget of four pages, a close-refusal line and a
 * footer. It then connects the session's signals so that showPage and refreshFooter run again
 * whenever the page, run, result, targets, preset or rows change. applyMetrics sizes and pads the
 * sheet once at construction and again through the callback given to themed_. Every way of closing
 * (Close, Escape, the window's close) checks whether the session is working, so a run in progress
 * keeps the sheet open. install registers the sheet's factory and starts recovery of interrupted
 * batches in the background.
 */
#include "ui/batch/batch_edit_sheet.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>

#include "app/core/app_context.h"
#include "app/core/toast_board.h"
#include "batch/batch_recovery.h"
#include "platform/parallel.h"
#include "store/catalog_store.h"
#include "ui/batch/batch_edit_page.h"
#include "ui/batch/batch_history_page.h"
#include "ui/batch/batch_preview_page.h"
#include "ui/batch/batch_result_page.h"
#include "ui/batch/batch_run_progress.h"
#include "ui/kit/buttons.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/panels.h"
#include "ui/kit/sheet_size.h"

// session_ is parented to the sheet, so it is destroyed with it; each page, the footer progress
// and every lambda below hold a reference to it.
BatchEditSheet::BatchEditSheet(AppContext& app, QWidget* parent, std::optional<QSize> available)
    : QDialog(parent),
      session_(new BatchSession(app, this)),
      available_(available),
      themed_(this, [this] { applyMetrics(); }) {
    setWindowTitle(QStringLiteral("Batch Edit"));
    setObjectName(QStringLiteral("batchEditSheet"));
    setModal(true);
    // setModal alone gives application modality; the second call narrows it so only the parent
    // window's chain is blocked.
    setWindowModality(Qt::WindowModal);

    // Everything hangs off this one background widget with zero margins, so it fills the dialog
    // edge to edge.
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
    titles->addWidget(new GroupTitle(QStringLiteral("Batch Edit"), header_, 22, kit::Weight::heavy));
    // Wraps rather than pushing the buttons out at a large zoom.
    subtitle_ = new NoteLabel(QString(), 11, header_);
    subtitle_->setObjectName(QStringLiteral("subtitle"));
    subtitle_->setWordWrap(true);
    titles->addWidget(subtitle_);
    headerRow->addLayout(titles, 1);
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
    // showPage selects the page with int(session_->page()), so these pages must be added in the
    // same order as the values of Page: edit, preview, result, history.
    editPage_ = new BatchEditPage(*session_, pages_);
    previewPage_ = new BatchPreviewPage(*session_, pages_);
    resultPage_ = new BatchResultPage(*session_, pages_);
    historyPage_ = new BatchHistoryPage(*session_, pages_);
    pages_->addWidget(editPage_);
    pages_->addWidget(previewPage_);
    pages_->addWidget(resultPage_);
    pages_->addWidget(historyPage_);
    column->addWidget(pages_, 1);

    // Shown when a close is refused while a run works; wraps, so it is whole at any zoom.
    closeRefusal_ =
        new NoteLabel(QString(), 11, background, kit::Weight::regular, [](const Theme&) { return Theme::warn(); });
    closeRefusal_->setObjectName(QStringLiteral("closeRefusal"));
    closeRefusal_->setWordWrap(true);
    closeRefusal_->hide();
    column->addWidget(closeRefusal_);

    auto* divider = new QFrame(background);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    column->addWidget(divider);

    footer_ = new QWidget(background);
    auto* footerRow = new QHBoxLayout(footer_);
    back_ = new NeonButton(QStringLiteral("Back"), footer_, false);
    footerRow->addWidget(back_);
    footerProgress_ = new BatchRunProgress(*session_, BatchRunProgress::Place::footer, footer_);
    footerProgress_->setObjectName(QStringLiteral("footerProgress"));
    footerRow->addWidget(footerProgress_, 1);
    // Keeps the buttons at the right while no run shows beside them.
    footerRow->addStretch(0);
    close_ = new NeonButton(QStringLiteral("Close"), footer_, false);
    footerRow->addWidget(close_);
    primary_ = new NeonButton(QStringLiteral("Preview Changes…"), footer_, true);
    footerRow->addWidget(primary_);
    column->addWidget(footer_);

    BatchSession& session = *session_;
    connect(historyButton_, &QAbstractButton::clicked, &session, &BatchSession::showHistory);
    // The lambda keeps a reference to app, so the AppContext must outlive the sheet.
    connect(helpButton_, &QAbstractButton::clicked, this, [&app] { app.openHelp(QStringLiteral("batch")); });
    connect(back_, &QAbstractButton::clicked, &session, &BatchSession::goBack);
    connect(close_, &QAbstractButton::clicked, this, &BatchEditSheet::reject);
    // The primary button acts only on the edit and preview pages. On the result and history pages
    // refreshFooter hides it, so the lambda does nothing there.
    connect(primary_, &QAbstractButton::clicked, this, [this] {
        if (session_->page() == Page::edit)
            session_->makePreview();
        else if (session_->page() == Page::preview)
            session_->apply();
    });
    // These three signals can change the subtitle, which depends on the page, the run and the
    // result, so they go through showPage. showPage also refreshes the footer.
    connect(&session, &BatchSession::pageChanged, this, &BatchEditSheet::showPage);
    connect(&session, &BatchSession::runChanged, this, &BatchEditSheet::showPage);
    // These four change only what the footer's buttons allow, so they refresh just the footer.
    for (auto signal : {&BatchSession::targetsChanged, &BatchSession::presetChanged, &BatchSession::presetEdited,
                        &BatchSession::rowsChanged})
        connect(&session, signal, this, &BatchEditSheet::refreshFooter);
    connect(&session, &BatchSession::resultChanged, this, &BatchEditSheet::showPage);
    // An empty refusal text hides the line again, so the session decides both what it says and
    // when it shows.
    connect(&session, &BatchSession::closeRefusalChanged, this, [this] {
        closeRefusal_->setText(session_->closeRefusal());
        closeRefusal_->setVisible(!session_->closeRefusal().isEmpty());
    });

    // No session signal has fired yet, so the first sizing and page must be applied by hand.
    applyMetrics();
    showPage();
}

BatchEditSheet::~BatchEditSheet() = default;

void BatchEditSheet::applyMetrics() {
    const UIState& ui = themed_.ui();
    // Pads are reapplied on every call so that they follow the current zoom.
    header_->layout()->setContentsMargins(ui.pad(18));
    closeRefusal_->setContentsMargins(ui.pad(14));
    footer_->layout()->setContentsMargins(ui.pad(14));
    // The sheet's design size of 1000 by 720 design points goes through the same themed_.z scaling
    // as the pads, rounded to whole pixels.
    const QSize design(int(std::lround(themed_.z(1000))), int(std::lround(themed_.z(720))));
    const QWidget* anchor = parentWidget() ? parentWidget() : this;
    // An explicit available size, used by tests, wins. Otherwise the size is fitted to the parent,
    // or to the sheet itself when there is no parent. A fixed size means the user cannot resize
    // the sheet.
    setFixedSize(available_ ? SheetSize::fit(design, *available_) : SheetSize::fit(design, anchor));
    // The divider's colour is set here rather than in the constructor, so that a theme change
    // recolours it. It is the accent at 30% opacity, painted through the Window role because the
    // constructor turned on autoFillBackground.
    if (auto* line = findChild<QFrame*>(QStringLiteral("accentDivider"))) {
        QPalette palette = line->palette();
        QColor accent = themed_.theme().accent;
        accent.setAlphaF(0.3f);
        palette.setColor(QPalette::Window, accent);
        line->setPalette(palette);
    }
}

// ---- Pages and footer ----

void BatchEditSheet::showPage() {
    pages_->setCurrentIndex(int(session_->page()));
    const std::optional<BatchSummary>& shown = session_->result();
    // With no result yet, the subtitle text is given a null pointer instead of a summary.
    subtitle_->setText(BatchSheetText::subtitle(session_->page(), session_->run(), shown ? &*shown : nullptr));
    refreshFooter();
}

void BatchEditSheet::refreshFooter() {
    const BatchSession& session = *session_;
    // A working run disables Back and Close and the primary button, but leaves them visible, so
    // the footer does not jump while a run works.
    const bool working = session.working();
    const Page page = session.page();
    back_->setVisible(page != Page::edit);
    back_->setEnabled(!working);
    close_->setEnabled(!working);
    switch (page) {
        case Page::edit: {
            const BatchPreset& preset = session.preset();
            primary_->setVisible(true);
            primary_->setText(QStringLiteral("Preview Changes…"));
            // Previewing needs at least one target song and at least one destination, the
            // catalogue or the files. With neither destination chosen there would be nothing to
            // plan.
            primary_->setEnabled(!session.targets().empty() && (preset.toCatalog || preset.toFiles) && !working);
            break;
        }
        case Page::preview:
            primary_->setVisible(true);
            // The apply title is built from the number of songs changing. It stays disabled when
            // that number is 0, so an empty plan cannot be applied.
            primary_->setText(BatchSheetText::applyTitle(session.changingCount()));
            primary_->setEnabled(session.changingCount() > 0 && !working);
            break;
        case Page::result:
        case Page::history:
            // Hiding the button here also makes Return do nothing on these pages, because
            // keyPressEvent checks isVisible.
            primary_->setVisible(false);
            break;
    }
    // The primary button's text changes with the page and the count, so its width hint must be
    // recomputed.
    primary_->updateGeometry();
}

void BatchEditSheet::reject() {
    if (session_->working()) {
        // refuseClose sets the text that the closeRefusalChanged connection shows above the
        // footer. The dialog stays open.
        session_->refuseClose();
        return;
    }
    QDialog::reject();
}

void BatchEditSheet::closeEvent(QCloseEvent* event) {
    // This covers the window's own close button, which does not pass through reject.
    if (session_->working()) {
        session_->refuseClose();
        // Ignoring the event is what keeps the window open.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void BatchEditSheet::keyPressEvent(QKeyEvent* event) {
    // Escape goes through the overridden reject, so it gets the same working check as the Close
    // button.
    if (event->key() == Qt::Key_Escape) {
        reject();
        event->accept();
        return;
    }
    // The event is handled here rather than by QDialog, which would press its default button. That
    // keeps Return tied to the footer's primary button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The footer's main button: Preview on the first page, Apply on the preview. A Return
        // typed while the plan runs finds it disabled, so it never applies a preview nobody saw.
        if ((session_->page() == Page::edit || session_->page() == Page::preview) && primary_->isVisible() &&
            primary_->isEnabled())
            primary_->click();
        // The event is accepted even when nothing was clicked, so QDialog never acts on the press
        // itself.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- Installation ----

namespace BatchEditUI {

void install(AppContext& app) {
    // The factory always uses the screen's available area, because it passes no size.
    app.sheets().set(Sheets::batchEdit, [](AppContext& context, QWidget* parent) -> QDialog* {
        return new BatchEditSheet(context, parent);
    });
    // A batch cut short when the program last ran (a kill, a crash, a power cut) is recorded
    // with everything it changed, and the hidden copies its writes left are removed: on the
    // pool, and without a word unless there was one.
    const BatchLog log = BatchLog::inDataFolder(app.store().folder());
    const TagBackupStore backups = app.tagBackups();
    const QPointer<ToastBoard> toasts(&app.toasts());
    Parallel::detachOrRunHere([log, backups, toasts] {
        const auto recovered = int(BatchRecovery::recoverInterrupted(log, backups).size());
        // A recovery that found nothing posts no notice at all.
        if (recovered == 0) return;
        // Queued onto the application object, the notice is shown on the main thread even when the
        // recovery ran on a pool thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [toasts, recovered] {
                if (toasts) toasts->notify(BatchSheetText::recoveredNotice(recovered));
            },
            Qt::QueuedConnection);
    });
}

}  // namespace BatchEditUI
