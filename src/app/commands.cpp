#include "app/commands.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

#include "app/actions.h"
#include "app/app_context.h"
#include "app/core/app_state.h"
#include "app/core/song_selection.h"
#include "app/website.h"
#include "store/catalog_store.h"
#include "ui/kit/theme.h"
#include "ui/kit/ui_state.h"

namespace {

QKeySequence keys(const char* text) { return QKeySequence(QString::fromLatin1(text)); }

// Commands that change the catalogue or start a long operation: off while one runs.
bool changesCatalog(Commands::Id id) {
    using Id = Commands::Id;
    switch (id) {
        case Id::newSong:
        case Id::newRelease:
        case Id::scanFolder:
        case Id::importSongs:
        case Id::importRoyalties:
        case Id::importCatalog:
        case Id::exportSongs:
        case Id::exportJSON:
        case Id::exportRoyalties:
        case Id::exportSync:
        case Id::exportSplitSheet:
        case Id::exportReport:
        case Id::backupNow:
        case Id::restoreBackup:
        case Id::undoDelete:
        case Id::deleteSong:
        case Id::toggleFavorite:
        case Id::batchEdit:
        case Id::loadSampleData:
        case Id::eraseCatalog:
            return true;
        default:
            return false;
    }
}

}  // namespace

Commands::Commands(AppContext& app, QMainWindow& window) : QObject(&window), app_(app), window_(window) {
    build();
    connect(&app_.selection(), &SongSelection::changed, this, &Commands::refresh);
    connect(&app_.store(), &CatalogStore::undoStackChanged, this, &Commands::refresh);
    connect(&app_.state(), &AppState::busyChanged, this, &Commands::refresh);
    connect(&app_.ui(), &UIState::themeChanged, this, &Commands::refresh);
    refresh();
}

QMenu* Commands::menu(const QString& title) const {
    for (QMenu* menu : menus_)
        if (menu->title().remove(QLatin1Char('&')) == title) return menu;
    return nullptr;
}

QAction* Commands::add(QMenu* menu, Id id, const QString& title, const QList<QKeySequence>& shortcuts,
                       std::function<void()> run) {
    auto* action = new QAction(title, &window_);
    action->setShortcuts(shortcuts);
    // Menu shortcuts work wherever the focus is in the main window.
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    menu->addAction(action);
    window_.addAction(action);
    actions_.insert(id, action);
    return action;
}

void Commands::forward(const char* slot) {
    if (QWidget* focus = QApplication::focusWidget()) QMetaObject::invokeMethod(focus, slot);
}

