/*
 * Shows a warning strip while the store runs on a temporary fallback catalogue, or has started a
 * new empty one while backups exist beside it. follow() reads both states from the store and sets
 * the message, the bar's visibility and which buttons show. followJobs() enables the buttons only
 * while no job runs. tryAgain() flushes the draft, asks before discarding changes, reopens the
 * user's catalogue and reports the outcome as a toast. The constructor runs all four refreshers
 * once, so the bar matches the current state before any signal arrives.
 */
#include "app/fallback_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "app/actions.h"
#include "app/app_shell.h"
#include "app/core/inspector_draft.h"
#include "app/core/job_runner.h"
#include "app/core/toast_board.h"
#include "model/fmt.h"
#include "platform/error.h"
#include "store/catalog_store.h"
#include "ui/kit/buttons.h"
#include "ui/kit/symbol_view.h"

namespace {

// A path that may break after each folder: a long one wraps instead of being cut.
QString breakablePath(QString path) { return path.replace(QLatin1Char('/'), QStringLiteral("/\u200B")); }

}  // namespace

// themed_ is the last member, so the label and buttons its callbacks touch are already built when
// it is made.
FallbackBar::FallbackBar(AppShell& app, QWidget* parent)
    : QWidget(parent),
      app_(app),
      icon_(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 16, Theme::warn(), this)),
      message_(new QLabel(this)),
      tryAgain_(new NeonButton(QStringLiteral("Try Again"), this, false)),
      restore_(new NeonButton(QStringLiteral("Restore from Backup…"), this, false)),
      dismiss_(new NeonButton(QStringLiteral("Dismiss"), this, false)),
      themed_(
          this, [this] { applyMetrics(); }, [this] { applyTheme(); }) {
    auto* row = new QHBoxLayout(this);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    row->addWidget(message_, 1, Qt::AlignVCenter);
    row->addWidget(restore_, 0, Qt::AlignVCenter);
    row->addWidget(tryAgain_, 0, Qt::AlignVCenter);
    row->addWidget(dismiss_, 0, Qt::AlignVCenter);
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    // An ignored horizontal policy lets the label take whatever width the row leaves and wrap
    // there, instead of a long path pushing the buttons and the window wider.
    message_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    connect(tryAgain_, &QAbstractButton::clicked, this, &FallbackBar::tryAgain);
    connect(restore_, &QAbstractButton::clicked, this, [this] {
        // The busy check repeats what followJobs() does by disabling the button, in case a click
        // arrives while a job runs.
        if (!app_.jobs().busy()) app_.actions().restoreBackup();
    });
    connect(dismiss_, &QAbstractButton::clicked, this, [this] {
        app_.store().dismissStartedNew();
        // Refreshed directly, so the notice goes even if the store sends no signal for the
        // dismissal.
        follow();
    });
    connect(&app_, &AppShell::fallbackChanged, this, &FallbackBar::follow);
    // A restore ends the notice of a new catalogue started beside backups.
    connect(&app_.store(), &CatalogStore::backupsChanged, this, &FallbackBar::follow);
    connect(&app_.jobs(), &JobRunner::busyChanged, this, &FallbackBar::followJobs);
    applyMetrics();
    applyTheme();
    follow();
    followJobs();
}

QString FallbackBar::message() const { return message_->text(); }

void FallbackBar::follow() {
    const std::optional<CatalogStore::Fallback>& fallback = app_.store().fallback();
    const std::optional<CatalogStore::StartedNew>& startedNew = app_.store().startedNew();
    // When both states hold, the fallback wins: its text and Try Again show, and Dismiss stays
    // hidden.
    setVisible(fallback || startedNew);
    tryAgain_->setVisible(fallback.has_value());
    dismiss_->setVisible(!fallback && startedNew);
    if (fallback) {
        QString text = QStringLiteral(
                           "Cadenzo is using a temporary catalog, and nothing you change now is kept. "
                           "Your catalog “%1” couldn't be opened: %2")
                           .arg(breakablePath(fallback->path), Fmt::clause(fallback->reason));
        // Only a damaged catalogue left in place can be restored; the same flag decides whether
        // Restore is shown below.
        if (fallback->restorable)
            text += QStringLiteral(" It is left as it is: you can restore it from one of its backups.");
        message_->setText(text);
        restore_->setVisible(fallback->restorable);
    } else if (startedNew) {
        message_->setText(QStringLiteral("There was no catalog file at “%1”, so Cadenzo started a new, empty catalog. "
                                         "Its Backups folder holds %2, the newest “%3”: if you didn't mean to start "
                                         "over, restore it.")
                              .arg(breakablePath(startedNew->path),
                                   Fmt::count(startedNew->backups, QStringLiteral("backup"), QStringLiteral("backups")),
                                   startedNew->newestBackup));
        // The started-new notice exists only when backups are there, so Restore is always offered
        // with it.
        restore_->setVisible(true);
    }
}

void FallbackBar::followJobs() {
    // All three buttons share one rule: nothing that opens or restores a catalogue starts while a
    // job is working on the current one.
    tryAgain_->setEnabled(!app_.jobs().busy());
    restore_->setEnabled(!app_.jobs().busy());
    dismiss_->setEnabled(!app_.jobs().busy());
}

void FallbackBar::tryAgain() {
    if (app_.jobs().busy()) return;
    // Flushed first, so edits still held in the draft count in the question of whether anything
    // would be lost.
    app_.flushDraft();
    if (app_.store().changedSinceOpened() || app_.draft().hasUnsaved()) {
        Alert alert;
        alert.message = QStringLiteral("Open your catalog in place of the temporary one?");
        alert.informative = QStringLiteral("What you changed in the temporary catalog is not kept.");
        alert.acceptText = QStringLiteral("Open My Catalog");
        alert.destructive = true;
        // Declining leaves the temporary catalogue open and the bar unchanged.
        if (!app_.services().confirm(alert)) return;
    }
    try {
        // The bar is not hidden here; it follows fallbackChanged. On failure the fallback stays
        // and only a toast reports the error.
        app_.openOwnCatalog();
    } catch (const std::exception& error) {
        app_.toasts().showError(QStringLiteral("Your catalog still couldn't be opened. ") + errorText(error));
        return;
    }
    app_.toasts().notify(QStringLiteral("Your catalog is open."));
}

void FallbackBar::applyMetrics() {
    // The layout is always the QHBoxLayout made in the constructor, which makes this cast hold.
    auto* row = static_cast<QHBoxLayout*>(layout());
    row->setContentsMargins(themed_.ui().pad(14, 8, 14, 8));
    row->setSpacing(themed_.zi(10));
    message_->setFont(themed_.ui().font(12.5, kit::Weight::medium));
    // Tells the parent layout to ask for the bar's size again after the margins and font change
    // its height.
    updateGeometry();
}

void FallbackBar::applyTheme() {
    kit::setTextColor(message_, themed_.theme().text);
    update();
}

void FallbackBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor fill = Theme::warn();
    // The warning colour at 16% opacity tints the whole bar, and a 50% line of it marks the bottom
    // pixel row, at y = height() - 1.
    fill.setAlphaF(0.16f);
    p.fillRect(rect(), fill);
    QColor line = Theme::warn();
    line.setAlphaF(0.5f);
    p.fillRect(QRect(0, height() - 1, width(), 1), line);
}
