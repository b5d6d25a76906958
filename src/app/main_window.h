#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QSet>

#include "model/app_section.h"

class AppShell;
class BusyOverlay;
class CatalogFigures;
class Commands;
class DetailArea;
class FallbackBar;
class MainToolbar;
class QDialog;
class QSplitter;
class Sidebar;

// The main window: the sidebar and the section's screen side by side in a splitter,
// the toolbar with the search field, the menu bar, the busy overlay over both columns,
// the toasts, the delete confirmation and the batch-edit sheet. It follows the shared
// state: AppState::section picks the screen, confirmDeleteSongs raises the
// confirmation, showBatchEdit the sheet, busy the overlay.
//
// Its size starts at 1520 × 900 and never goes below 1280 × 680, at every zoom, except
// where the screen it opens on holds less with the window's frame: it opens inside that
// screen's available area, frame included. It opens again at the size, place and state
// (maximised or not) it was closed at, as far as its screen holds them; opened maximised,
// it comes back whole at the size it was left at when it is restored. Closing it writes
// the inspector's waiting edit, and asks first when an edit could not be saved or the
// temporary catalogue in use holds changes (neither is kept).
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int defaultWidth = 1520, defaultHeight = 900;
    static constexpr int minimumWidth = 1280, minimumHeight = 680;

    explicit MainWindow(AppShell& app, QWidget* parent = nullptr);

    // The sections whose screens the window shows in its own detail column: all eight.
    static QSet<AppSection> embeddedSections();
    ~MainWindow() override;

    QSplitter* splitter() const { return splitter_; }
    Sidebar* sidebar() const { return sidebar_; }
    DetailArea* detail() const { return detail_; }
    BusyOverlay* overlay() const { return overlay_; }
    FallbackBar* fallbackBar() const { return fallbackBar_; }
    MainToolbar* toolbar() const { return toolbar_; }
    Commands& commands() const { return *commands_; }
    CatalogFigures& figures() const { return *figures_; }
    QDialog* batchSheet() const;

    // The delete confirmation's title for the selection now: "Delete “Night Drive”?"
    // for one song the store has, else "Delete 3 songs?".
    QString deleteTitle() const;

signals:
    // Once, after the window's content was first painted.
    void firstPainted();
    // Once, when the window has been painted and the catalogue's records are in (the
    // launcher may show the window while they are read): what works on the catalogue in
    // the background starts then.
    void opened();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void confirmDelete();
    // Asks before edits that could not be saved, or a temporary catalogue's changes, are
    // lost with the window; false when the user keeps it open.
    bool mayClose();
    void followBatchEdit();
    void followBusy();
    void fitSidebar();
    void openOnceReady();

    AppShell& app_;
    CatalogFigures* figures_;
    QWidget* body_;
    QSplitter* splitter_;
    Sidebar* sidebar_;
    DetailArea* detail_;
    BusyOverlay* overlay_;
    FallbackBar* fallbackBar_;
    Commands* commands_;
    MainToolbar* toolbar_;
    QPointer<QDialog> sheet_;
    // The user has dragged the sidebar's edge since the zoom last changed: the window no
    // longer sets its width.
    bool sidebarDragged_ = false;
    bool painted_ = false;
    bool firstPaintSent_ = false;
    bool openedSent_ = false;
};