void Commands::build() {
    QMenuBar* bar = window_.menuBar();
    Actions& actions = app_.actions();
    AppState& state = app_.state();
    UIState& ui = app_.ui();
    const auto section = [&state](AppSection s) { return [&state, s] { state.setSection(s); }; };
    const auto help = [this](const QString& anchor) { return [this, anchor] { app_.openHelp(anchor); }; };
    const auto makeMenu = [&](QMenu* parent, const QString& title) {
        QMenu* menu = parent ? parent->addMenu(title) : bar->addMenu(title);
        menus_.append(menu);
        return menu;
    };

    // ---- File ----
    QMenu* file = makeMenu(nullptr, QStringLiteral("&File"));
    add(file, Id::newSong, QStringLiteral("New Song"), {keys("Ctrl+N")}, [&actions] { actions.newSong(); });
    add(file, Id::newRelease, QStringLiteral("New Release"), {keys("Ctrl+Shift+N")},
        [&actions] { actions.newRelease(); });
    file->addSeparator();
    QMenu* import = makeMenu(file, QStringLiteral("Import"));
    add(import, Id::scanFolder, QStringLiteral("Scan Audio Folder…"), {keys("Ctrl+Shift+I")},
        [&actions] { actions.importAudioFolder(); });
    add(import, Id::importSongs, QStringLiteral("Songs from CSV…"), {}, [&actions] { actions.importSongsCSV(); });
    add(import, Id::importRoyalties, QStringLiteral("Royalty Statement CSV…"), {},
        [&actions] { actions.importRoyaltiesCSV(); });
    add(import, Id::importCatalog, QStringLiteral("Catalog JSON…"), {}, [&actions] { actions.importCatalogJSON(); });
    QMenu* exportMenu = makeMenu(file, QStringLiteral("Export"));
    add(exportMenu, Id::exportSongs, QStringLiteral("Songs CSV…"), {keys("Ctrl+Shift+E")},
        [&actions] { actions.exportSongsCSV(); });
    add(exportMenu, Id::exportJSON, QStringLiteral("Full Catalog JSON…"), {}, [&actions] { actions.exportJSON(); });
    add(exportMenu, Id::exportRoyalties, QStringLiteral("Royalty Ledger CSV…"), {},
        [&actions] { actions.exportRoyaltiesCSV(); });
    add(exportMenu, Id::exportSync, QStringLiteral("Sync Deals CSV…"), {}, [&actions] { actions.exportSyncCSV(); });
    exportMenu->addSeparator();
    add(exportMenu, Id::exportSplitSheet, QStringLiteral("Split Sheet PDF…"), {keys("Ctrl+Shift+P")},
        [&actions] { actions.exportSplitSheet(); });
    add(exportMenu, Id::exportReport, QStringLiteral("Catalog Report PDF…"), {},
        [&actions] { actions.exportCatalogReport(); });
    file->addSeparator();
    add(file, Id::backupNow, QStringLiteral("Back Up Now"), {keys("Ctrl+Alt+B")}, [&actions] { actions.backupNow(); });
    add(file, Id::restoreBackup, QStringLiteral("Restore from Backup…"), {}, [&actions] { actions.restoreBackup(); });
    add(file, Id::revealDatabase, QStringLiteral("Reveal Database in Files"), {},
        [&actions] { actions.revealDatabase(); });
    file->addSeparator();
    add(file, Id::quit, QStringLiteral("Quit"), {QKeySequence::Quit, keys("Ctrl+Q")}, [this] {
        window_.close();  // writes a waiting edit
        QCoreApplication::quit();
    });
    actions_.value(Id::quit)->setMenuRole(QAction::QuitRole);

    // ---- Edit ----
    QMenu* edit = makeMenu(nullptr, QStringLiteral("&Edit"));
    add(edit, Id::undo, QStringLiteral("Undo"), {QKeySequence::Undo}, [this] { forward("undo"); });
    add(edit, Id::redo, QStringLiteral("Redo"), {QKeySequence::Redo}, [this] { forward("redo"); });
    add(edit, Id::undoDelete, QStringLiteral("Undo Delete"), {keys("Ctrl+Alt+Z")}, [this] {
        app_.flushDraft();
        app_.store().undoLastDelete();
    });
    edit->addSeparator();
    add(edit, Id::cut, QStringLiteral("Cut"), {QKeySequence::Cut}, [this] { forward("cut"); });
    add(edit, Id::copy, QStringLiteral("Copy"), {QKeySequence::Copy}, [this] { forward("copy"); });
    add(edit, Id::paste, QStringLiteral("Paste"), {QKeySequence::Paste}, [this] { forward("paste"); });
    add(edit, Id::selectAll, QStringLiteral("Select All"), {QKeySequence::SelectAll}, [this] { forward("selectAll"); });
    edit->addSeparator();
    QAction* remove =
        add(edit, Id::deleteSong, QStringLiteral("Delete Song…"),
            {QKeySequence(Qt::Key_Delete), keys("Ctrl+Backspace")}, [&actions] { actions.deleteSelectedSongs(); });
    // Shown in the menu, active only there: the song table binds the keys to itself.
    remove->setShortcutContext(Qt::WidgetShortcut);
    window_.removeAction(remove);
    add(edit, Id::toggleFavorite, QStringLiteral("Toggle Favorite"), {keys("Ctrl+L")}, [this] {
        if (const std::optional<QString> id = app_.state().primarySongID()) {
            app_.flushDraft();
            app_.store().toggleFavorite(*id);
        }
    });
    edit->addSeparator();
    add(edit, Id::preferences, QStringLiteral("Preferences…"), {QKeySequence::Preferences, keys("Ctrl+,")},
        [this] { app_.openSettings(); });
    actions_.value(Id::preferences)->setMenuRole(QAction::PreferencesRole);
    // The standard keys' own binding comes first; duplicates are dropped.
    for (Id id : {Id::quit, Id::preferences}) {
        QList<QKeySequence> unique;
        for (const QKeySequence& key : actions_.value(id)->shortcuts())
            if (!key.isEmpty() && !unique.contains(key)) unique << key;
        actions_.value(id)->setShortcuts(unique);
    }

    // ---- View ----
    QMenu* view = makeMenu(nullptr, QStringLiteral("&View"));
    for (size_t i = 0; i < kAllAppSections.size(); ++i)
        add(view, Id(int(Id::section1) + int(i)), appSectionTitle(kAllAppSections[i]),
            {QKeySequence(QStringLiteral("Ctrl+%1").arg(i + 1))}, section(kAllAppSections[i]));
    view->addSeparator();
    add(view, Id::zoomIn, QStringLiteral("Zoom In"),
        {keys("Ctrl+="), keys("Ctrl++"), keys("Ctrl+Shift+="), keys("Ctrl+Shift++"),
         QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus))},
        [&ui] { ui.zoomIn(); });
    add(view, Id::zoomOut, QStringLiteral("Zoom Out"),
        {keys("Ctrl+-"), QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus))},
        [&ui] { ui.zoomOut(); });
    add(view, Id::actualSize, QStringLiteral("Actual Size"), {keys("Ctrl+0")}, [&ui] { ui.actualSize(); });
    QMenu* themeMenu = makeMenu(view, QStringLiteral("Theme"));
    themes_ = new QActionGroup(this);
    themes_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    const std::vector<Theme>& all = Theme::all();
    for (size_t i = 0; i < all.size(); ++i) {
        auto* action = new QAction(all[i].name, &window_);
        action->setCheckable(true);
        if (i < 9) action->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+%1").arg(i + 1)));
        const QString id = all[i].id;
        connect(action, &QAction::triggered, this, [&ui, id] { ui.setThemeID(id); });
        themes_->addAction(action);
        themeMenu->addAction(action);
        window_.addAction(action);
        themeActions_.append(action);
    }
    view->addSeparator();

    // ---- Catalog ----
    QMenu* catalog = makeMenu(nullptr, QStringLiteral("&Catalog"));
    add(catalog, Id::batchEdit, QStringLiteral("Batch Edit…"), {keys("Ctrl+Shift+B")}, [this] {
        app_.flushDraft();
        app_.state().openBatchEdit();
    });
    add(catalog, Id::copyrightPrep, QStringLiteral("Copyright Prep"), {}, section(AppSection::registration));
    add(catalog, Id::catalogTools, QStringLiteral("Catalog Tools"), {}, section(AppSection::tools));
    catalog->addSeparator();
    add(catalog, Id::loadSampleData, QStringLiteral("Load Sample Data"), {}, [&actions] { actions.loadSampleData(); });
    add(catalog, Id::healthCheck, QStringLiteral("Catalog Health Check"), {keys("Ctrl+Shift+H")},
        section(AppSection::health));
    catalog->addSeparator();
    add(catalog, Id::eraseCatalog, QStringLiteral("Erase Entire Catalog…"), {}, [&actions] { actions.eraseCatalog(); });

    // ---- Help ----
    QMenu* helpMenu = makeMenu(nullptr, QStringLiteral("&Help"));
    add(helpMenu, Id::help, QStringLiteral("Vorlix Cadenzo Help"), {QKeySequence(Qt::Key_F1), keys("Ctrl+?")},
        help({}));
    add(helpMenu, Id::helpQuickStart, QStringLiteral("Quick Start"), {}, help(QStringLiteral("quickstart")));
    add(helpMenu, Id::helpTags, QStringLiteral("File & Tags (Metadata) Help"), {}, help(QStringLiteral("tags")));
    add(helpMenu, Id::helpBatch, QStringLiteral("Batch Edit Help"), {}, help(QStringLiteral("batch")));
    add(helpMenu, Id::helpCopyright, QStringLiteral("Copyright Registration Guide"), {},
        help(QStringLiteral("copyright")));
    add(helpMenu, Id::helpHealth, QStringLiteral("Catalog Health Guide"), {}, help(QStringLiteral("health")));
    add(helpMenu, Id::helpFaq, QStringLiteral("Frequently Asked Questions"), {}, help(QStringLiteral("faq")));
    helpMenu->addSeparator();
    add(helpMenu, Id::website, QStringLiteral("Cadenzo by Quorvane · Vorlix"), {},
        [&actions] { actions.visitWebsite(); });
    add(helpMenu, Id::visitWebsite, QStringLiteral("Visit ") + Website::domain(), {},
        [&actions] { actions.visitWebsite(); });
    helpMenu->addSeparator();
    add(helpMenu, Id::about, QStringLiteral("About Vorlix Cadenzo"), {}, [this] { app_.openAbout(); });
    actions_.value(Id::about)->setMenuRole(QAction::AboutRole);

    // Every shortcut is named in its tooltip the way this desktop writes keys.
    for (QAction* action : actions_)
        if (!action->shortcut().isEmpty())
            action->setToolTip(action->text() + QStringLiteral(" (") +
                               action->shortcut().toString(QKeySequence::NativeText) + QLatin1Char(')'));
}

