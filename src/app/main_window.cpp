/*
 * Builds the main window's widgets and keeps them in step with the shared app state through
 * signals. The constructor puts the fallback bar above a splitter that holds the sidebar and the
 * detail area, puts the busy overlay on the same body, then adds the commands and the toolbar and
 * sets the window's size. The sidebar's width is refitted on every resize and zoom change until
 * the user drags the splitter. The opened signal waits for two things: the first paint, which the
 * event filter catches, and a finished load of readable records. openOnceReady is called on each
 * of these events, so whichever comes last emits opened, and only once.
 */
#include "app/main_window.h"

#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include "app/actions.h"
#include "app/app_shell.h"
#include "app/busy_overlay.h"
#include "app/commands.h"
#include "app/core/app_state.h"
#include "app/core/catalog_figures.h"
#include "app/core/inspector_draft.h"
#include "app/core/services.h"
#include "app/core/song_selection.h"
#include "app/detail_area.h"
#include "app/fallback_bar.h"
#include "app/main_toolbar.h"
#include "app/sidebar.h"
#include "model/fmt.h"
#include "store/catalog_store.h"
#include "ui/kit/screen_keeper.h"
#include "ui/kit/ui_state.h"
#include "ui/kit/window_memory.h"

MainWindow::MainWindow(AppShell& app, QWidget* parent) : QMainWindow(parent), app_(app) {
    setWindowTitle(QStringLiteral("Cadenzo · Vorlix"));
    setObjectName(QStringLiteral("main"));
    // Created before the sidebar and the detail area, since both take it by reference.
    figures_ = new CatalogFigures(app_.store(), this);

    body_ = new QWidget(this);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    fallbackBar_ = new FallbackBar(app_, body_);
    column->addWidget(fallbackBar_);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row, 1);
    splitter_ = new QSplitter(Qt::Horizontal, body_);
    splitter_->setHandleWidth(1);
    splitter_->setChildrenCollapsible(false);
    sidebar_ = new Sidebar(app_, *figures_, splitter_);
    detail_ = new DetailArea(app_, *figures_, splitter_);
    splitter_->addWidget(sidebar_);
    splitter_->addWidget(detail_);
    splitter_->setCollapsible(0, true);  // the user may fold the sidebar away
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    row->addWidget(splitter_);
    // Parented to body_ but not added to its layout.
    overlay_ = new BusyOverlay(app_.state(), body_);
    setCentralWidget(body_);

    // Built before the toolbar, which takes the commands by reference.
    commands_ = new Commands(app_, *this);
    toolbar_ = new MainToolbar(app_, *commands_, this);
    addToolBar(Qt::TopToolBarArea, toolbar_);

    setMinimumSize(minimumWidth, minimumHeight);
    // The default size is used only when no remembered geometry could be restored.
    if (!WindowMemory::restore(*this)) resize(defaultWidth, defaultHeight);
    ScreenKeeper::keep(*this);
    // Fitted after sizing, so the first sidebar width comes from the restored or default window
    // width.
    fitSidebar();

    // A zoom change clears sidebarDragged_, so a width the user dragged lasts only until the next
    // zoom; after that the window sets it again.
    connect(&app_.ui(), &UIState::zoomChanged, this, [this] {
        sidebarDragged_ = false;
        fitSidebar();
    });
    connect(splitter_, &QSplitter::splitterMoved, this, [this] { sidebarDragged_ = true; });
    connect(&app_.state(), &AppState::confirmDeleteChanged, this, &MainWindow::confirmDelete);
    connect(&app_.state(), &AppState::batchEditChanged, this, &MainWindow::followBatchEdit);
    connect(&app_.state(), &AppState::busyChanged, this, &MainWindow::followBusy);
    body_->installEventFilter(this);
    // Health is counted once the window is on screen with the records in, not before.
    connect(this, &MainWindow::opened, figures_, &CatalogFigures::startHealth, Qt::QueuedConnection);
    connect(this, &MainWindow::firstPainted, this, [this] {
        firstPaintSent_ = true;
        openOnceReady();
    });
    // The store's load is the other trigger; of load and first paint, whichever happens second
    // emits opened.
    connect(&app_.store(), &CatalogStore::loaded, this, &MainWindow::openOnceReady);
    // Run once here so the splitter already matches a busy state that was set before the
    // connection existed.
    followBusy();
}

MainWindow::~MainWindow() = default;

QSet<AppSection> MainWindow::embeddedSections() {
    // Built from kAllAppSections on the first call and returned by value after that.
    static const QSet<AppSection> sections(kAllAppSections.begin(), kAllAppSections.end());
    return sections;
}

QDialog* MainWindow::batchSheet() const { return sheet_; }

void MainWindow::fitSidebar() {
    // The splitter can be narrower than the window before it is laid out, so the larger of the two
    // widths is the room to share.
    const int total = std::max(splitter_->width(), width());
    const int sidebar = Sidebar::widthIn(app_.ui().zoom(), width());
    // For example, with total 1520, a sidebar of 260 and a handle of 1, the sizes are {260, 1259};
    // the max with 0 keeps the detail size from going negative.
    splitter_->setSizes({sidebar, std::max(0, total - sidebar - splitter_->handleWidth())});
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Once the user has dragged, resizes leave the sizes to the splitter.
    if (!sidebarDragged_) fitSidebar();
}

