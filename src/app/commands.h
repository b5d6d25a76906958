#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <vector>

class AppShell;
class EditTarget;
class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QWidget;

// The menu bar of the main window, built from one table of rows (commands.cpp): every
// command, its keys (the Linux table: Ctrl for Command, Ctrl+Alt for Control-Command)
// and the rule that enables it. Every item
// only calls an operation that lives elsewhere: Actions, the application state, the
// store's undo and favourite, the interface state's zoom and theme, the windows.
//
// Enabled states follow the selection, the store's undo stack and the busy state: while
// a long operation runs, the commands that would change the catalogue or start another
// operation are disabled. Undo, Redo, Cut, Copy, Paste and Select All act on the focused
// widget (EditTarget) and are enabled only where they can act there. "Delete Song…"
// carries no window-wide key (Delete and Ctrl+Backspace would take word deletion from text
// fields): the song table binds them to itself.
//
// The program's other windows (settings, help, about) answer the same keys while they are
// active, except while something modal (a sheet, an alert, a file dialog) stands over the
// main window: then no key acts anywhere, as in the main window itself.
class Commands : public QObject {
    Q_OBJECT

public:
    enum class Id {
        about,
        newSong,
        newRelease,
        scanFolder,
        importSongs,
        importRoyalties,
        importCatalog,
        exportSongs,
        exportJSON,
        exportRoyalties,
        exportSync,
        exportSplitSheet,
        exportReport,
        backupNow,
        restoreBackup,
        revealDatabase,
        quit,
        undo,
        redo,
        undoDelete,
        cut,
        copy,
        paste,
        selectAll,
        deleteSong,
        toggleFavorite,
        preferences,
        section1,  // …section8 follow in sidebar order
        section2,
        section3,
        section4,
        section5,
        section6,
        section7,
        section8,
        zoomIn,
        zoomOut,
        actualSize,
        batchEdit,
        copyrightPrep,
        catalogTools,
        loadSampleData,
        healthCheck,
        eraseCatalog,
        help,
        helpQuickStart,
        helpTags,
        helpBatch,
        helpCopyright,
        helpHealth,
        helpFaq,
        website,
        visitWebsite,
    };

    // One row of the menu table (see commands.cpp).
    struct Row;

    Commands(AppShell& app, QMainWindow& window);

    QAction* action(Id id) const { return actions_.value(id); }
    // The theme items, in Theme::all() order.
    const QList<QAction*>& themeActions() const { return themeActions_; }
    QMenu* menu(const QString& title) const;

    // Recomputes titles, enabled states and the theme check mark.
    void refresh();

    // Lets the window-wide keys act in `window`, a window of the program beside the main
    // window, as they do there. The keys of the edits (Undo, Copy, …) stay the main
    // window's: they act on its focused widget, and a field of another window has its own.
    void serve(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<Row> rows();
    void build();
    // The menu at a path of titles ("&File/Import"), made on first use.
    QMenu* menuAt(const QString& path);
    void addItem(const Row& row);
    void addThemes(QMenu* menu);
    // Enables the edit commands for what the focused widget can do.
    void refreshEdits();
    // Gives the served windows the keys, or takes them back while the main window is held
    // by something modal.
    void lendKeys(bool lend);

    AppShell& app_;
    QMainWindow& window_;
    EditTarget* edits_;
    QHash<Id, QAction*> actions_;
    // Each command's enable rule: the row's flags.
    QHash<Id, unsigned> needs_;
    QHash<QString, QMenu*> menuPaths_;
    QList<QAction*> themeActions_;
    QActionGroup* themes_ = nullptr;
    QList<QMenu*> menus_;
    // The window-wide commands whose keys the other windows answer too.
    QList<QAction*> lent_;
    QList<QPointer<QWidget>> served_;
    // Something modal stands over the main window.
    bool held_ = false;
};