void Commands::refresh() {
    const bool busy = app_.state().isBusy() || !app_.actions().canStart();
    const bool anySelected = !app_.selection().isEmpty();
    const bool oneSong = app_.state().primarySongID().has_value();
    CatalogStore& store = app_.store();

    QAction* undoDelete = actions_.value(Id::undoDelete);
    const QString undoTitle = store.canUndoDelete() ? QStringLiteral("Undo Delete ") + store.undoStack().back().label
                                                    : QStringLiteral("Undo Delete");
    if (undoDelete->text() != undoTitle) undoDelete->setText(undoTitle);

    for (auto it = actions_.cbegin(); it != actions_.cend(); ++it) {
        bool enabled = true;
        switch (it.key()) {
            case Id::undoDelete:
                enabled = store.canUndoDelete();
                break;
            case Id::deleteSong:
                enabled = anySelected;
                break;
            case Id::exportSplitSheet:
            case Id::toggleFavorite:
                enabled = oneSong;
                break;
            default:
                break;
        }
        if (busy && changesCatalog(it.key())) enabled = false;
        if (it.value()->isEnabled() != enabled) it.value()->setEnabled(enabled);
    }

    const QString current = app_.ui().themeID();
    const std::vector<Theme>& all = Theme::all();
    for (qsizetype i = 0; i < themeActions_.size(); ++i) {
        const bool on = all[size_t(i)].id == current;
        if (themeActions_[i]->isChecked() != on) themeActions_[i]->setChecked(on);
    }
}