QString MainWindow::deleteTitle() const {
    const QSet<QString>& ids = app_.selection().ids();
    // The selection outlives a search: the question names the selected songs it hides.
    const LibraryView& library = app_.libraryView();
    // hiddenCount is an optional callable; a library view without one counts nothing as hidden.
    const qsizetype hidden = library.hiddenCount ? library.hiddenCount(app_, ids) : 0;
    // The single-title wording needs the store to still hold the id; otherwise this falls through
    // to the count wording.
    if (ids.size() == 1)
        if (const std::optional<Song> song = app_.store().song(*ids.cbegin()))
            return QStringLiteral("Delete “") + song->displayTitle() +
                   (hidden > 0 ? QStringLiteral("”, which is not shown?") : QStringLiteral("”?"));
    // For example, 5 selected with 2 hidden gives "Delete 5 songs, 2 of them not shown?".
    if (hidden == 0) return QStringLiteral("Delete ") + QString::number(ids.size()) + QStringLiteral(" songs?");
    return QStringLiteral("Delete ") + Fmt::number(ids.size()) + QStringLiteral(" songs, ") + Fmt::number(hidden) +
           QStringLiteral(" of them not shown?");
}

void MainWindow::confirmDelete() {
    AppState& state = app_.state();
    // The signal fires on every change of the flag, including the reset below, so a false flag
    // returns at once.
    if (!state.confirmDeleteSongs()) return;
    Alert alert;
    alert.message = deleteTitle();
    alert.informative = QStringLiteral(
        "Credits, samples, sync deals, royalty lines and file links for the selection are removed too. You can undo "
        "this with Edit ▸ Undo Delete.");
    alert.acceptText = QStringLiteral("Delete");
    alert.destructive = true;
    const bool confirmed = app_.services().confirm(alert);
    // Cleared whatever the answer, so that the next request raises the question again.
    state.setConfirmDeleteSongs(false);
    // The selection deleted is the one current now, after the dialog.
    if (confirmed) app_.actions().confirmDeleteSelected();
}

void MainWindow::followBatchEdit() {
    const bool wanted = app_.state().showBatchEdit();
    if (!wanted) {
        if (sheet_) sheet_->close();
        return;
    }
    // Only one sheet at a time: a request while one is open does nothing.
    if (sheet_) return;
    const SheetFactory* factory = app_.sheets().find(Sheets::batchEdit);
    if (!factory) {  // only in a test that installs other features
        // Clearing the flag keeps the state from reporting a sheet that is not shown.
        app_.state().setShowBatchEdit(false);
        return;
    }
    sheet_ = (*factory)(app_, this);
    sheet_->setAttribute(Qt::WA_DeleteOnClose);
    app_.heapTrimmer().trimAfter(sheet_);
    // Any ending of the dialog, accepted or rejected, resets showBatchEdit so the state follows
    // the sheet.
    connect(sheet_, &QDialog::finished, this, [this] { app_.state().setShowBatchEdit(false); });
    // open() shows the sheet window-modal and returns at once, unlike exec().
    sheet_->open();
}

void MainWindow::followBusy() {
    // Nothing beneath the overlay takes the keyboard either.
    splitter_->setEnabled(!app_.state().isBusy());
}

void MainWindow::openOnceReady() {
    const CatalogStore& store = app_.store();
    // If any condition blocks, nothing is sent; if the records are unreadable, opened is never
    // emitted.
    if (openedSent_ || !firstPaintSent_ || store.isLoading() || store.recordsUnreadable()) return;
    openedSent_ = true;
    emit opened();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Flushed first, so mayClose then asks only about what could still not be saved.
    app_.flushDraft();
    if (!mayClose()) {
        // Ignoring the event keeps the window open, and its geometry is not saved.
        event->ignore();
        return;
    }
    WindowMemory::save(*this);
    QMainWindow::closeEvent(event);
}

bool MainWindow::mayClose() {
    Services& services = app_.services();
    const InspectorDraft& draft = app_.draft();
    // The two questions are asked in turn: declining either keeps the window open.
    if (draft.hasUnsaved()) {
        QStringList titles;
        for (const QString& title : draft.unsavedTitles()) titles << QStringLiteral("“") + title + QStringLiteral("”");
        Alert alert;
        alert.message = QStringLiteral("Close without your unsaved changes?");
        alert.informative =
            QStringLiteral("Your changes to %1 couldn't be saved. %2 If you close the window now, they are lost.")
                .arg(titles.join(QStringLiteral(", ")), draft.latestUnsavedReason());
        alert.acceptText = QStringLiteral("Close Without Saving");
        alert.destructive = true;
        if (!services.confirm(alert)) return false;
    }
    const CatalogStore& store = app_.store();
    // Only a fallback catalog changed since it was opened asks first; an untouched one closes
    // without a question.
    if (store.fallback() && store.changedSinceOpened()) {
        Alert alert;
        alert.message = QStringLiteral("Close the temporary catalog?");
        alert.informative = QStringLiteral(
            "Your catalog couldn't be opened, so what you changed went to a temporary catalog. It is not kept: if you "
            "close the window now, those changes are lost.");
        alert.acceptText = QStringLiteral("Close Anyway");
        alert.destructive = true;
        if (!services.confirm(alert)) return false;
    }
    return true;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // painted_ makes this run once; the zero timer emits firstPainted after the paint event is
    // done, not inside it.
    if (!painted_ && watched == body_ && event->type() == QEvent::Paint) {
        painted_ = true;
        QTimer::singleShot(0, this, &MainWindow::firstPainted);
    }
    // The event is always passed on, so body_ still paints.
    return QMainWindow::eventFilter(watched, event);
}
